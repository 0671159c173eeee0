#pragma once

// Screen facts: a flat, ordered description of what a rendered screen shows, read from the laid-
// out render tree without pixels. One node per tagged markup element (inspector tags) and per
// scene component that has an element, in depth-first pre-order, each with its rectangle, the
// accumulated opacity and clip, whether it is offstage, its layout kinds, and on request its text
// facts (screenTextOf) and paint facts (effectivePaintOf).
//
// The node list is the one numbering of elements of the preview: node "e<i>" is entry i. It holds
// references to live render objects and is valid until the tree changes; nothing is cached.
//
// Walks are iterative, so deep trees do not exhaust the stack. Engine thread only, outside layout
// and paint.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/geometry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tk {
class RenderObject;
class RenderParagraph;
} // namespace tk

namespace quorl {

class QuorlElement;
class RenderQuorlInspectorTag;

struct ScreenNode {
    // Component nodes: the component lies outside its time window.
    bool outOfTime = false;
    // Component nodes: what the component paints, in root coordinates.
    std::optional<tk::Rect> paintedBounds;
    // Component nodes: the frame a sprite shows.
    std::optional<int> shownFrame;
    int index = 0;
    // Enclosing nodes; 0 for a top node.
    int depth = 0;
    // The tag's box of a tag node; null for component nodes.
    const RenderQuorlInspectorTag* tag = nullptr;
    std::shared_ptr<QuorlElement> element;
    bool nonVisual = false;
    std::optional<tk::Rect> rect;
    double opacity = 1.0;
    std::optional<tk::Rect> clip;
    bool offstage = false;
    // Tag nodes: attached and laid out, but not mappable to the root.
    bool unmapped = false;
    // Sorted layout-kind letters: C clip, F flex, H horizontal viewport, S stack, V viewport.
    QString kinds;

    [[nodiscard]] QString name() const;
};

// A colour with components from 0 to 1, for blending without rounding.
struct FactColor {
    double a = 1, r = 0, g = 0, b = 0;
    [[nodiscard]] static FactColor from(tk::Color color);
    [[nodiscard]] bool isOpaque() const { return a >= 1.0; }
    friend bool operator==(const FactColor&, const FactColor&) = default;
};

struct ScreenText {
    QString text;
    QStringList otherTexts;
    bool iconic = false;
    bool clipped = false;
    std::optional<FactColor> color;
    std::optional<double> fontSize;
    std::optional<int> fontWeight;
    std::optional<int> maxLines;
    // The paragraph the text was read from (the tag's first), for the paint facts that follow.
    const tk::RenderParagraph* paragraph = nullptr;
};

struct ScreenPaint {
    std::optional<FactColor> background;
    bool backgroundUnknown = true;
    std::optional<double> contrast;
    std::optional<double> borderWidth;
    std::optional<double> borderRadius;
};

// The nodes of everything below `root` (the root itself is not examined).
[[nodiscard]] std::vector<ScreenNode> collectScreenFacts(const tk::RenderObject& root);

// The clock of the first scene in a depth-first search below `root`; none without a scene.
[[nodiscard]] std::optional<double> sceneSecondsBelow(const tk::RenderObject& root);

// The paragraphs below a tag in walk order, not entering nested tags.
[[nodiscard]] std::vector<const tk::RenderParagraph*>
resolvedParagraphsOf(const RenderQuorlInspectorTag& tag);
[[nodiscard]] const tk::RenderParagraph* resolvedParagraphOf(const RenderQuorlInspectorTag& tag);
// The text facts of a tag; none when it has no paragraph below it.
[[nodiscard]] std::optional<ScreenText> screenTextOf(const RenderQuorlInspectorTag& tag);
// The tag's first text when it is not empty.
[[nodiscard]] std::optional<QString> resolvedTextOf(const RenderQuorlInspectorTag& tag);

[[nodiscard]] ScreenPaint effectivePaintOf(const ScreenNode& node, const tk::RenderObject& root);
// The same with the node's text facts already at hand.
[[nodiscard]] ScreenPaint effectivePaintOf(const ScreenNode& node, const tk::RenderObject& root,
                                           const std::optional<ScreenText>& text);

// The WCAG 2 contrast ratio of two colours (their alpha is not looked at).
[[nodiscard]] double contrastRatio(const FactColor& a, const FactColor& b);
// `top` alpha-blended over `bottom`.
[[nodiscard]] FactColor blendOver(const FactColor& top, const FactColor& bottom);

} // namespace quorl
