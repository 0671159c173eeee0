#include "engine/engine_mailbox.h"

#include "base/log_sink.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <exception>

namespace quorl {

namespace {

class CallEvent final : public QEvent {
public:
    explicit CallEvent(std::function<void()> call)
        : QEvent(type())
        , call(std::move(call))
    {}
    static QEvent::Type type()
    {
        static const int registered = QEvent::registerEventType();
        return QEvent::Type(registered);
    }
    std::function<void()> call;
};

} // namespace

// The QObject that receives the posted calls on the mailbox's thread. It holds the mailbox weakly,
// so a call that arrives while the mailbox goes away is dropped instead of reaching freed state.
class EngineMailbox::Receiver final : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != CallEvent::type())
            return QObject::event(event);
        if (auto mailbox = m_mailbox.lock())
            mailbox->deliver(static_cast<CallEvent*>(event)->call);
        return true;
    }
    std::weak_ptr<EngineMailbox> m_mailbox;
};

EngineMailbox::EngineMailbox()
    : m_receiver(std::make_unique<Receiver>())
{}

std::shared_ptr<EngineMailbox> EngineMailbox::create()
{
    std::shared_ptr<EngineMailbox> mailbox(new EngineMailbox());
    mailbox->m_receiver->m_mailbox = mailbox;
    return mailbox;
}

EngineMailbox::~EngineMailbox()
{
    if (!m_receiver)
        return;
    // Not closed: drop what is queued (thread-safe). The receiver may only be deleted on its own
    // thread; elsewhere it is left behind, holding nothing but an expired reference.
    QCoreApplication::removePostedEvents(m_receiver.get());
    if (m_receiver->thread() == QThread::currentThread() || !m_receiver->thread())
        m_receiver.reset();
    else
        (void)m_receiver.release();
}

void EngineMailbox::bindToThread(QThread* thread)
{
    std::lock_guard lock(m_mutex);
    if (m_receiver)
        m_receiver->moveToThread(thread);
}

bool EngineMailbox::post(std::function<void()> call)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    QCoreApplication::postEvent(m_receiver.get(), new CallEvent(std::move(call)));
    return true;
}

void EngineMailbox::close()
{
    std::unique_ptr<Receiver> receiver;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        m_closed = true;
        receiver = std::move(m_receiver);
    }
    m_engine = nullptr;
    receiver->m_mailbox.reset();
    // Drops the calls still queued. Outside the lock: their destructors may post to other
    // mailboxes (a dropped method call answers its caller).
    QCoreApplication::removePostedEvents(receiver.get());
    if (m_delivering)
        receiver.release()->deleteLater(); // closed from inside one of its own calls
    else
        receiver.reset();
}

bool EngineMailbox::isClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

void EngineMailbox::deliver(std::function<void()>& call)
{
    EngineContext* engine = m_engine;
    std::function<void()> run = std::move(call);
    m_delivering = true;
    auto invoke = [&] {
        try {
            run();
        } catch (const std::exception& e) {
            // Nothing may cross a thread: a failing call is a bug in the call, reported here.
            logEvent(
                LogLevel::Warning, u"mailbox",
                QString(QStringLiteral("a posted call threw: ") + QString::fromUtf8(e.what())));
        } catch (...) {
            logEvent(LogLevel::Warning, u"mailbox", u"a posted call threw");
        }
    };
    if (engine) {
        EngineContext::Scope scope(*engine);
        invoke();
        // The engine may have ended inside the call; its mailbox is closed then.
        if (m_engine)
            engine->microtasks().drain();
    } else {
        invoke();
    }
    m_delivering = false;
}

} // namespace quorl
