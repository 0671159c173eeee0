#pragma once

// Small views the studio's native panes share: a text in the interface font, a flat text button,
// and the note an empty pane shows. Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/view.h"

#include <QString>

#include <functional>

namespace tk {
class BuildContext;
} // namespace tk

namespace quorl {

// One of the editor's chrome documents placed in a studio pane: the document with the key
// ("chrome/studio_header"), its actions to `onAction`, and the native view while it cannot show.
struct StudioChromeDocument {
    QString key;
    std::function<tk::ViewPtr(tk::BuildContext&)> fallback;
    std::function<bool(const QString& action)> onAction;
};
// Makes the view of a chrome document; none: the studio shows its native views.
using StudioChromeFactory = std::function<tk::ViewPtr(StudioChromeDocument document)>;

[[nodiscard]] tk::ViewPtr studioText(const QString& text, tk::Color color, double size = 12,
                                     bool bold = false);
// A flat button: the label on a tinted pill, a click cursor, taps to `onTap`.
[[nodiscard]] tk::ViewPtr studioButton(const QString& label, tk::Color foreground,
                                       tk::Color background, std::function<void()> onTap,
                                       tk::KeyPtr key = nullptr);
// The note of a pane whose content is not there yet: a title over a line that says why.
[[nodiscard]] tk::ViewPtr studioPaneNote(const QString& title, const QString& body,
                                         tk::KeyPtr key = nullptr);

} // namespace quorl
