#pragma once

// A reference to an artifact kept on the platform (the brand kit a project uses). Immutable value.

#include "base/result.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

struct ArtifactRef {
    // Identifier of the artifact; never empty.
    QString uid;
    // The pinned revision.
    std::optional<std::int64_t> revision;
    // The cloud project that holds the artifact.
    std::optional<QString> projectId;
    // The platform server's address.
    std::optional<QString> host;

    // Nothing when the value is not an object or has no non-empty "uid"; a fractional "revision"
    // counts as absent; a "project.type" error when "projectId" or "host" is neither text nor null.
    [[nodiscard]] static Result<std::optional<ArtifactRef>> fromJson(const Value& value);
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const ArtifactRef&, const ArtifactRef&) = default;
};

} // namespace quorl
