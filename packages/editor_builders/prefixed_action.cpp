/*
 * Cuts an action text into verb and argument by views on the original string, copying only the
 * parts it returns.
 */
#include "editor_builders/prefixed_action.h"

namespace quorl {

std::optional<PrefixedAction> parsePrefixedAction(const QString& action, QStringView prefix)
{
    if (!action.startsWith(prefix))
        return std::nullopt;
    const QStringView rest = QStringView(action).mid(prefix.size());
    // Only the first ":" splits, so "a:b:c" after the prefix gives the verb "a" and the argument
    // "b:c".
    const qsizetype colon = rest.indexOf(u':');
    PrefixedAction parsed;
    if (colon < 0) {
        parsed.verb = rest.toString();
    } else {
        parsed.verb = rest.left(colon).toString();
        parsed.argument = rest.mid(colon + 1).toString();
        parsed.hasArgument = true;
    }
    if (parsed.verb.isEmpty())
        return std::nullopt;
    return parsed;
}

} // namespace quorl
