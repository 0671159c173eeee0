#pragma once

// The editor's self-update as its screens see it: the status of the work on the current channel,
// the update offered there, the update downloaded, verified and ready to install, and the
// verification verdict on the offered one. Absent in an installation that cannot update itself.
// A change notifier; the update machinery sets the state and notifies.
//
// Engine thread only.

#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

enum class AppUpdateStatus { idle, checking, downloading, unreachable, ready, failed };
enum class VerificationResult { ok, notNewer, brokenSignature, foreignTeam, notNotarized };

[[nodiscard]] QString appUpdateStatusName(AppUpdateStatus status);
[[nodiscard]] QString verificationResultName(VerificationResult verdict);

struct AppUpdateState {
    AppUpdateStatus status = AppUpdateStatus::idle;
    // Build numbers as text.
    std::optional<QString> offeredBuild;
    std::optional<QString> readyBuild;
    std::optional<VerificationResult> verdict;
};

class AppUpdateService : public ChangeNotifier {
public:
    AppUpdateState state;
    // Restarts the work for a new channel; done when the new channel's work has begun.
    std::function<Task<>()> channelChanged;
    // Starts the prepared update's apply-and-relaunch; fails when it cannot start.
    std::function<Task<Result<void>>()> applyNow;
};

} // namespace quorl
