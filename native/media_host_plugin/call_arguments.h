#pragma once

// Reading the arguments of a "media_host/player" call. Arguments that are not a map count as an
// empty one; a missing key, or a value of a kind the getter does not take, gives the default.
// Values carry one integer kind (64 bits): the 32-bit getter keeps its low 32 bits.

#include "base/value.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace quorl::media_host {

class CallArguments {
public:
    explicit CallArguments(const Value& arguments);

    [[nodiscard]] std::int32_t int32(QStringView key, std::int32_t fallback = 0) const;
    [[nodiscard]] std::int64_t int64(QStringView key, std::int64_t fallback = 0) const;
    // A double, else an integer.
    [[nodiscard]] double number(QStringView key, double fallback) const;
    [[nodiscard]] QString string(QStringView key, const QString& fallback = {}) const;
    [[nodiscard]] bool boolean(QStringView key, bool fallback = false) const;
    // A byte payload; null when missing (a list of integers is not one).
    [[nodiscard]] const QByteArray* bytes(QStringView key) const;

private:
    [[nodiscard]] const Value* find(QStringView key) const;

    const Value& m_arguments;
};

// A map value from key/value pairs, for replies.
[[nodiscard]] Value replyMap(std::initializer_list<std::pair<QString, Value>> entries);

} // namespace quorl::media_host
