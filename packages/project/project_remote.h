#pragma once

// The cloud project a project folder is linked to. Immutable value.

#include "base/result.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace quorl {

struct ProjectRemote {
    // Identifier of the cloud project; never empty.
    QString projectId;
    // The organisation (workspace) that owns it.
    std::optional<QString> orgId;
    // The platform server the project lives on, as an absolute URL (scheme and host).
    std::optional<QString> host;
    std::optional<QString> name;
    std::optional<QString> slug;
    // Where built applications fetch content revisions from.
    std::optional<QString> contentBaseUrl;

    // Nothing when the value is not an object or has no non-empty "projectId"; a "project.type"
    // error when an optional key holds something other than text or null.
    [[nodiscard]] static Result<std::optional<ProjectRemote>> fromJson(const Value& value);
    [[nodiscard]] Value toJson() const;

    // Whether the remote's host is the given server: both compare by scheme, lower-case host and
    // a port that is not the scheme's default. A remote without a host is on any server whose
    // address has no such server part.
    [[nodiscard]] bool isOn(const std::optional<QString>& server) const;

    friend bool operator==(const ProjectRemote&, const ProjectRemote&) = default;
};

// "scheme://host[:port]" of an address, or the empty text when it has none.
[[nodiscard]] QString serverPartOf(const std::optional<QString>& address);

[[nodiscard]] std::size_t qHash(const ProjectRemote& remote, std::size_t seed = 0);

} // namespace quorl
