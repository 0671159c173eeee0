#pragma once

// Reading a tool's argument map with the JSON types its schema names, and a handler's answer.
// An absent or null argument reads as nothing; one of another type throws ToolError, which the
// tool set reports as "The tool threw: ..." (tool_set.h).
//
// Free functions; thread-safe.

#include "base/value.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace quorl::tool_args {

// The argument; null when absent.
[[nodiscard]] Value arg(const Value& args, QStringView key);
// The key is among the arguments (a null value counts).
[[nodiscard]] bool has(const Value& args, QStringView key);
[[nodiscard]] std::optional<QString> text(const Value& args, QStringView key);
[[nodiscard]] std::optional<double> number(const Value& args, QStringView key);
// A number with its fraction dropped.
[[nodiscard]] std::optional<std::int64_t> whole(const Value& args, QStringView key);
[[nodiscard]] std::optional<bool> flag(const Value& args, QStringView key);
[[nodiscard]] std::optional<ValueList> list(const Value& args, QStringView key);
// The text, trimmed; nothing when absent or blank.
[[nodiscard]] std::optional<QString> nonBlankText(const Value& args, QStringView key);

// The field of a map answer; null when absent or when the answer is no map.
[[nodiscard]] Value field(const Value& answer, QStringView key);
[[nodiscard]] bool hasField(const Value& answer, QStringView key);
// The text form of the answer's "error" when it has one that is not null.
[[nodiscard]] std::optional<QString> answerError(const Value& answer);
// The answer's "consent" is "pending" and its "text" a text: that text.
[[nodiscard]] std::optional<QString> pendingConsent(const Value& answer);
// The text form of a field; the fallback when absent or null.
[[nodiscard]] QString fieldText(const Value& answer, QStringView key, const QString& fallback = {});
// A list field's items; empty when absent or no list.
[[nodiscard]] ValueList fieldList(const Value& answer, QStringView key);

} // namespace quorl::tool_args
