#pragma once

// Interaction states of a view (pressed, hovered, disabled ...) and values that depend on them.
//
// A WidgetStateProperty<T> is immutable and shared by the views that use it; it is resolved with
// the view's current state set whenever that set changes.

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

    friend constexpr bool operator==(WidgetStates, WidgetStates) = default;

private:
    unsigned m_bits = 0;
};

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

    [[nodiscard]] std::optional<T> resolve(WidgetStates states) const
    {
        if (m_isAll)
            return m_all;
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
};

} // namespace tk
