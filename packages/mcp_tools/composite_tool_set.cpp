/*
 * Searches several tool sets for one that answers a call and frames the search with two events.
 * The completed event is made from the started one, with the answer or the exception's text and
 * the time taken. The call holds its own references to the sets and the controller, so after a
 * wait it needs nothing from the object.
 */
#include "mcp_tools/composite_tool_set.h"

#include "mcp_tools/md.h"

#include <QElapsedTimer>

namespace quorl {

namespace {

// Whole microseconds; the division drops the rest, so 1,999 ns counts as 1.
Duration elapsedSince(const QElapsedTimer& timer)
{
    return Duration{timer.nsecsElapsed() / 1000};
}

} // namespace

CompositeToolSet::CompositeToolSet(std::vector<std::shared_ptr<McpToolSet>> sets,
                                   std::shared_ptr<StreamController<ToolCallEvent>> events)
    : m_sets(std::move(sets))
    , m_events(std::move(events))
{}

// Names are not compared: if two sets define the same one, both definitions are listed, but a call
// stops at the first set that answers.
ValueList CompositeToolSet::definitions() const
{
    ValueList all;
    for (const auto& set : m_sets) {
        ValueList own = set->definitions();
        all.insert(all.end(), std::make_move_iterator(own.begin()),
                   std::make_move_iterator(own.end()));
    }
    return all;
}

Task<std::optional<Value>> CompositeToolSet::call(QString name, Value args)
{
    const ToolCallEvent started = ToolCallEvent::started(name, args);
    // Copied: the owner may drop the controller while a call waits.
    const auto events = m_events;
    events->add(started);
    QElapsedTimer timer;
    timer.start();
    const auto sets = m_sets;
    std::optional<Value> answer;
    std::exception_ptr thrown;
    try {
        for (const auto& set : sets) {
            auto calling = set->call(name, args);
            answer = co_await std::move(calling);
            if (answer)
                break;
        }
    } catch (...) {
        // Kept rather than handled here, so that the completed event goes out before the same
        // exception is thrown on.
        thrown = std::current_exception();
    }
    if (thrown) {
        events->add(started.completed(mdResult(u"The tool threw: " + thrownText(thrown), true),
                                      elapsedSince(timer)));
        std::rethrow_exception(thrown);
    }
    // Also reached when no set knew the name; the event and the caller then get an empty answer.
    events->add(started.completed(answer, elapsedSince(timer)));
    co_return answer;
}

// The pointer must hold an exception, since rethrowing a null one is undefined.
QString thrownText(const std::exception_ptr& thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return u"unknown exception"_qs;
    }
}

} // namespace quorl
