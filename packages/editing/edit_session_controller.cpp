/*
 * Passes reads and commands to the reader and runner stored by attach(), and answers by itself
 * while there are none. Each call works on its own copy of the function, because detach() can
 * clear the member while the coroutine is suspended.
 */
#include "editing/edit_session_controller.h"

#include "editing/frame_scheduler.h"

namespace quorl {

QString EditSessionController::noPreviewMessage(bool russian)
{
    return russian ? QStringLiteral("Превью не открыто — править нечем")
                   : QStringLiteral("The preview is not open — there is nothing to edit");
}

EditSessionController::EditSessionController(FrameScheduler& scheduler)
    : m_scheduler(scheduler)
{}

EditSessionController::~EditSessionController() = default;

void EditSessionController::attach(Runner runner, Reader reader)
{
    m_runner = std::move(runner);
    m_reader = std::move(reader);
    notifySafely();
}

void EditSessionController::detach()
{
    if (!m_runner && !m_reader)
        return;
    m_runner = nullptr;
    m_reader = nullptr;
    notifySafely();
}

Task<std::optional<QString>> EditSessionController::read(QString path)
{
    if (!m_reader)
        co_return std::nullopt;
    // The copy lives in the coroutine frame, so the callable and what it captured last until the
    // answer arrives.
    const Reader reader = m_reader;
    auto reading = reader(std::move(path));
    co_return co_await std::move(reading);
}

Task<std::optional<QString>>
EditSessionController::apply(std::shared_ptr<const EditCommand> command, bool russian)
{
    if (!m_runner)
        co_return noPreviewMessage(russian);
    const Runner runner = m_runner;
    // The caller gets the runner's answer even when this controller is gone meanwhile.
    const LifetimeWatch controller = m_lifetime.watch();
    auto running = runner(std::move(command), true);
    std::optional<QString> answer = co_await std::move(running);
    if (controller.alive())
        notifyListeners();
    co_return answer;
}

// Passes commit as false; unlike apply(), it drops the runner's answer and does not tell the
// listeners.
Task<> EditSessionController::preview(std::shared_ptr<const EditCommand> command)
{
    if (!m_runner)
        co_return;
    const Runner runner = m_runner;
    auto previewing = runner(std::move(command), false);
    co_await std::move(previewing);
}

void EditSessionController::reportError(const QString& text)
{
    // Repeating the same text tells nobody, so clearError() is silent when no error is set.
    if (text == m_error)
        return;
    m_error = text;
    notifyListeners();
}

void EditSessionController::toggleGroup(const QString& name)
{
    // remove() returns false for an absent name, so the first call adds the group and the second
    // takes it out.
    if (!m_toggledGroups.remove(name))
        m_toggledGroups.insert(name);
    notifyListeners();
}

void EditSessionController::notifySafely()
{
    if (!m_scheduler.isInFrame()) {
        notifyListeners();
        return;
    }
    // Notifying now would make listeners rebuild in the middle of the frame; bind() drops the call
    // when the controller ends first.
    m_scheduler.addPostFrameCallback(m_lifetime.bind([this] { notifyListeners(); }));
}

} // namespace quorl
