#pragma once

// The editor window's side of application updates: the update channel (the QUORL_UPDATE_CHANNEL
// environment variable when set, even empty, else the per-user "update-channel" file; anything
// empty or invalid is "stable"), whether this installation can update itself, and what an
// install would cut short.
//
// Updating is done by the owner service for an installation whose bundle carries the updater
// helper. A distribution's package is updated by its package manager and carries none, so such a
// window makes no update service and says nothing about it.
//
// Channel file: "update-channel" in the user's ".quorl" folder, the name and "\n"; "stable" is
// stored by deleting it. Small synchronous reads and writes.

#include "async/task.h"
#include "base/result.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

inline constexpr QStringView kStableUpdateChannel = u"stable";
// The helper that replaces a running bundle; an installation without it cannot update itself.
inline constexpr QStringView kUpdaterHelperName = u"quorl_updater";

// "^[a-z0-9][a-z0-9._-]*$"
[[nodiscard]] bool isUpdateChannelName(const QString& name);

// The channel file of the user whose home folder is `home`.
[[nodiscard]] QString updateChannelFile(const QString& home);

// The effective channel. A channel file that exists but cannot be read is an error.
[[nodiscard]] Result<QString> updateChannel(const QProcessEnvironment& environment,
                                            const QString& home);

// Stores a channel (trimmed): "stable" deletes the file, another valid name writes it (creating
// the ".quorl" folder). An invalid name fails with kind "argument", message "not a channel name"
// and the argument's name "channel" as data; the file is then untouched.
[[nodiscard]] Result<void> setUpdateChannel(const QString& channel, const QString& home);

// Whether the bundle folder carries the updater helper.
[[nodiscard]] bool bundleCanSelfUpdate(const QString& bundleFolder);

// Why a window has no update service; none when it could have one.
[[nodiscard]] std::optional<QString> appUpdatesUnavailable(bool hasOwnerClient,
                                                           const QString& manifestsBase,
                                                           const std::optional<QString>& build,
                                                           const QString& bundleFolder);

// ---- The install question

// One capability line of the local models' activity.
struct ModelLineActivity {
    int queued = 0;
    bool running = false;
};

struct InstallInterrupts {
    int jobs = 0;
    int downloads = 0;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const InstallInterrupts&, const InstallInterrupts&) = default;
};

// Jobs: every line's queued jobs plus one for a running job; downloads: the transfers.
[[nodiscard]] InstallInterrupts whatInstallInterrupts(const std::vector<ModelLineActivity>& lines,
                                                      int transfers);

// Shows the question and answers the person's choice (a dismissed question is a no).
using InstallQuestion = std::function<Task<bool>(InstallInterrupts)>;

// Yes without asking when nothing would be cut short or there is no way to ask (none).
[[nodiscard]] Task<bool> confirmInstall(InstallQuestion ask, InstallInterrupts interrupts);

// ---- Installing

// What the install sequence runs on.
struct AppUpdateInstallSteps {
    // The update service's apply-and-relaunch; none without an update service.
    std::function<Task<Result<void>>()> applyNow;
    // What an install would cut short, counted when the sequence starts.
    std::function<InstallInterrupts()> interrupts;
    // None when the window has no way to ask.
    InstallQuestion ask;
    // Ends the window's git service (its engine holds the project's files).
    std::function<Task<>()> disposeGit;
    // Quits the editor for the update.
    std::function<void()> quit;
};

// Without an update service, nothing (a distribution's package asks and installs nothing).
// Otherwise: the question when work would be cut short (confirmInstall); on yes git ends, the
// update is applied and the editor quits. True when it quits; a failure to apply is logged
// ("[app-update] ") and leaves the editor open.
[[nodiscard]] Task<bool> installAppUpdate(AppUpdateInstallSteps steps);

} // namespace quorl
