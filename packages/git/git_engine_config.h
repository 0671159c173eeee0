#pragma once

// The arguments of the engine's "configure" operation: which ssh program, key and known-hosts file
// to use, and the commit author. Plain values; any thread.

#include "base/value.h"

#include <QString>

#include <optional>

namespace quorl {

struct GitIdentity {
    QString name;
    QString email;

    // Both name and e-mail are non-empty after trimming white space.
    [[nodiscard]] bool isComplete() const
    {
        return !name.trimmed().isEmpty() && !email.trimmed().isEmpty();
    }
    [[nodiscard]] Value toJson() const;
};

struct SshConfig {
    QString command;
    std::optional<QString> keyPath;
    QString knownHostsPath;

    [[nodiscard]] Value toJson() const;
};

struct GitEngineConfig {
    std::optional<SshConfig> ssh;
    std::optional<GitIdentity> identity;

    // {"ssh": ... or null, "identity": ... or null}; both keys always present.
    [[nodiscard]] Value toArgs() const;
};

} // namespace quorl
