#pragma once

// The editor's side of the support desk: the client of the product's support service, the
// request id of a ticket, the files picked for attachment and the facts that travel with every
// ticket.
//
//   POST /v1/support/tickets      Authorization: Bearer <token>   JSON ticket -> {"ticketId"}
//   POST /v1/support/attachments  Authorization, Content-Type, X-File-Name (percent-encoded),
//                                 the file's bytes streamed from disk          -> {"id"}
//
// Both resolve against the support base address (QUORL_SUPPORT_URL when set and not empty, else
// the built-in address); only its scheme, host and port count. A request is sent with a fresh
// token; a 401 on the first attempt asks the token provider once more, with the refused token,
// and sends again. Failures are errors of the kinds "support.signedOut", "support.rateLimited",
// "support.rejected", "support.unavailable" and "support.network"; a failure of the token
// provider itself passes unchanged.
//
// SupportClient keeps no state between calls; engine thread only.

#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace quorl {

class PlatformHttpClient;

inline constexpr QStringView kBuiltInSupportUrl = u"https://support.quorl.app";

namespace support_failure {
inline constexpr QStringView signedOut = u"support.signedOut";
inline constexpr QStringView rateLimited = u"support.rateLimited";
inline constexpr QStringView rejected = u"support.rejected";
inline constexpr QStringView unavailable = u"support.unavailable";
inline constexpr QStringView network = u"support.network";
} // namespace support_failure

[[nodiscard]] QUrl supportBaseUrl(const QProcessEnvironment& environment);

// 16 lower-case hexadecimal digits from 8 random bytes (the system's secure source unless one is
// given).
[[nodiscard]] QString
newSupportRequestId(std::function<void(std::uint8_t*, std::size_t)> random = {});

struct SupportFile {
    QString name;
    std::int64_t size = 0;
    QString mimeType;
    // Opens a new stream of the file's bytes at each call; null when it cannot be opened.
    std::function<std::unique_ptr<QIODevice>()> open;
};

// The attachment records of picked paths: the name after the last "/" or "\", the size from the
// file system, the MIME type by the name (application/octet-stream when unknown).
[[nodiscard]] std::vector<SupportFile> supportFilesOf(const QStringList& paths);

struct SupportTicketRequest {
    QString requestId;
    QString topic;
    QString message;
    QStringList attachmentIds;
    QString locale;
    Value context;
};

// The facts of the support context as the editor knows them; absent ones are null.
struct SupportFacts {
    std::optional<QString> userId{};
    std::optional<QString> email{};
    std::optional<QString> workspaceId{};
    std::optional<QString> workspaceName{};
    std::optional<QString> plan{};
    // The open project: its cloud id and name, and its folder name.
    std::optional<QString> projectId{};
    std::optional<QString> projectName{};
    std::optional<QString> projectDir{};
    std::optional<QString> version{};
    std::optional<QString> build{};
    QString osVersion{};
};

// {"user", "workspace", "plan", "project", "editor", "os"} in this order; the project's name is
// its cloud name, else its folder name.
[[nodiscard]] Value supportContext(const SupportFacts& facts);

class SupportClient {
public:
    // Answers a fresh access token (given the refused one to renew it), none when signed out.
    using TokenProvider =
        std::function<Task<Result<std::optional<QString>>>(std::optional<QString> staleToken)>;

    SupportClient(QUrl base, TokenProvider tokens, std::shared_ptr<PlatformHttpClient> http);

    // The ticket number.
    [[nodiscard]] Task<Result<QString>> submit(SupportTicketRequest ticket);
    // The attachment id.
    [[nodiscard]] Task<Result<QString>> upload(SupportFile file);

    struct Request;

private:
    [[nodiscard]] Task<Result<Value>> send(std::shared_ptr<const Request> request);

    QUrl m_base;
    TokenProvider m_tokens;
    std::shared_ptr<PlatformHttpClient> m_http;
};

} // namespace quorl
