#pragma once

// EditSessionController: lets the inspector read the open preview file and run edit commands
// through whichever preview panel is open, without knowing the panel; holds the inspector's last
// error and its toggled groups.
//
// The studio shell creates one per editor window and hands it to the preview panel (which attaches
// its runner and reader while it lives) and the inspector. A change notifier: listeners are told
// after every change; attaching and detaching happen while views are built or torn down, so those
// notifications wait for the end of the frame when one is running. Used on the UI event loop.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/task.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class EditCommand;
class FrameScheduler;

class EditSessionController : public ChangeNotifier {
public:
    // Runs a command through the panel's EditController (commit or preview); nothing or the error.
    using Runner = std::function<Task<std::optional<QString>>(
        std::shared_ptr<const EditCommand> command, bool commit)>;
    // The current text of a file as the panel sees it, or nothing.
    using Reader = std::function<Task<std::optional<QString>>(QString path)>;

    // The message of apply() when no preview is open, in English or Russian.
    [[nodiscard]] static QString noPreviewMessage(bool russian);

    explicit EditSessionController(FrameScheduler& scheduler);
    ~EditSessionController() override;

    void attach(Runner runner, Reader reader);
    void detach();
    bool isAttached() const { return bool(m_runner); }

    // The reader's answer; nothing while no panel is attached.
    [[nodiscard]] Task<std::optional<QString>> read(QString path);
    // Commits the command through the panel and tells the listeners; the runner's answer, or
    // noPreviewMessage(russian) while no panel is attached.
    [[nodiscard]] Task<std::optional<QString>> apply(std::shared_ptr<const EditCommand> command,
                                                     bool russian);
    // Shows the command's result as a transient preview; nothing while no panel is attached.
    [[nodiscard]] Task<> preview(std::shared_ptr<const EditCommand> command);

    // The inspector's error ("" for none).
    const QString& error() const { return m_error; }
    void reportError(const QString& text);
    void clearError() { reportError(QString()); }

    const QSet<QString>& toggledGroups() const { return m_toggledGroups; }
    void toggleGroup(const QString& name);

private:
    // Tells the listeners now, or at the end of the frame when one is being built.
    void notifySafely();

    FrameScheduler& m_scheduler;
    Runner m_runner;
    Reader m_reader;
    QSet<QString> m_toggledGroups;
    QString m_error;
    // Ends with the controller: notifications that come later are dropped.
    LifetimeToken m_lifetime;
};

} // namespace quorl
