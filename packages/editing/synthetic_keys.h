#pragma once

// Synthetic key presses by name, for the debug control server: a key-name table of ten keys plus
// the letters a to z, pressed with held modifiers (always the left-hand ones).

#include "base/result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace quorl {

class SyntheticInputTarget;

struct DebugKey {
    std::uint64_t physical = 0;
    std::uint64_t logical = 0;
    friend bool operator==(const DebugKey&, const DebugKey&) = default;
};

// The names of the key table, in order: enter, escape, backspace, delete, tab, space, arrowup,
// arrowdown, arrowleft, arrowright.
[[nodiscard]] const QStringList& debugKeyNames();

// The key of a lower-case name: a table name or one letter a to z; nothing for anything else.
[[nodiscard]] std::optional<DebugKey> resolveDebugKey(const QString& name);

struct KeyModifiers {
    bool alt = false;
    bool control = false;
    bool meta = false;
    bool shift = false;
};

// Presses the key (lower-cased and resolved) with the modifiers: modifier downs (meta, control,
// shift, alt), key down, key up, modifier ups in reverse. False, and nothing sent, for an unknown
// name; the failure of the target when a record fails. The caller schedules a frame.
[[nodiscard]] Result<bool> injectKeyPress(SyntheticInputTarget& target, const QString& name,
                                          KeyModifiers modifiers);

} // namespace quorl
