/*
 * Turns the outcome of a sync into plain values and words. `classifyPlatformFailure` sorts an
 * Error into a kind, `failed` wraps a kind and its message into a state, and the name functions
 * give the identifiers as text. The classifier answers with three of the five kinds: notLinked and
 * noRevision do not come from it, so a caller passes those to `failed` directly.
 */
#include "editor_core/platform_sync_state.h"

#include "platform_client/platform_error.h"

namespace quorl {

PlatformSyncState PlatformSyncState::failed(PlatformSyncErrorKind kind, QString message)
{
    return {.phase = PlatformOpPhase::error,
            .revisionLabel = std::nullopt,
            .fileCount = std::nullopt,
            .errorKind = kind,
            .message = std::move(message)};
}

QString platformSyncErrorKindName(PlatformSyncErrorKind kind)
{
    switch (kind) {
    case PlatformSyncErrorKind::notLinked:
        return u"notLinked"_qs;
    case PlatformSyncErrorKind::noRevision:
        return u"noRevision"_qs;
    case PlatformSyncErrorKind::rateLimited:
        return u"rateLimited"_qs;
    case PlatformSyncErrorKind::manifestInvalid:
        return u"manifestInvalid"_qs;
    case PlatformSyncErrorKind::server:
        return u"server"_qs;
    }
    return {};
}

QString platformOpPhaseName(PlatformOpPhase phase)
{
    switch (phase) {
    case PlatformOpPhase::idle:
        return u"idle"_qs;
    case PlatformOpPhase::running:
        return u"running"_qs;
    case PlatformOpPhase::done:
        return u"done"_qs;
    case PlatformOpPhase::error:
        return u"error"_qs;
    }
    return {};
}

PlatformSyncErrorKind classifyPlatformFailure(const Error& error)
{
    // A format error is settled by its kind alone, before anything is read as a refusal with a
    // status.
    if (error.kind == QLatin1StringView(kPlatformFormatErrorKind))
        return PlatformSyncErrorKind::manifestInvalid;
    if (const std::optional<PlatformApiException> refusal = PlatformApiException::from(error)) {
        if (refusal->status == 429)
            return PlatformSyncErrorKind::rateLimited;
        if (refusal->status == 400 || refusal->status == 422)
            return PlatformSyncErrorKind::manifestInvalid;
    }
    // Reached both by an error that is no platform refusal and by a refusal with another status,
    // such as 500.
    return PlatformSyncErrorKind::server;
}

QString revisionLabelOf(const std::optional<std::int64_t>& revision, const QString& revisionId)
{
    // The optional is tested, not the number in it, so revision 0 gives "0" and not the id.
    return revision ? QString::number(*revision) : revisionId;
}

} // namespace quorl
