#pragma once

// The window's platform account for cloud sync until the platform account subsystem signs
// people in: signed out, except in development builds with QUORL_DEV_PLATFORM set to a local
// platform's base address ("http://127.0.0.1:8123", as scripts/fake-platform.sh prints it).
// Then the account is signed in to that server with the token of ~/.quorl/dev-platform-token,
// which must be a regular file only its owner may read (mode 0600); the platform's reads go
// over the shell's HTTP client. The token is never logged.
//
// Engine thread only.

#include "base/result.h"
#include "platform_client/platform_account_port.h"
#include "platform_client/platform_http_apis.h"

#include <QString>

#include <memory>

namespace quorl {

class PlatformHttpClient;

inline constexpr char kDevPlatformSwitch[] = "QUORL_DEV_PLATFORM";

// "~/.quorl/dev-platform-token"
[[nodiscard]] QString devPlatformTokenPath();

// The token of the file: refused when it is no regular file, is a link, may be read or written
// by others than its owner, or holds more than 4 KiB.
[[nodiscard]] Result<QByteArray> readDevPlatformToken(const QString& path);

// The platform port over the shell's HTTP client.
[[nodiscard]] PlatformHttpPort shellPlatformHttpPort(std::shared_ptr<PlatformHttpClient> client);

// The account described above; `developmentBuild` decides whether the switch is read at all.
[[nodiscard]] std::shared_ptr<PlatformAccountPort> makeWindowPlatformAccount(bool developmentBuild);

} // namespace quorl
