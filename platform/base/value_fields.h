#pragma once

// Reading typed fields out of decoded objects (JSON files, wire messages, element parameters):
// the one set of readers every package uses, built on Value's public type checks only.
//
// Two kinds of reader:
// - Lenient readers take a value and give what it holds when it has the wanted type, and nothing
//   (or the fallback) for any other value; a missing key reads as null, so it counts as absent.
// - Strict readers of optional fields read a key of a map: an absent or null value gives nothing,
//   a value of the wanted type gives it, and a value of any other type gives a FieldMismatch that
//   carries the value found. Callers turn the mismatch into their own error with map_error:
//
//     TRY_ASSIGN(title, optionalText(map, u"title").map_error([](const FieldMismatch& wrong) {
//         return Error(kind, u"\"title\" must be a text, got " + typeDisplayName(wrong.found));
//     }));
//
// Free functions without state; they read values of the calling engine only.

#include "base/value.h"

#include <QStringList>
#include <QStringView>

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>

namespace quorl {

class ValueMap;

namespace value_fields {

// ---- Lenient readers

// The value under `key`; null when the key is absent.
[[nodiscard]] Value field(const ValueMap& map, QStringView key);

// The map or list a value holds, or null for any other value.
[[nodiscard]] const ValueMap* mapOf(const Value& value);
[[nodiscard]] const ValueList* listOf(const Value& value);

[[nodiscard]] std::optional<QString> textOf(const Value& value);
// A text that is not empty; nothing for the empty text and for other values.
[[nodiscard]] std::optional<QString> nonEmptyTextOf(const Value& value);
[[nodiscard]] QString textOr(const Value& value, const QString& fallback);
// The non-empty texts of a list value, in order; empty for anything else.
[[nodiscard]] QStringList nonEmptyTextsOf(const Value& value);

[[nodiscard]] std::optional<bool> boolOf(const Value& value);
[[nodiscard]] bool boolOr(const Value& value, bool fallback);

// An int or a double, as a double.
[[nodiscard]] std::optional<double> numberOf(const Value& value);

// A number truncated towards zero; nothing for any other value, and for numbers outside the
// 64-bit range, which cannot be truncated to an integer.
[[nodiscard]] std::optional<std::int64_t> truncatedInteger(const Value& value);

// A number truncated towards zero and clamped to the integer's range (NaN gives 0); nothing for
// any other value. For counts and positions from peers, where a wild number must not fail.
[[nodiscard]] std::optional<std::int64_t> saturatedInt64(const Value& value);
[[nodiscard]] std::optional<int> saturatedInt(const Value& value);

// ---- Strict readers of optional fields

// A field whose value has a type the reader does not accept.
struct FieldMismatch {
    Value found;
};

// Nothing for an absent or null field, the value for the wanted type, else the mismatch.
template <class T> using FieldRead = tl::expected<std::optional<T>, FieldMismatch>;

[[nodiscard]] FieldRead<QString> optionalText(const ValueMap& map, QStringView key);
[[nodiscard]] FieldRead<bool> optionalBool(const ValueMap& map, QStringView key);
// An int only: a double, even an integral one, is a mismatch.
[[nodiscard]] FieldRead<std::int64_t> optionalInt(const ValueMap& map, QStringView key);
// An int or a double, as a double.
[[nodiscard]] FieldRead<double> optionalNumber(const ValueMap& map, QStringView key);
[[nodiscard]] FieldRead<ListRef> optionalList(const ValueMap& map, QStringView key);
[[nodiscard]] FieldRead<MapRef> optionalMap(const ValueMap& map, QStringView key);

} // namespace value_fields
} // namespace quorl
