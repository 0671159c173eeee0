#pragma once

// The renderer's secret store over the desktop's Secret Service (GNOME Keyring, KeePassXC, …)
// through libsecret: each secret is an item of the default collection with the attribute
// "key" under the schema "org.quorl.Secret". Without a running Secret Service, connect() gives
// nothing and the renderer keeps the secrets in the engine's memory instead (never in a file).
//
// Calls are synchronous D-Bus round trips; used on one engine's thread.

#include "render/host_interfaces.h"

#include <memory>

namespace quorl {

class SecretServiceStore final : public QuorlSecretStoreInterface {
public:
    // The store when a Secret Service owns its name on the session bus now (no activation is
    // attempted, so a desktop without one never waits); else null.
    [[nodiscard]] static std::shared_ptr<SecretServiceStore> connect();

    [[nodiscard]] std::optional<QString> readSecret(const QString& key) override;
    void writeSecret(const QString& key, const std::optional<QString>& value) override;

private:
    SecretServiceStore() = default;
};

} // namespace quorl
