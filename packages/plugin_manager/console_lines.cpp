/*
 * Prints a line through the printer kept in the current engine's slot, or to standard output when
 * there is no engine, no slot or an empty printer.
 */
#include "plugin_manager/console_lines.h"

#include "engine/engine_context.h"

#include <cstdio>
#include <mutex>

namespace quorl {

namespace {

struct Printer {
    std::function<void(const QString&)> print;
};

void printToStandardOutput(const QString& line)
{
    // Engines print from their own threads: one line must not break into another.
    static std::mutex mutex;
    // The newline joins the text before the write, so line and ending go out in one call under the
    // lock.
    const QByteArray utf8 = line.toUtf8() + '\n';
    std::lock_guard lock(mutex);
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stdout);
    std::fflush(stdout);
}

} // namespace

void ConsoleLines::print(const QString& line)
{
    EngineContext* engine = EngineContext::current();
    Printer* printer = engine ? engine->findSlot<Printer>() : nullptr;
    if (printer && printer->print)
        printer->print(line);
    else
        printToStandardOutput(line);
}

void ConsoleLines::setPrinter(std::function<void(const QString& line)> printer)
{
    EngineContext::require().slot<Printer>().print = std::move(printer);
}

} // namespace quorl
