/*
 * Ties a window on the platform thread to an engine that starts later. attach and show may come in
 * either order, since show leaves a flag that attach reads. A close request goes to the host, and
 * the view is destroyed in engineStopping.
 */
#include "command_window.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/hosts/window_host.h"

#include <QEvent>

namespace quorl {

CommandWindow::CommandWindow(EngineHost& host, EngineId engine, QString title, tk::Size size)
    : m_host(host)
    , m_engine(engine)
    , m_title(std::move(title))
    , m_size(size)
{}

CommandWindow::~CommandWindow()
{
    // Still attached here means the engine never let go: its thread is gone.
    if (m_view)
        (void)m_view.release();
}

void CommandWindow::attach(EngineContext& engine, QThread* thread,
                           std::function<void(tk::EngineConnection&)> attachRoot)
{
    m_view = std::make_unique<tk::WindowHost>(
        engine,
        tk::WindowHost::Options{.title = m_title,
                                .size = m_size,
                                .background = QuorlEditorTheme::dark().colors().backgroundPage,
                                .engineThread = thread});
    // The filter goes in before the view can be shown, so even the first close request reaches
    // eventFilter.
    m_view->installEventFilter(this);
    m_view->postToEngine(std::move(attachRoot));
    if (m_showWhenAttached)
        m_view->show();
}

void CommandWindow::show()
{
    m_showWhenAttached = true;
    if (m_view)
        m_view->show();
}

void CommandWindow::engineStopping()
{
    m_view.reset();
}

bool CommandWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.get() && event->type() == QEvent::Close) {
        // Ignoring the event keeps the view alive while the engine still uses it; returning true
        // stops the view from handling the close itself.
        event->ignore();
        m_host.closeWindow(m_engine);
        return true;
    }
    return false;
}

} // namespace quorl
