#include "editing/edit_session_controller.h"

#include "editing/frame_scheduler.h"

namespace quorl {

const QString EditSessionController::kNoPreviewMessage =
    QStringLiteral("Превью не открыто — править нечем");

EditSessionController::EditSessionController(FrameScheduler& scheduler)
    : m_scheduler(scheduler)
{}

EditSessionController::~EditSessionController()
{
    *m_alive = false;
}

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
    const Reader reader = m_reader;
    co_return co_await reader(std::move(path));
}

Task<std::optional<QString>>
EditSessionController::apply(std::shared_ptr<const EditCommand> command)
{
    if (!m_runner)
        co_return kNoPreviewMessage;
    const Runner runner = m_runner;
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<QString> answer = co_await runner(std::move(command), true);
    if (*alive)
        notifyListeners();
    co_return answer;
}

Task<> EditSessionController::preview(std::shared_ptr<const EditCommand> command)
{
    if (!m_runner)
        co_return;
    const Runner runner = m_runner;
    co_await runner(std::move(command), false);
}

void EditSessionController::reportError(const QString& text)
{
    if (text == m_error)
        return;
    m_error = text;
    notifyListeners();
}

void EditSessionController::toggleGroup(const QString& name)
{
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
    m_scheduler.addPostFrameCallback([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (const std::shared_ptr<bool> stillAlive = alive.lock(); stillAlive && *stillAlive)
            notifyListeners();
    });
}

} // namespace quorl
