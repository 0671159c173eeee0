/*
 * Keeps one logger in a slot of each engine's context and routes log lines to it. The facade and
 * the sink for the lower libraries both look up the current engine's logger for each message, add
 * a bracketed tag and call log(), which filters, adds the level and passes the line on. An engine
 * therefore has to be current when initializeAppLogger() runs and whenever something logs.
 */
#include "common/app_logger.h"

#include "engine/engine_context.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace quorl {

namespace {

struct LoggerSlot {
    std::unique_ptr<AppLogger> logger;
};

QString levelLabel(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return QStringLiteral("[D]");
    case LogLevel::Info:
        return QStringLiteral("[I]");
    case LogLevel::Warning:
        return QStringLiteral("[W]");
    case LogLevel::Error:
        return QStringLiteral("[E]");
    }
    return {};
}

void writeToStandardError(LogLevel, const QString& line)
{
    // The line break is added first, so that text and break go out in one write.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// The log sink of the libraries below: "[tag] message" into the logging engine's logger.
void logToEngineLogger(LogLevel level, QStringView tag, QStringView message)
{
    // Looked up for each event, so that one sink serves every engine.
    const Result<AppLogger*> logger = appLogger();
    if (!logger) {
        writeLogEventToStandardError(level, tag, message);
        return;
    }
    QString line;
    // Three more than the two texts: both brackets and the space.
    line.reserve(tag.size() + message.size() + 3);
    line.append(u'[').append(tag).append(u"] ").append(message);
    (*logger)->log(level, line);
}

#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif

} // namespace

// An empty sink is replaced here, so log() can call m_sink without a check.
AppLogger::AppLogger(Options options)
    : m_enabled(options.enabled.value_or(kDebugBuild))
    , m_sink(options.sink ? std::move(options.sink) : writeToStandardError)
{}

void AppLogger::log(LogLevel level, QStringView message) const
{
    if (!m_enabled)
        return;
    // Keep one event on one line, whatever the message holds.
    QString text = message.toString();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_sink(level, levelLabel(level) + QLatin1Char(' ') + text);
}

void initializeAppLogger(AppLogger::Options options)
{
    // Replacing the logger destroys the earlier one, so a pointer from appLogger() must not be
    // kept across this call.
    EngineContext::require().slot<LoggerSlot>().logger =
        std::make_unique<AppLogger>(std::move(options));
    setLogSink(logToEngineLogger);
}

Result<AppLogger*> appLogger()
{
    EngineContext* engine = EngineContext::current();
    LoggerSlot* slot = engine ? engine->findSlot<LoggerSlot>() : nullptr;
    if (!slot || !slot->logger)
        return fail(QStringLiteral("LoggerNotInitialized"),
                    QString::fromUtf16(kAppLoggerMissingText));
    return slot->logger.get();
}

QString LogFacade::displayTypeName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    // Arguments are cut before the search for "::", which could otherwise hit a namespace inside
    // them: "std::vector<ns::Item>" becomes "std::vector", then "vector".
    const qsizetype templateStart = name.indexOf(QLatin1Char('<'));
    if (templateStart >= 0)
        name.truncate(templateStart);
    const qsizetype lastColon = name.lastIndexOf(QLatin1String("::"));
    if (lastColon >= 0)
        name = name.mid(lastColon + 2);
    return name;
}

void LogFacade::write(LogLevel level, QStringView message) const
{
    const Result<AppLogger*> logger = appLogger();
    if (!logger) {
        writeToStandardError(LogLevel::Error, logger.error().message);
        return;
    }
    const QString line = QLatin1Char('[') + m_owner + QStringLiteral("] ") + message;
    (*logger)->log(level, line);
}

} // namespace quorl
