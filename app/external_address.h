#pragma once

// What "quorl view" does with an address that a page asks to open outside the app (the
// navigator's external hook): http, https, mailto and tel addresses go to the desktop's URL
// handler; an address without a scheme that starts with "//" is taken as https. Any other
// address (another scheme, or one that does not parse) is not opened: a page must not make the
// desktop run a file or a custom protocol handler.

#include <QString>
#include <QUrl>

#include <optional>

namespace quorl {

// The URL to open for the address; nothing when it is not opened, with the reason in `why`.
[[nodiscard]] std::optional<QUrl> externalUrlToOpen(const QString& address, QString* why);

} // namespace quorl
