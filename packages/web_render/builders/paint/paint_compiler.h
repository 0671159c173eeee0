#pragma once

// PaintCompiler: a tree of paint elements (the names that begin with "*") as plain HTML boxes
// placed absolutely inside their parent box, with every vector shape as one inline `svg`
// (SvgShapes). Positions and sizes of boxes are fractions of the parent box and become CSS
// percentages; lengths that are not geometry (radii, paddings, font sizes) are pixels.
//
// Almost everything is fixed at build time. What follows variables in the browser: the geometry
// of `*Rect` and the depth `z` (style bindings), the `draw` fraction of stroked shapes and the
// arcs and point series (records and bindings for the page script), and the number of
// `*Animated` (an animated number).
//
// Made for one paint root by the web compiler, on its engine's thread.

#include <QString>

#include <memory>
#include <vector>

namespace quorl {

class QuorlElement;
class WebCompiler;
class WebNode;

// The element names of paint roots.
[[nodiscard]] bool isPaintElementName(const QString& name);

class PaintCompiler {
public:
    explicit PaintCompiler(WebCompiler& compiler);

    // The node of a paint root, filling its parent's width and height; none when it draws nothing.
    WebNode* compileRoot(QuorlElement& element);

private:
    struct Layered {
        bool hasDepth = false;
        std::vector<WebNode*> nodes;
    };

    WebNode* compileNode(QuorlElement& element, bool root = false);
    Layered layeredChildren(QuorlElement& element);
    void applyDepth(WebNode& node, const QuorlElement& carrier);
    WebNode* box(bool root);

    WebNode* transparent(QuorlElement& element, bool root);
    WebNode* stack(QuorlElement& element, bool root);
    WebNode* opacity(QuorlElement& element, bool root);
    WebNode* transform(QuorlElement& element, bool root);
    WebNode* clip(QuorlElement& element, bool root);
    WebNode* padding(QuorlElement& element, bool root);
    WebNode* colored(QuorlElement& element, bool root);
    WebNode* gradient(QuorlElement& element, bool root);
    WebNode* rect(QuorlElement& element);
    WebNode* repeat(QuorlElement& element, bool root);
    WebNode* text(QuorlElement& element);
    WebNode* animated(QuorlElement& element, bool root);
    WebNode* bridged(QuorlElement& element, bool root);

    WebCompiler& m_compiler;
};

} // namespace quorl
