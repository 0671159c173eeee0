#pragma once

// The rules of cloud builds that the builds controller and its views share: what a platform
// refusal says of the person's access to builds, the idempotency key of a build request, and the
// file name a saved artifact is offered under.
//
// Plain functions; any thread.

#include "base/result.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

enum class BuildsAccess { ok, signedOut, forbidden, subscriptionRequired, publicationLimitReached };

// The access after a failure: "subscription_required" and "publication_limit_reached" by their
// code; a refusal without a code is signedOut for 401 and forbidden for 403; anything else keeps
// `current`.
[[nodiscard]] BuildsAccess buildsAccessAfter(const Error& failure, BuildsAccess current);

// What a failed builds operation tells the person: of a platform refusal its detail, else its
// title, else its code, else "HTTP " and the status; of any other failure its message.
[[nodiscard]] QString buildsFailureText(const Error& failure);

// Project id, revision id, configuration name and target joined by ":", then "#" and the number
// of earlier attempts when there were any.
[[nodiscard]] QString buildIdempotencyKey(const QString& projectId, const QString& revisionId,
                                          const QString& configurationName, const QString& target,
                                          int attempts);

// The slug (or "artifact"), ".rev" and the revision when known, "." and the extension: the
// configuration's own artifact kind when it is "apk", "aab" or "ipa", else by target.
[[nodiscard]] QString artifactFileNameFor(const QString& slug, std::optional<std::int64_t> revision,
                                          const QString& configurationArtifact,
                                          const QString& target);

} // namespace quorl
