#pragma once

// One per-user registry file that several editor windows share: a JSON object with "version" 1
// and one list of entries under a key ("projects", "sessions").
//
// A change is made under a lock file beside the registry: the file is read again, the change is
// applied to what it holds now, and the result replaces the file atomically. So two windows that
// change the registry one after the other both keep their entries. A change never writes without
// the lock: when another window holds it past the wait, the change fails ("registry.locked") and
// the file is left as that window writes it. Other file errors fail the change with their own
// kinds; reading never fails (an unreadable file reads as Unusable).
//
// Synchronous; used on one engine's thread.

#include "base/result.h"
#include "base/value.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class RegistryFile {
public:
    RegistryFile(QString path, QString listKey);

    enum class State {
        // No file: the registry is empty.
        Missing,
        // A file that cannot be read or does not hold an object with a list under the key.
        Unusable,
        Read,
    };
    struct Contents {
        State state = State::Missing;
        // The list's items as decoded (entries are checked by the registry).
        ValueList items;
    };

    [[nodiscard]] Contents read() const;

    // With the file locked: reads it, passes what it holds to `change`, and writes the list that
    // `change` returns; nothing is written when it returns nothing. Without the lock `change` is
    // not called.
    [[nodiscard]] Result<void>
    update(const std::function<std::optional<ValueList>(const Contents&)>& change) const;

    [[nodiscard]] const QString& path() const { return m_path; }

private:
    [[nodiscard]] Result<void> write(const ValueList& items) const;

    QString m_path;
    QString m_listKey;
};

} // namespace quorl
