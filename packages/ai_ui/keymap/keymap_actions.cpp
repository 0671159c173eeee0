/*
 * Splits a prefixed action string into a sub-action and an argument and calls the matching
 * controller method.
 */
#include "ai_ui/keymap/keymap_actions.h"

#include "ai_ui/keymap/keymap_controller.h"

namespace quorl {

bool handleKeymapAction(const QString& action, KeymapController& keymap)
{
    static const QString prefix = u"keymap:"_qs;
    if (!action.startsWith(prefix))
        return false;
    const QString rest = action.mid(prefix.size());
    // The first colon after the prefix is the split: "keymap:reset:palette" gives "reset" and
    // "palette", while "keymap:cancel" has none and so gets an empty argument.
    const qsizetype colon = rest.indexOf(u':');
    const QString sub = colon < 0 ? rest : rest.left(colon);
    const QString argument = colon < 0 ? QString() : rest.mid(colon + 1);
    if (sub == u"capture") {
        keymap.startCapture(argument);
        return true;
    }
    if (sub == u"cancel") {
        keymap.cancelCapture();
        return true;
    }
    if (sub == u"reset") {
        keymap.reset(argument);
        return true;
    }
    if (sub == u"clear-error") {
        keymap.clearError();
        return true;
    }
    return false;
}

} // namespace quorl
