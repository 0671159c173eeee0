#pragma once

// Action texts of the editor's screens: a prefix naming the surface, a verb, and an optional
// argument after the verb's ":" ("export:size:2", "inspector:chain:3", "chat:terminal:toggle").
// Every router checks its own prefix first and reports every other text as not handled, so that
// the text can travel on to the next scope.

#include <QString>
#include <QStringView>

#include <optional>

namespace quorl {

struct PrefixedAction {
    QString verb;
    // The rest after the verb's ":"; empty when there is none.
    QString argument;
    // Whether a ":" followed the verb (distinguishes "builds:pay" from "builds:pay:").
    bool hasArgument = false;
};

// The verb and the argument of `action` when it starts with `prefix` (which includes its ":")
// and names a verb; none for another prefix or an empty verb.
[[nodiscard]] std::optional<PrefixedAction> parsePrefixedAction(const QString& action,
                                                                QStringView prefix);

} // namespace quorl
