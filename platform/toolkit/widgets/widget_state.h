#pragma once

// Interaction states of a view (pressed, hovered, disabled ...) and values that depend on them.
//
// A WidgetStateProperty<T> is immutable and shared by the views that use it; it is resolved with
// the view's current state set whenever that set changes.

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tk {

enum class WidgetState : unsigned {
    hovered = 1u << 0,
    focused = 1u << 1,
    pressed = 1u << 2,
    dragged = 1u << 3,
    selected = 1u << 4,
    scrolledUnder = 1u << 5,
    disabled = 1u << 6,
    error = 1u << 7,
};

// A set of states.
class WidgetStates {
public:
    constexpr WidgetStates() = default;
    constexpr WidgetStates(std::initializer_list<WidgetState> states)
    {
        for (WidgetState state : states)
            m_bits |= unsigned(state);
    }

    constexpr bool contains(WidgetState state) const { return (m_bits & unsigned(state)) != 0; }
    constexpr bool empty() const { return m_bits == 0; }
    // This set with `state` added (or removed when `on` is false).
    [[nodiscard]] constexpr WidgetStates with(WidgetState state, bool on = true) const
    {
        WidgetStates out = *this;
        out.m_bits = on ? (m_bits | unsigned(state)) : (m_bits & ~unsigned(state));
        return out;
    }

    friend constexpr bool operator==(WidgetStates, WidgetStates) = default;

private:
    unsigned m_bits = 0;
};

// The order in which per-state values are tried: the first of these states that a set holds
// picks the value; a set with none of them takes the fallback.
inline constexpr std::array<WidgetState, 8> kWidgetStatePriority{
    WidgetState::disabled, WidgetState::error,   WidgetState::pressed,  WidgetState::dragged,
    WidgetState::hovered,  WidgetState::focused, WidgetState::selected, WidgetState::scrolledUnder};

// Matches a state set: one state, or every set (the fallback).
struct WidgetStateMatcher {
    std::optional<WidgetState> state{};

    static constexpr WidgetStateMatcher any() { return {}; }
    constexpr bool matches(WidgetStates states) const { return !state || states.contains(*state); }

    friend constexpr bool operator==(WidgetStateMatcher, WidgetStateMatcher) = default;
};

template <class T> class WidgetStateProperty {
public:
    using Entry = std::pair<WidgetStateMatcher, T>;

    // One value in every state; an absent value leaves the view's own default in every state.
    [[nodiscard]] static WidgetStateProperty all(std::optional<T> value)
    {
        WidgetStateProperty property;
        property.m_all = std::move(value);
        property.m_isAll = true;
        return property;
    }
    // The value of the first entry whose matcher matches; nothing when none does.
    [[nodiscard]] static WidgetStateProperty map(std::vector<Entry> entries)
    {
        WidgetStateProperty property;
        property.m_entries = std::move(entries);
        return property;
    }
    // One value per state, tried in the order of kWidgetStatePriority whatever order they are
    // given in, then `fallback` (the enabled or default value). A later value for the same state
    // replaces an earlier one.
    [[nodiscard]] static WidgetStateProperty
    byState(const std::vector<std::pair<WidgetState, T>>& values, std::optional<T> fallback = {})
    {
        std::vector<Entry> entries;
        for (WidgetState state : kWidgetStatePriority) {
            for (auto it = values.rbegin(); it != values.rend(); ++it) {
                if (it->first == state) {
                    entries.emplace_back(WidgetStateMatcher{state}, it->second);
                    break;
                }
            }
        }
        if (fallback)
            entries.emplace_back(WidgetStateMatcher::any(), std::move(*fallback));
        return map(std::move(entries));
    }
    // A value computed from the state set (how components write their defaults).
    [[nodiscard]] static WidgetStateProperty
    resolveWith(std::function<std::optional<T>(WidgetStates)> resolver)
    {
        WidgetStateProperty property;
        property.m_resolver = std::move(resolver);
        return property;
    }

    [[nodiscard]] std::optional<T> resolve(WidgetStates states) const
    {
        if (m_isAll)
            return m_all;
        if (m_resolver)
            return m_resolver(states);
        for (const Entry& entry : m_entries) {
            if (entry.first.matches(states))
                return entry.second;
        }
        return std::nullopt;
    }

    bool isAll() const { return m_isAll; }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    WidgetStateProperty() = default;

    bool m_isAll = false;
    std::optional<T> m_all{};
    std::vector<Entry> m_entries{};
    std::function<std::optional<T>(WidgetStates)> m_resolver{};
};

// The property's value in `states`, when there is a property and it gives one.
template <class T>
[[nodiscard]] std::optional<T> resolveState(const std::optional<WidgetStateProperty<T>>& property,
                                            WidgetStates states)
{
    return property ? property->resolve(states) : std::nullopt;
}

} // namespace tk
