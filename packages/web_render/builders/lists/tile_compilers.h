#pragma once

// List rows and chips: tiles as flex rows of a leading slot, a text column and a trailing slot
// with the toolkit's minimum heights (density, three lines, padding); tiles with a switch, check
// box or radio that toggle it from anywhere on the row; chips and dismissible rows, which keep
// their look but none of their gestures. The Cupertino list tiles and sections are here too.

#include <QString>

#include <optional>

namespace quorl {

class QuorlElement;
class WebCompiler;
class WebNode;

namespace view {

WebNode* compileListTile(WebCompiler& compiler, QuorlElement& element);
// SwitchListTile, CheckboxListTile and RadioListTile.
WebNode* compileListTileControl(WebCompiler& compiler, QuorlElement& element);
WebNode* compileChip(WebCompiler& compiler, QuorlElement& element);
WebNode* compileDismissible(WebCompiler& compiler, QuorlElement& element);
WebNode* compileCupertinoTile(WebCompiler& compiler, QuorlElement& element);
WebNode* compileCupertinoSection(WebCompiler& compiler, QuorlElement& element);

// The compiled slot with its text defaults: the text role's size, weight and spacing, else the
// font size, and the colour, each only where the slot's node has none; none without the slot.
struct TileSlotText {
    std::optional<QString> role;
    std::optional<QString> fontSize;
    std::optional<QString> color;
};
[[nodiscard]] WebNode* listTileSlot(WebCompiler& compiler, const QuorlElement& element,
                                    const QString& id, const TileSlotText& text = {});

// The vertical step of a `visualDensity` object: "compact" -2, "comfortable" -1, "standard" 0,
// else its `vertical` number, else 0.
[[nodiscard]] double visualDensityVertical(const QuorlElement* density);

} // namespace view
} // namespace quorl
