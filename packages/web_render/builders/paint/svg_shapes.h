#pragma once

// The shape elements of a paint tree (`*Line`, `*Circle`, `*Arc`, `*Polygon`, `*Points`,
// `*Path`) as one inline `svg` each, stretched over the parent box ("preserveAspectRatio: none")
// and drawn in the element's own coordinate space. Strokes keep their screen width; round dots
// are kept round by the page's aspect fixer; strokes drawn in part and arcs that follow
// variables are left to the page script (the records this writes into the page state).
//
// Used by the paint compiler on the compiling engine's thread.

#include "web_render/builders/paint/svg_paint_props.h"

#include <QString>

#include <vector>

namespace quorl {

class QuorlElement;
class WebNode;
class WebNodeArena;
struct WebPageState;

// The path text of an arc (angles in degrees, 0 pointing right, clockwise on screen): from the
// centre when filled and useCenter, the arc, and " Z" when filled. A sweep of a full turn or more
// is drawn as two half arcs, so a path can show a whole ring too. Empty when the radius is not
// positive or the sweep is 0 (or either is not a number).
[[nodiscard]] QString svgArcPath(double cx, double cy, double r, double sweep, double startAngle,
                                 bool filled, bool useCenter);

// The path of a series filled down to the bottom edge of the space: a move to the first point, a
// line to every later one, lines down at the last and the first x, and the close. Empty without
// points.
[[nodiscard]] QString svgAreaPath(const std::vector<SvgPoint>& points, const SvgCoordSpace& space);

class SvgShapes {
public:
    SvgShapes(WebNodeArena& nodes, WebPageState& page);

    // The surface of a shape element: an `svg` holding its shapes; none without shapes.
    WebNode* surface(const QuorlElement& element);

private:
    std::vector<WebNode*> shapes(const QuorlElement& element, const SvgCoordSpace& space);
    WebNode* line(const QuorlElement& element, const SvgCoordSpace& space);
    WebNode* circle(const QuorlElement& element, const SvgCoordSpace& space);
    WebNode* arc(const QuorlElement& element, const SvgCoordSpace& space);
    WebNode* polygon(const QuorlElement& element, const SvgCoordSpace& space);
    WebNode* path(const QuorlElement& element);
    std::vector<WebNode*> points(const QuorlElement& element, const SvgCoordSpace& space);
    WebNode* roundDot(WebNode* node, double radius);
    // Dash records for the stroked shapes of a surface whose `draw` is below 1 or follows a
    // variable.
    void wireDraw(const QuorlElement& element, const std::vector<WebNode*>& shapes);

    WebNodeArena& m_nodes;
    WebPageState& m_page;
};

} // namespace quorl
