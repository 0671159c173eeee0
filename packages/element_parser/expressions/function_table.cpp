/*
 * Keeps the function table in a slot of the current engine and lets a thread-local pointer
 * redirect reads to a copy. Lookups go through readTable, which picks between the two, while add
 * writes straight to the engine's slot. A ReadingScope sets the pointer and puts the previous one
 * back when it ends.
 */
#include "element_parser/expressions/function_table.h"

#include "element_parser/expressions/expression_function.h"

#include "base/checks.h"
#include "engine/engine_context.h"

#include <QHash>

namespace quorl {

// Both members hold the same set of names; the list exists because a QHash keeps no order.
struct QuorlFunctionTableSnapshot {
    QStringList names;
    QHash<QString, std::shared_ptr<const QuorlExpressionFunction>> byName;
};

namespace {

// The engine's own table.
QuorlFunctionTableSnapshot& functionTable()
{
    return EngineContext::require().slot<QuorlFunctionTableSnapshot>();
}

// The snapshot the calling thread reads instead, if any.
thread_local const QuorlFunctionTableSnapshot* t_reading = nullptr;

const QuorlFunctionTableSnapshot& readTable()
{
    return t_reading ? *t_reading : functionTable();
}

} // namespace

void QuorlFunctionTable::add(std::shared_ptr<const QuorlExpressionFunction> function)
{
    HARD_CHECK(!t_reading, u"QuorlFunctionTable: no function is added while a snapshot is read");
    if (!function)
        return;
    QuorlFunctionTableSnapshot& table = functionTable();
    QString name = function->name();
    // Appending only for a new name keeps the list free of duplicates when a function is replaced.
    if (!table.byName.contains(name))
        table.names.append(name);
    table.byName.insert(name, std::move(function));
}

bool QuorlFunctionTable::contains(const QString& name)
{
    return readTable().byName.contains(name);
}

std::shared_ptr<const QuorlExpressionFunction> QuorlFunctionTable::find(const QString& name)
{
    return readTable().byName.value(name);
}

const QStringList& QuorlFunctionTable::names()
{
    return readTable().names;
}

std::shared_ptr<const QuorlFunctionTableSnapshot> QuorlFunctionTable::snapshot()
{
    // Copies whatever this thread reads, so inside a ReadingScope it copies that scope's snapshot.
    return std::make_shared<const QuorlFunctionTableSnapshot>(readTable());
}

QuorlFunctionTable::ReadingScope::ReadingScope(
    std::shared_ptr<const QuorlFunctionTableSnapshot> snapshot)
    : m_snapshot(std::move(snapshot))
    , m_previous(t_reading)
{
    // A null snapshot would leave t_reading null and silently send reads to the engine's table.
    HARD_CHECK(m_snapshot, u"QuorlFunctionTable::ReadingScope: no snapshot");
    t_reading = m_snapshot.get();
}

QuorlFunctionTable::ReadingScope::~ReadingScope()
{
    // Scopes on one thread must end in reverse order of their start, or a stale pointer is
    // restored.
    t_reading = m_previous;
}

} // namespace quorl
