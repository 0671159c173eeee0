#pragma once

// QuorlResultLimit: the one place that decides, before a value is built, whether an expression
// result stays within the ceilings of QuorlLimits::current() (1,000,000 UTF-16 units of text,
// 100,000 list items), and that words the refusal. A result that would pass a ceiling is refused
// (the caller answers null and files a degrade report), never cut short.
//
// Stateless; reads the current limits of the calling thread's engine at each call.

#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

class Value;

class QuorlResultLimit {
public:
    // Whether the text is within the text limit.
    [[nodiscard]] static bool fits(const QString& text);
    // Whether the value's estimated written size (units()) is within `limit`, by default the text
    // limit.
    [[nodiscard]] static bool textFits(const Value& value, std::optional<std::int64_t> limit = {});
    // The estimated written size of a value: a text its length; a list 2 plus, per element, its
    // units plus 1; a map 2 plus, per entry, the key's units plus 2 plus the value's units;
    // anything else 1. The walk stops as soon as the size passes `room` (answering room + 1), and
    // collections nested 64 levels deep never fit, so it costs at most about `room` steps.
    [[nodiscard]] static std::int64_t units(const Value& value, std::int64_t room, int depth = 0);
    // A value as text when the result may hold it: a text as itself when it fits; any other value
    // as its text form when its estimate and then its text fit; otherwise nothing.
    [[nodiscard]] static std::optional<QString> textOf(const Value& value);

    // "the result would be longer than 1000000 characters — returned nothing", or with a length
    // "the result would be <length> characters, the limit is 1000000 — returned nothing".
    [[nodiscard]] static QString refusal(std::optional<std::int64_t> length = {});
    // "the result would be <count> items, the limit is 100000 — returned nothing".
    [[nodiscard]] static QString listRefusal(std::int64_t count);
    // Whether a degrade reason is a refusal of this class or the work limit's report.
    [[nodiscard]] static bool isRefusal(const QString& message);
};

} // namespace quorl
