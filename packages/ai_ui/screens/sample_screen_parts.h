#pragma once

// Pieces the studio's sample screens (output theme, spec handoff, version history, style
// library) share: their top bar and buttons, the small on/off switch, the highlighted pill of a
// choice, the canvas strip, the confirmation toast with its hide, the modal card over a barrier
// and the box that only looks like a text field. Colours come from the editor theme of the
// context.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/icon.h"

#include <QString>

#include <functional>

namespace quorl {

// How long a sample screen's confirmation toast stays up.
inline constexpr int kSampleToastMillis = 2400;

[[nodiscard]] tk::ViewPtr sampleIcon(char32_t lucide, double size, tk::Color color);
[[nodiscard]] tk::ViewPtr sampleGap(double width, double height = 0);

// The sample project's bar, 56 high: title, version badge, a success mark with the status, and
// the trailing controls at the right.
[[nodiscard]] tk::ViewPtr sampleTopBar(tk::BuildContext& context, const QString& title,
                                       const QString& badge, const QString& status,
                                       std::vector<tk::ViewPtr> trailing);

// Filled with the editor's primaryPressed colour, white icon and label; `height` 34 in bars.
[[nodiscard]] tk::ViewPtr samplePrimaryButton(tk::BuildContext& context, char32_t icon,
                                              const QString& label, std::function<void()> onTap,
                                              double height = 34, bool fullWidth = false);
// Outlined with the editor's border colour.
[[nodiscard]] tk::ViewPtr sampleOutlinedButton(tk::BuildContext& context, char32_t icon,
                                               const QString& label, std::function<void()> onTap,
                                               double height = 34, bool fullWidth = false);

// A track with a round white knob, at the right on `onTrack` when on, at the left on `offTrack`
// when off; changes over 150 ms.
struct SampleSwitchLook {
    double width = 36;
    double height = 20;
    double knob = 16;
    tk::Color onTrack;
    tk::Color offTrack;
};
[[nodiscard]] tk::ViewPtr sampleSwitch(bool on, const SampleSwitchLook& look);

// A choice drawn selected (primarySoft fill, primary outline and text) or not (surface fill,
// `idleBorder` outline, textSecondary), changing over 150 ms; a tap calls `onTap`.
[[nodiscard]] tk::ViewPtr samplePill(tk::BuildContext& context, const QString& label, bool active,
                                     std::function<void()> onTap, char32_t icon = 0,
                                     bool borderSoft = false, bool expand = false);

// The 44-high strip over a canvas: the sample address in a rounded box, then `trailing`.
[[nodiscard]] tk::ViewPtr sampleCanvasStrip(tk::BuildContext& context, const QString& address,
                                            std::vector<tk::ViewPtr> trailing);

// The confirmation toast (elevated fill, border, deep shadow, success mark) floating centred
// 24 above the bottom of a Stack; place it as the stack's last child.
[[nodiscard]] tk::ViewPtr sampleToast(tk::BuildContext& context, const QString& text);

// Shows a toast now (`setShown(true)`) and hides it (`setShown(false)`) after the toast's time on
// the engine's clock, unless the state that `alive` watches has left the screen by then. Never
// cancelled: each toast shown schedules its own hide.
void showSampleToast(const tk::StateAnchor& alive, const std::function<void(bool shown)>& setShown);

// A sample screen's frame: the chrome document `key` ("chrome/output_theme", path key + ".quorl")
// on the editor's page colour, with no variables and no action handler of its own, and
// `nativeBody` when the document cannot be shown.
[[nodiscard]] tk::ViewPtr
sampleChromeScreen(tk::BuildContext& context, const ChromeMarkupLoader& loader, const QString& key,
                   std::function<tk::ViewPtr(tk::BuildContext&)> nativeBody);

// A modal card at most `maxWidth` wide over a barrier of black at 40 %: a tap on the barrier
// calls `onDismiss`, a tap on the card does nothing.
[[nodiscard]] tk::ViewPtr sampleModal(tk::BuildContext& context, double maxWidth, tk::ViewPtr card,
                                      std::function<void()> onDismiss);
// The head of a modal card: an icon tile, the title and a close button.
[[nodiscard]] tk::ViewPtr sampleModalHeader(tk::BuildContext& context, char32_t icon,
                                            const QString& title, std::function<void()> onClose);

// A box that looks like a text field and shows `placeholder`; it takes no input.
[[nodiscard]] tk::ViewPtr sampleFieldBox(tk::BuildContext& context, const QString& placeholder);

// Text in the editor's monospace face.
[[nodiscard]] tk::ViewPtr sampleMono(const QString& text, double size, tk::Color color,
                                     int maxLines = 1, bool alignEnd = false);

} // namespace quorl
