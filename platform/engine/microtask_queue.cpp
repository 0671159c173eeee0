/*
 * Runs queued tasks either through an event posted to the dispatcher or by a direct drain() call.
 * The first schedule() posts one DrainEvent, an event filter on the dispatcher turns it into
 * drain(), and m_drainPosted and m_draining keep further tasks from posting more.
 */
#include "engine/microtask_queue.h"

#include "base/log_sink.h"
#include "engine/engine_context.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QtGlobal>

#include <exception>

namespace quorl {

namespace {

// The event that asks the dispatcher to drain; carries the queue so the dispatcher needs no state.
class DrainEvent final : public QEvent {
public:
    explicit DrainEvent(MicrotaskQueue* queue)
        : QEvent(type())
        , queue(queue)
    {}
    static QEvent::Type type()
    {
        static const int registered = QEvent::registerEventType();
        return QEvent::Type(registered);
    }
    MicrotaskQueue* queue;
};

class DrainFilter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != DrainEvent::type())
            return false;
        static_cast<DrainEvent*>(event)->queue->drain();
        return true;
    }
};

} // namespace

MicrotaskQueue::MicrotaskQueue(QObject* dispatcher)
    : m_dispatcher(dispatcher)
{
    if (m_dispatcher) {
        auto* filter = new DrainFilter();
        // The dispatcher owns the filter and deletes it with itself.
        filter->setParent(m_dispatcher);
        m_dispatcher->installEventFilter(filter);
    }
}

MicrotaskQueue::~MicrotaskQueue() = default;

void MicrotaskQueue::schedule(std::function<void()> task)
{
    m_tasks.push_back(std::move(task));
    if (!m_drainPosted && !m_draining)
        postDrain();
}

void MicrotaskQueue::postDrain()
{
    // Without a dispatcher, tasks wait for an explicit drain().
    if (!m_dispatcher)
        return;
    m_drainPosted = true;
    QCoreApplication::postEvent(m_dispatcher, new DrainEvent(this), Qt::HighEventPriority);
}

void MicrotaskQueue::drain()
{
    // Cleared even when an explicit drain() comes before the event: the next schedule() posts
    // again, and the older event just drains whatever is queued by then.
    m_drainPosted = false;
    if (m_draining)
        return;
    m_draining = true;
    while (!m_tasks.empty()) {
        // Taken off the queue before it runs, so a task that calls discardAll() does not destroy
        // itself while running.
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        try {
            task();
        } catch (const std::exception& e) {
            // A task must not take the loop down with it; the failure is a bug in the task.
            logEvent(LogLevel::Warning, u"microtask",
                     QString(QStringLiteral("a task threw: ") + QString::fromUtf8(e.what())));
        } catch (...) {
            logEvent(LogLevel::Warning, u"microtask", u"a task threw");
        }
    }
    m_draining = false;
}

void scheduleMicrotask(std::function<void()> task)
{
    EngineContext::require().microtasks().schedule(std::move(task));
}

} // namespace quorl
