#pragma once

// What the window shows of the open project's cloud sync: idle (with the label of the revision
// the folder holds, when it is known), a sync running, done (with the new revision's label and
// its number of files) or failed (with why).
//
// Plain values; any thread.

#include "base/result.h"

#include <QString>

#include <optional>

namespace quorl {

enum class PlatformOpPhase { idle, running, done, error };

enum class PlatformSyncErrorKind { notLinked, noRevision, rateLimited, manifestInvalid, server };

struct PlatformSyncState {
    PlatformOpPhase phase = PlatformOpPhase::idle;
    std::optional<QString> revisionLabel{};
    std::optional<int> fileCount{};
    std::optional<PlatformSyncErrorKind> errorKind{};
    std::optional<QString> message{};

    [[nodiscard]] static PlatformSyncState failed(PlatformSyncErrorKind kind, QString message);
    friend bool operator==(const PlatformSyncState&, const PlatformSyncState&) = default;
};

// "notLinked" and so on.
[[nodiscard]] QString platformSyncErrorKindName(PlatformSyncErrorKind kind);
[[nodiscard]] QString platformOpPhaseName(PlatformOpPhase phase);

// The kind of a failed platform operation: 429 is rateLimited; 400, 422 and answers not of the
// platform's shapes are manifestInvalid; everything else is server.
[[nodiscard]] PlatformSyncErrorKind classifyPlatformFailure(const Error& error);

// A revision as people read it: its number, else its id.
[[nodiscard]] QString revisionLabelOf(const std::optional<std::int64_t>& revision,
                                      const QString& revisionId);

} // namespace quorl
