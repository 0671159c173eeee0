#pragma once

// Small views the studio's native panes share: a text in the interface font, a flat text button,
// and the note an empty pane shows. Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/view.h"

#include <QString>

#include <functional>

namespace quorl {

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
