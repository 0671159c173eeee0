#pragma once

// Values that depend on the interaction state (pressed, hovered, disabled ...), button styles
// and outlined borders.
//
// A state-dependent value is written once for every state, or per state under the state keys
// below; the first key whose state the view is in wins, and `enabled` (else `default`) is the
// fallback for every state set, including disabled when no `disabled` entry is given.

#include "base/value.h"

#include "render/quorl_params.h"

#include "toolkit/widgets/widget_state.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tk {
class OutlinedBorder;
struct ButtonStyle;
} // namespace tk

namespace quorl {

// The state keys in the order they are matched; the last entry (the fallback) is read from
// `enabled`, else `default`.
// The most points a star border may have: each point is path work on every paint.
inline constexpr double kMaxStarPoints = 1000;

struct QuorlStateKey {
    tk::WidgetStateMatcher matcher;
    QString key;
};
[[nodiscard]] const std::vector<QuorlStateKey>& quorlStateKeys();

namespace QuorlValueParser {

// The value under each state key read by `read` (nothing when absent), in matching order, the
// fallback last. Used by the state-dependent parsers.
template <class T>
[[nodiscard]] std::vector<std::pair<tk::WidgetStateMatcher, T>>
readStateEntries(const QuorlParams& object,
                 const std::function<std::optional<T>(const QuorlParams&, const Value&)>& read)
{
    std::vector<std::pair<tk::WidgetStateMatcher, T>> entries;
    std::optional<T> fallback;
    for (const QuorlStateKey& state : quorlStateKeys()) {
        const bool isFallback = !state.matcher.state;
        if (isFallback && fallback)
            continue; // `enabled` was given: `default` is ignored.
        std::optional<T> value = read(object, Value(state.key));
        if (!value)
            continue;
        if (isFallback)
            fallback = std::move(value);
        else
            entries.emplace_back(state.matcher, std::move(*value));
    }
    if (fallback)
        entries.emplace_back(tk::WidgetStateMatcher::any(), std::move(*fallback));
    return entries;
}

// An object with state keys: each present state's nested object through `parser`. An object
// without any: `parser` of the whole object, for every state.
template <class T>
[[nodiscard]] tk::WidgetStateProperty<T>
resolveWidgetState(const QuorlParams& object, const std::function<T(const QuorlParams&)>& parser)
{
    auto entries = readStateEntries<T>(
        object, [&parser](const QuorlParams& params, const Value& key) -> std::optional<T> {
            if (const auto nested = params.get<QuorlParamsRef>(key); nested && *nested)
                return parser(**nested);
            return std::nullopt;
        });
    if (entries.empty())
        return tk::WidgetStateProperty<T>::all(parser(object));
    return tk::WidgetStateProperty<T>::map(std::move(entries));
}

// resolveWidgetState of a present object; absent stays absent.
template <class T>
[[nodiscard]] std::optional<tk::WidgetStateProperty<T>>
mapWidgetState(const std::optional<QuorlParamsRef>& object,
               const std::function<T(const QuorlParams&)>& parser)
{
    if (!object || !*object)
        return std::nullopt;
    return resolveWidgetState<T>(**object, parser);
}

// An object: the colours of its state keys (nothing without any). Anything else: one colour
// for every state (parseColor: opaque black when it is no colour).
[[nodiscard]] std::optional<tk::WidgetStateProperty<tk::Color>>
parseWidgetStateColor(const Value& value);
// An object: the numbers of its state keys (nothing without any). A number, or a text that reads
// as one: that number in every state; any other text: a property that holds nothing.
[[nodiscard]] std::optional<tk::WidgetStateProperty<double>>
parseWidgetStateDouble(const Value& value);

// The `style` of the button elements.
[[nodiscard]] tk::ButtonStyle parseButtonStyle(const QuorlParams& object);
// "rounded" | "beveled" | "circle" | "continuous" | "linear" | "stadium" | "star" |
// "roundedSuperellipse" with side: and their keys; anything else a circle without a side. A star
// has at most kMaxStarPoints points (more are reported and cut to that).
[[nodiscard]] std::shared_ptr<const tk::OutlinedBorder>
parseOutlinedBorder(const QuorlParams& object);

} // namespace QuorlValueParser
} // namespace quorl
