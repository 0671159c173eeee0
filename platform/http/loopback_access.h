#pragma once

// Who may talk to a loopback server that can change the project or the editor: a client that
// addresses the server by its own loopback address (no other Host: a web page cannot rebind a
// name of its own to 127.0.0.1), that is no web page (no Origin header), and that presents the
// per-run token (an "Authorization: Bearer" header). The token is random per run and reaches the
// legitimate clients through a file only the user can read (access_token_file.h).
//
// Pure functions; thread-safe.

#include "http/http_request.h"

#include <QByteArray>
#include <QStringList>

namespace quorl {

enum class LoopbackRefusal {
    None,
    // The Host header is missing or names anything but 127.0.0.1 or localhost at the port.
    Host,
    // The request carries an Origin header: it comes from a web page.
    Origin,
    // The token is missing or wrong.
    Token,
};

// Why the request must be refused, or None. The Host is checked first, then the Origin, then the
// token.
[[nodiscard]] LoopbackRefusal checkLoopbackAccess(const HttpRequest& request, quint16 port,
                                                  const QByteArray& token);

// Whether the Host header value is 127.0.0.1 or localhost with exactly this port.
[[nodiscard]] bool isOwnLoopbackHost(const QByteArray& host, quint16 port);

// A new random token: 32 bytes from the system's secure source, as 64 hexadecimal digits.
[[nodiscard]] QByteArray newAccessToken();

// The path of a refused request as a log line may show it: as it is when it is one of `shown`
// (the server's own routes), else only its shape ("a path of 3 segments and 70 characters"). A
// client can then neither forge log lines nor get a secret it sent written to the log, however it
// cuts the secret into pieces.
[[nodiscard]] QString loggablePath(const QString& path, const QStringList& shown);

// Compares in time that does not depend on where the texts differ.
[[nodiscard]] bool equalInConstantTime(const QByteArray& a, const QByteArray& b);

} // namespace quorl
