#pragma once

// The parts of a page's stylesheet that do not depend on single nodes' serialisation: the base
// reset every page carries, the media bands of the size classes, and the media-query and
// container-query rules of nodes that got such styles (they select their node by its id).

#include "web_render/web_ambient.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class WebNode;
struct WebPageState;

// The reset and typographic defaults of every page; the body font family goes before the
// system font stack when there is one.
[[nodiscard]] QString baseResetCss(const std::optional<QString>& bodyFontFamily);

// What a page without any script holds, for the reset rules it needs: its body HTML and its own
// stylesheet.
struct StaticPageText {
    QStringView html;
    QStringView css;
};

// What a page holds of what the reset's rules select, found in one walk over its tags (the text
// between them is skipped): the selected element names and classes as bits, the waiting mark, and
// whether an inline style or the page's stylesheet moves anything.
struct ResetUse {
    std::uint32_t elements = 0;
    std::uint32_t classes = 0;
    bool waits = false;
    bool moves = false;

    // Equal for two pages whose trimmed resets are equal.
    [[nodiscard]] QString key() const;
};

[[nodiscard]] ResetUse resetUseOf(const StaticPageText& page);

// The reset with only the rules that select something the page holds: the rules for tables,
// form controls, pictures, lists, links and the tap classes go where the page has none, and so
// does the reduced-motion block where nothing moves. Only for a page nothing adds elements to
// later (no page script, no author script, no embedded HTML): those may show any element.
[[nodiscard]] QString baseResetCssFor(const std::optional<QString>& bodyFontFamily,
                                      const ResetUse& use);

struct MediaBand {
    QString cls;
    QString query;
};

// One band per size class except the widest (which needs no query), narrow to wide:
// compact 0, medium 600, expanded 840 give "@media (max-width: 599.98px)" and
// "@media (min-width: 600px) and (max-width: 839.98px)".
[[nodiscard]] std::vector<MediaBand> mediaBands(const QuorlWebAmbient::Breakpoints& breakpoints);

// A switcher on the size class: its case keys, the CSS display of each case (same positions;
// "block" where none is given) and its group number, which ties the switcher's element
// ("data-quorl-switch") to its cases ("data-quorl-case").
struct MediaSwitcher {
    QStringList caseValues;
    QStringList caseDisplays;
    int group = 0;
};

// Every case hidden, the widest class's case (else the first) shown by default, and each band's
// own case (else the first) shown inside that band's media query. Nothing without breakpoints.
void emitMediaSwitcherCss(const std::vector<MediaSwitcher>& switchers,
                          const QuorlWebAmbient::Breakpoints& breakpoints, QString& css);

// "@property --v-key", "--b-key" and "--sN" rules, so hoisted values do not inherit into nested
// nodes: the value variables' keys, then the flag variables', then slots 0 to slotCount - 1.
void emitVarPropertyCss(const QStringList& valueKeys, const QStringList& flagKeys, int slotCount,
                        QString& css);

// "@keyframes name { body }" per entry, in order.
void emitKeyframesCss(const std::vector<std::pair<QString, QString>>& keyframes, QString& css);

// "@container (condition) { #rN { p: v; ... } }" per condition, for the nodes with an id.
void emitContainerStyleCss(const std::vector<const WebNode*>& nodes, QString& css);
// "query { #rN { p: v; ... } }" per media query, for the nodes with an id.
void emitMediaStyleCss(const std::vector<const WebNode*>& nodes, QString& css);

// The page rules that follow the class, hover and hoisted rules, in this order: the size-class
// switchers, the container-query rules, the registered properties, the media-query rules and
// the keyframes.
void emitRulesAfterTree(const WebPageState& page, const QuorlWebAmbient::Breakpoints& breakpoints,
                        const WebNode& root, QString& css);

// The nodes of the tree that carry container styles (or media styles), in document order.
[[nodiscard]] std::vector<const WebNode*> nodesWithContainerStyles(const WebNode& root);
[[nodiscard]] std::vector<const WebNode*> nodesWithMediaStyles(const WebNode& root);

} // namespace quorl
