/*
 * Maps update states and verification verdicts to fixed texts, each spelled like its enumerator;
 * code that compares these texts depends on the spelling.
 */
#include "editor_core/app_update_service.h"

namespace quorl {

QString appUpdateStatusName(AppUpdateStatus status)
{
    switch (status) {
    case AppUpdateStatus::idle:
        return QStringLiteral("idle");
    case AppUpdateStatus::checking:
        return QStringLiteral("checking");
    case AppUpdateStatus::downloading:
        return QStringLiteral("downloading");
    case AppUpdateStatus::unreachable:
        return QStringLiteral("unreachable");
    case AppUpdateStatus::ready:
        return QStringLiteral("ready");
    case AppUpdateStatus::failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point out a newly added one.
    return QStringLiteral("idle");
}

QString verificationResultName(VerificationResult verdict)
{
    switch (verdict) {
    case VerificationResult::ok:
        return QStringLiteral("ok");
    case VerificationResult::notNewer:
        return QStringLiteral("notNewer");
    case VerificationResult::brokenSignature:
        return QStringLiteral("brokenSignature");
    case VerificationResult::foreignTeam:
        return QStringLiteral("foreignTeam");
    case VerificationResult::notNotarized:
        return QStringLiteral("notNotarized");
    }
    return QStringLiteral("ok");
}

} // namespace quorl
