#pragma once

// A refusal of the platform: an HTTP answer outside 2xx, with the problem the platform described
// ("code", "title", "detail" of its JSON problem body when it sent one). It travels as an Error
// of the kind kPlatformApiErrorKind whose data holds the four fields, so callers that need the
// status or code read it back with PlatformApiException::from.
//
// Plain values; any thread.

#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorl {

inline constexpr char kPlatformApiErrorKind[] = "platform.api";
// An answer that does not have the shape a read expects.
inline constexpr char kPlatformFormatErrorKind[] = "platform.format";

struct PlatformApiException {
    int status = 0;
    std::optional<QString> code{};
    std::optional<QString> title{};
    std::optional<QString> detail{};

    // The platform's detail, else its title, else "HTTP " and the status.
    [[nodiscard]] QString message() const;
    [[nodiscard]] Error toError() const;
    // The refusal an error carries; none for errors of other kinds.
    [[nodiscard]] static std::optional<PlatformApiException> from(const Error& error);
    // Reads the problem fields from an answer's body (JSON object, else nothing of it).
    [[nodiscard]] static PlatformApiException fromResponse(int status, const QByteArray& body);
};

[[nodiscard]] bool isPlatformApiError(const Error& error);

// An error of the kind kPlatformFormatErrorKind.
[[nodiscard]] Error platformFormatError(const QString& message);

} // namespace quorl
