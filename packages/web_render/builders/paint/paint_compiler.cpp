/*
 * Compiles a tree of paint elements into web nodes in one recursive pass. compileRoot hands the
 * root to compileNode, which picks a helper by element name; the container helpers call
 * compileNode again for their children. Nodes are made through the page's node store, and a helper
 * with nothing to draw returns null, which the parent leaves out. Depth is settled by the parent:
 * once a child is compiled, layeredChildren or repeat looks for the element that declares `z` and
 * puts the z-index on the child's node. Reactive parameters add bindings or page records beside
 * the values fixed at build time.
 */
#include "web_render/builders/paint/paint_compiler.h"

#include "base/number_text.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"
#include "web_render/builders/paint/svg_paint_props.h"
#include "web_render/builders/paint/svg_shapes.h"
#include "web_render/compile.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <QSet>

#include <cmath>

namespace quorl {

namespace {

// The set is built on the first call and shared afterwards. A name added here also needs a branch
// in compileNode, which otherwise hands the element to bridged.
const QSet<QString>& paintElementNames()
{
    static const QSet<QString> names = {
        QStringLiteral("*Line"),      QStringLiteral("*Rect"),    QStringLiteral("*Circle"),
        QStringLiteral("*Arc"),       QStringLiteral("*Polygon"), QStringLiteral("*Points"),
        QStringLiteral("*Path"),      QStringLiteral("*Colored"), QStringLiteral("*Gradient"),
        QStringLiteral("*Text"),      QStringLiteral("*Stack"),   QStringLiteral("*Clip"),
        QStringLiteral("*Transform"), QStringLiteral("*Opacity"), QStringLiteral("*Padding"),
        QStringLiteral("*State"),     QStringLiteral("*Repeat"),  QStringLiteral("*Animated"),
    };
    return names;
}

// The names drawn by SvgShapes. `*Rect` and `*Text` are left out because they become plain div
// nodes with their own helpers.
bool isPaintShapeName(const QString& name)
{
    return name == u"*Line" || name == u"*Circle" || name == u"*Arc" || name == u"*Polygon" ||
           name == u"*Points" || name == u"*Path";
}

QString paintNameOf(const QuorlElement& element)
{
    return element.hasName() ? element.name() : QString();
}

// Matches by kind or by name. Such an element has no box of its own: compileNode treats it like
// `*State`, and paintDepthCarrier looks through it.
bool isPaintMacroBuilt(const QuorlElement& element)
{
    return element.kind() == QuorlElementKind::MacrosBuilt || paintNameOf(element) == u"Macros" ||
           paintNameOf(element) == u"Chain";
}

// NaN and infinity take the fallback just as a missing parameter does, so neither gets into a CSS
// length, angle or percentage.
double paintNumberOr(const QuorlElement& element, const QString& key, double fallback)
{
    const std::optional<double> number = ElementRead::doubleAt(element, key);
    return number && std::isfinite(*number) ? *number : fallback;
}

// A colour parameter, when it reads as one.
std::optional<QString> paintColourAt(const QuorlElement& element, const QString& key)
{
    const std::optional<Value> value = ElementRead::read(element, key);
    // An explicit null counts as unset, which lets rect go on from `fill` to `color`.
    if (!value || value->isNull())
        return std::nullopt;
    return CssValueParser::color(*value);
}

// Geometry is given as a fraction of the box, so 0.25 becomes 25%. Values outside 0 to 1 are not
// clamped and may reach beyond the box.
QString paintPercent(double fraction)
{
    return svgNum(fraction * 100) + u'%';
}

// The element itself when it declares `z`; through the wrappers that add no box of their own,
// the first child that carries a depth; otherwise none.
const QuorlElement* paintDepthCarrier(const QuorlElement& element)
{
    // The element's own `z` wins over one declared further down.
    if (ElementRead::hasAt(element, QStringLiteral("z")))
        return &element;
    static const QSet<QString> wrappers = {
        QStringLiteral("*Opacity"), QStringLiteral("*Transform"), QStringLiteral("*Clip"),
        QStringLiteral("*Padding"), QStringLiteral("*State"),
    };
    // `*Stack` is not a wrapper here: its box isolates the depths inside it, so a child's `z` must
    // not leak out as the depth of the whole stack.
    if (!wrappers.contains(paintNameOf(element)) && !isPaintMacroBuilt(element))
        return nullptr;
    // Depth-first search in child order. For an `*Opacity` around a `*Rect` with z 2, the
    // rectangle is the carrier, and the caller puts z-index 2 on the node made for the `*Opacity`.
    for (const QuorlElementRef& child : WebCompiler::children(element)) {
        if (const QuorlElement* carrier = paintDepthCarrier(*child))
            return carrier;
    }
    return nullptr;
}

// Whether any element below declares `z` (a repeat's template included).
bool paintDeclaresDepthBelow(const QuorlElement& element)
{
    // Walks the raw child elements and not the compiled copies, so that a `z` written in a
    // repeat's template is found before the template is instantiated.
    for (const QuorlElementRef& child : element.childElements()) {
        if (!child || child->isObjectElement())
            continue;
        if (ElementRead::hasAt(*child, QStringLiteral("z")) || paintDeclaresDepthBelow(*child))
            return true;
    }
    return false;
}

// The size of the nearest view box at or above the element; (1, 1) without one.
SvgPoint paintSurfaceViewBox(const QuorlElement& element)
{
    // The search starts at the element itself. A view box with a zero or negative side is passed
    // over and the climb goes on, so both returned sides are positive and transform can divide by
    // them.
    for (const QuorlElement* at = &element; at; at = at->parent()) {
        const std::vector<SvgPoint> points =
            pointListOfParam(ElementRead::read(*at, QStringLiteral("viewBox")).value_or(Value()));
        if (!points.empty() && points.front().x > 0 && points.front().y > 0)
            return points.front();
    }
    // With a size of 1 by 1 a pivot is already a fraction of the box, and dividing by the size
    // leaves it unchanged.
    return SvgPoint{1, 1};
}

// The source is the raw parameter from paintReactiveRaw, not its value at build time, since the
// binding has to follow the variable or expression itself.
Binding paintStyleBinding(const QString& property, const Value& source, const QString& coerce)
{
    Binding binding;
    binding.target = BindTarget::style;
    binding.name = property;
    binding.source = source;
    binding.coerce = coerce;
    return binding;
}

} // namespace

bool isPaintElementName(const QString& name)
{
    return paintElementNames().contains(name);
}

PaintCompiler::PaintCompiler(WebCompiler& compiler)
    : m_compiler(compiler)
{}

// The container helpers give a root box with relative position, so only a node that is itself
// absolute, such as a lone `*Rect`, needs the extra frame.
WebNode* PaintCompiler::compileRoot(QuorlElement& element)
{
    WebNode* node = compileNode(element, true);
    // A shape, rectangle or text is placed absolutely inside its parent box; at the root there is
    // no paint box around it, so it gets one, or it would take the size of a far ancestor.
    if (node && node->styles.value(u"position") == u"absolute") {
        WebNode* frame = box(true);
        frame->children.push_back(node);
        node = frame;
    }
    if (node) {
        // Set on the outermost node, after any framing, because that is the node the caller gets.
        node->fillsWidth = true;
        node->fillsHeight = true;
    }
    return node;
}

WebNode* PaintCompiler::compileNode(QuorlElement& element, bool root)
{
    // An element without a name matches none of the name tests; unless its kind marks it as
    // macro-built, it ends in bridged.
    const QString name = paintNameOf(element);
    WebNode* node = nullptr;
    if (name == u"*Stack")
        node = stack(element, root);
    else if (name == u"*Padding")
        node = padding(element, root);
    else if (name == u"*Colored")
        node = colored(element, root);
    else if (name == u"*Gradient")
        node = gradient(element, root);
    else if (name == u"*Rect")
        node = rect(element);
    else if (name == u"*Opacity")
        node = opacity(element, root);
    else if (name == u"*Transform")
        node = transform(element, root);
    else if (name == u"*Clip")
        node = clip(element, root);
    else if (name == u"*Repeat")
        node = repeat(element, root);
    else if (name == u"*Text")
        node = text(element);
    else if (name == u"*Animated")
        node = animated(element, root);
    else if (name == u"*State" || isPaintMacroBuilt(element))
        node = transparent(element, root);
    else if (isPaintShapeName(name))
        node = SvgShapes(*m_compiler.page().nodes, m_compiler.page()).surface(element);
    else
        return bridged(element, root);
    // The root's stamp is written by the element compiler that called us.
    if (node && !root && m_compiler.m_options.stampSources)
        m_compiler.stampSource(element, *node);
    // Null is a normal result here and means that the element draws nothing; callers must test for
    // it. Bridged elements have returned earlier and so skip the stamp above.
    return node;
}

// Both forms are positioned, which makes the box the reference for the absolute children inside
// it. A root box stays in the flow and takes its parent's size; an inner one is stretched over its
// parent box by `inset: 0`.
WebNode* PaintCompiler::box(bool root)
{
    WebNode* node = m_compiler.page().nodes->make(QStringLiteral("div"));
    if (root) {
        node->styles.set(QStringLiteral("position"), QStringLiteral("relative"));
        node->styles.set(QStringLiteral("width"), QStringLiteral("100%"));
        node->styles.set(QStringLiteral("height"), QStringLiteral("100%"));
    } else {
        node->styles.set(QStringLiteral("position"), QStringLiteral("absolute"));
        node->styles.set(QStringLiteral("inset"), QStringLiteral("0"));
    }
    // Keeps padding inside the given 100% size, so a padded root does not grow beyond its parent.
    node->styles.set(QStringLiteral("box-sizing"), QStringLiteral("border-box"));
    return node;
}

PaintCompiler::Layered PaintCompiler::layeredChildren(QuorlElement& element)
{
    Layered layered;
    // Nodes keep the order of the elements, so where depths are equal or absent a later child is
    // painted over an earlier one.
    for (const QuorlElementRef& child : WebCompiler::children(element)) {
        WebNode* node = compileNode(*child);
        if (!node)
            continue;
        layered.nodes.push_back(node);
        // A repeat gets no z-index itself. Its box then forms no stacking context through z-index,
        // and the depths of its copies are compared with the repeat's siblings.
        if (paintNameOf(*child) == u"*Repeat") {
            // The copies carry their own depth; the repeat only tells whether any may.
            if (!layered.hasDepth)
                layered.hasDepth = ElementRead::hasAt(*child, QStringLiteral("z")) ||
                                   paintDeclaresDepthBelow(*child);
            continue;
        }
        if (const QuorlElement* carrier = paintDepthCarrier(*child)) {
            // The depth goes on the child's outermost node even when a nested element declares it,
            // because only that node is a sibling of the others in this layer.
            applyDepth(*node, *carrier);
            layered.hasDepth = true;
        }
    }
    return layered;
}

void PaintCompiler::applyDepth(WebNode& node, const QuorlElement& carrier)
{
    // CSS takes whole numbers for z-index, so 2.6 becomes 3. The clamp comes before the cast,
    // because converting a double outside the integer's range is undefined, and one billion also
    // fits a 32-bit integer.
    if (const std::optional<double> z = ElementRead::doubleAt(carrier, QStringLiteral("z"));
        z && std::isfinite(*z)) {
        node.styles.set(QStringLiteral("z-index"), intToText(static_cast<std::int64_t>(
                                                       std::round(std::clamp(*z, -1e9, 1e9)))));
    }
    // The style above holds the depth known at build time. The binding is added independently of
    // it, so a reactive `z` without a finite value yet can still set the depth later.
    if (const std::optional<Value> source = paintReactiveRaw(carrier, QStringLiteral("z")))
        node.bindings.push_back(
            paintStyleBinding(QStringLiteral("z-index"), *source, QStringLiteral("int")));
}

// Used for elements that only group, and as the base of opacity, transform and clip, which put
// their styles on whatever node comes back.
WebNode* PaintCompiler::transparent(QuorlElement& element, bool root)
{
    Layered layered = layeredChildren(element);
    if (layered.nodes.empty())
        return nullptr;
    // A lone child needs no box around it, so the caller's styles go straight onto the child's
    // node. A root is still boxed, since it needs the relative box that fills the parent.
    if (layered.nodes.size() == 1 && !root)
        return layered.nodes.front();
    WebNode* node = box(root);
    // Isolation makes the box a stacking context of its own. Without it the children's z-index
    // values would compete with elements outside this box.
    if (layered.hasDepth)
        node->styles.set(QStringLiteral("isolation"), QStringLiteral("isolate"));
    node->children = std::move(layered.nodes);
    return node;
}

// Unlike transparent, a stack makes its box even with one child or none, so it does not return
// null.
WebNode* PaintCompiler::stack(QuorlElement& element, bool root)
{
    Layered layered = layeredChildren(element);
    WebNode* node = box(root);
    if (layered.hasDepth)
        node->styles.set(QStringLiteral("isolation"), QStringLiteral("isolate"));
    node->children = std::move(layered.nodes);
    return node;
}

WebNode* PaintCompiler::opacity(QuorlElement& element, bool root)
{
    WebNode* node = transparent(element, root);
    if (node)
        node->styles.set(QStringLiteral("opacity"),
                         svgNum(paintNumberOr(element, QStringLiteral("value"), 1)));
    return node;
}

WebNode* PaintCompiler::transform(QuorlElement& element, bool root)
{
    WebNode* node = transparent(element, root);
    if (!node)
        return nullptr;
    // CSS applies the list from right to left: the content is scaled, then rotated, then moved, so
    // the shift follows the parent's axes and is not scaled. A translateX of 0.1 becomes 10%,
    // measured on the node's own width.
    QStringList functions;
    const double tx = paintNumberOr(element, QStringLiteral("translateX"), 0);
    const double ty = paintNumberOr(element, QStringLiteral("translateY"), 0);
    if (tx != 0 || ty != 0)
        functions.append(QStringLiteral("translate(") + paintPercent(tx) + QStringLiteral(", ") +
                         paintPercent(ty) + u')');
    if (const double rotate = paintNumberOr(element, QStringLiteral("rotate"), 0); rotate != 0)
        functions.append(QStringLiteral("rotate(") + svgNum(rotate) + QStringLiteral("deg)"));
    if (const double scale = paintNumberOr(element, QStringLiteral("scale"), 1); scale != 1)
        functions.append(QStringLiteral("scale(") + svgNum(scale) + u')');
    // With only neutral values no transform is written, because any transform, even one without
    // visible effect, creates a stacking context and changes how depths inside compare.
    if (functions.isEmpty())
        return node;

    // The centre is the default. `pivot` is in view box units and wins over `origin`, which is
    // already a fraction. In a view box of 200 by 100 a pivot of (50, 50) becomes (0.25, 0.5),
    // written as 25% 50%.
    SvgPoint origin{0.5, 0.5};
    const std::vector<SvgPoint> pivot =
        pointListOfParam(ElementRead::read(element, QStringLiteral("pivot")).value_or(Value()));
    if (!pivot.empty()) {
        const SvgPoint size = paintSurfaceViewBox(element);
        origin = SvgPoint{pivot.front().x / size.x, pivot.front().y / size.y};
    } else if (const std::vector<SvgPoint> given = pointListOfParam(
                   ElementRead::read(element, QStringLiteral("origin")).value_or(Value()));
               !given.empty()) {
        origin = given.front();
    }
    node->styles.set(QStringLiteral("transform"), functions.join(u' '));
    node->styles.set(QStringLiteral("transform-origin"),
                     paintPercent(origin.x) + u' ' + paintPercent(origin.y));
    return node;
}

WebNode* PaintCompiler::clip(QuorlElement& element, bool root)
{
    WebNode* node = transparent(element, root);
    if (!node)
        return nullptr;
    // Hiding the overflow does the clipping, and the radius set below only shapes its edge. 50%
    // gives an ellipse when the box is not square. An unknown shape clips to the plain rectangle.
    node->styles.set(QStringLiteral("overflow"), QStringLiteral("hidden"));
    const QString shape =
        ElementRead::strAt(element, QStringLiteral("shape")).value_or(QStringLiteral("rect"));
    if (shape == u"circle") {
        node->styles.set(QStringLiteral("border-radius"), QStringLiteral("50%"));
    } else if (shape == u"rrect") {
        if (const double radius = paintNumberOr(element, QStringLiteral("radius"), 0); radius > 0)
            node->styles.set(QStringLiteral("border-radius"), CssValueParser::px(radius));
    }
    return node;
}

WebNode* PaintCompiler::padding(QuorlElement& element, bool root)
{
    // Collected without layeredChildren, and before any box is made, so that padding around
    // nothing returns null.
    std::vector<WebNode*> nodes;
    for (const QuorlElementRef& child : WebCompiler::children(element)) {
        if (WebNode* node = compileNode(*child))
            nodes.push_back(node);
    }
    if (nodes.empty())
        return nullptr;
    const auto px = [&](const QString& key) {
        return CssValueParser::px(paintNumberOr(element, key, 0));
    };
    // `all` wins over the two axes, and an axis wins over the four sides; the groups are not
    // mixed. With only `horizontal: 8` the vertical part reads as 0. The order follows the CSS
    // shorthand: vertical then horizontal, or top, right, bottom, left.
    QString value;
    if (ElementRead::hasAt(element, QStringLiteral("all")))
        value = px(QStringLiteral("all"));
    else if (ElementRead::hasAt(element, QStringLiteral("horizontal")) ||
             ElementRead::hasAt(element, QStringLiteral("vertical")))
        value = px(QStringLiteral("vertical")) + u' ' + px(QStringLiteral("horizontal"));
    else
        value = px(QStringLiteral("top")) + u' ' + px(QStringLiteral("right")) + u' ' +
                px(QStringLiteral("bottom")) + u' ' + px(QStringLiteral("left"));
    WebNode* outer = box(root);
    outer->styles.set(QStringLiteral("padding"), value);
    // Absolute children are placed against the padding edge of their containing box, so directly
    // inside the outer box they would ignore the padding. This relative box lies in the content
    // area and gives them the reduced space to fill.
    WebNode* inner = m_compiler.page().nodes->make(QStringLiteral("div"));
    inner->styles.set(QStringLiteral("position"), QStringLiteral("relative"));
    inner->styles.set(QStringLiteral("width"), QStringLiteral("100%"));
    inner->styles.set(QStringLiteral("height"), QStringLiteral("100%"));
    inner->children = std::move(nodes);
    outer->children.push_back(inner);
    return outer;
}

// The box is returned even when the colour does not read; it then has no background.
WebNode* PaintCompiler::colored(QuorlElement& element, bool root)
{
    WebNode* node = box(root);
    if (const std::optional<QString> colour = paintColourAt(element, QStringLiteral("color")))
        node->styles.set(QStringLiteral("background"), *colour);
    if (const double radius = paintNumberOr(element, QStringLiteral("radius"), 0); radius > 0)
        node->styles.set(QStringLiteral("border-radius"), CssValueParser::px(radius));
    return node;
}

WebNode* PaintCompiler::gradient(QuorlElement& element, bool root)
{
    WebNode* node = box(root);
    const std::optional<QString> from = paintColourAt(element, QStringLiteral("from"));
    const std::optional<QString> to = paintColourAt(element, QStringLiteral("to"));
    // Both colours are needed, otherwise the box stays without a background. CSS counts 0deg as
    // upwards and 90deg as to the right, so adding 90 makes angle 0 run from left to right and
    // angle 90 from top to bottom.
    if (from && to)
        node->styles.set(QStringLiteral("background"),
                         QStringLiteral("linear-gradient(") +
                             svgNum(paintNumberOr(element, QStringLiteral("angle"), 0) + 90) +
                             QStringLiteral("deg, ") + *from + QStringLiteral(", ") + *to + u')');
    if (const double radius = paintNumberOr(element, QStringLiteral("radius"), 0); radius > 0)
        node->styles.set(QStringLiteral("border-radius"), CssValueParser::px(radius));
    return node;
}

WebNode* PaintCompiler::rect(QuorlElement& element)
{
    WebNode* node = m_compiler.page().nodes->make(QStringLiteral("div"));
    node->styles.set(QStringLiteral("position"), QStringLiteral("absolute"));
    struct Geometry {
        const char16_t* key;
        const char16_t* property;
        double fallback;
    };
    // One table serves the fixed styles and the bindings below, so the two cannot name different
    // properties. Without parameters the rectangle covers its whole parent box.
    static constexpr Geometry kGeometry[] = {
        {u"x", u"left", 0}, {u"y", u"top", 0}, {u"w", u"width", 1}, {u"h", u"height", 1}};
    for (const Geometry& geometry : kGeometry)
        node->styles.set(QString::fromUtf16(geometry.property),
                         paintPercent(paintNumberOr(element, QString::fromUtf16(geometry.key),
                                                    geometry.fallback)));
    // The border is drawn inside the width and height, so a stroke does not enlarge the rectangle.
    node->styles.set(QStringLiteral("box-sizing"), QStringLiteral("border-box"));
    std::optional<QString> background = paintColourAt(element, QStringLiteral("fill"));
    if (!background)
        background = paintColourAt(element, QStringLiteral("color"));
    if (background)
        node->styles.set(QStringLiteral("background"), *background);
    if (const double radius = paintNumberOr(element, QStringLiteral("radius"), 0); radius > 0)
        node->styles.set(QStringLiteral("border-radius"), CssValueParser::px(radius));
    // A border needs a positive width and a readable colour. Unlike SvgPaint, neither one stands
    // in for the other here.
    const double strokeWidth = paintNumberOr(element, QStringLiteral("strokeWidth"), 0);
    if (const std::optional<QString> stroke = paintColourAt(element, QStringLiteral("stroke"));
        strokeWidth > 0 && stroke)
        node->styles.set(QStringLiteral("border"),
                         CssValueParser::px(strokeWidth) + QStringLiteral(" solid ") + *stroke);
    // Each side is bound on its own: a rectangle with only `w` reactive gets one binding, for
    // width, and keeps the other three percentages fixed.
    for (const Geometry& geometry : kGeometry) {
        if (const std::optional<Value> source =
                paintReactiveRaw(element, QString::fromUtf16(geometry.key)))
            node->bindings.push_back(paintStyleBinding(QString::fromUtf16(geometry.property),
                                                       *source, QStringLiteral("pct")));
    }
    return node;
}

WebNode* PaintCompiler::repeat(QuorlElement& element, bool root)
{
    std::shared_ptr<QuorlMacrosElement> templateElement;
    // The first macro child is the template, and other children are ignored.
    for (const QuorlElementRef& child : element.childElements()) {
        if (auto macro = std::dynamic_pointer_cast<QuorlMacrosElement>(child)) {
            templateElement = std::move(macro);
            break;
        }
    }
    const std::int64_t count = WebCompiler::readInt(element, QStringLiteral("count")).value_or(0);
    if (!templateElement || count <= 0)
        return nullptr;
    // Copies count against the page's copy budget, like those of Repeat.
    const std::int64_t turns = m_compiler.templateTurns(element, *templateElement, count);
    std::vector<WebNode*> nodes;
    // The copies see `index` counting from 0, so three turns give 0, 1 and 2. The element copy is
    // held only for its turn; what stays is the node.
    for (std::int64_t index = 0; index < turns; ++index) {
        const std::shared_ptr<QuorlElement> copy =
            m_compiler.instantiateMacro(templateElement, {{QStringLiteral("index"), Value(index)}});
        WebNode* node = copy ? compileNode(*copy) : nullptr;
        if (!node)
            continue;
        // Read from the copy and not from the template, since `z` may depend on `index` and differ
        // from copy to copy.
        if (const QuorlElement* carrier = paintDepthCarrier(*copy))
            applyDepth(*node, *carrier);
        nodes.push_back(node);
    }
    if (nodes.empty())
        return nullptr;
    // The box is not isolated, unlike in stack, so the copies can be layered between the repeat's
    // siblings. layeredChildren reports their depth to the enclosing box, which isolates instead.
    WebNode* node = box(root);
    node->children = std::move(nodes);
    return node;
}

WebNode* PaintCompiler::text(QuorlElement& element)
{
    // The named `text` parameter wins over the first positional one. An empty result makes no node
    // at all.
    QString content =
        ElementRead::strAt(element, QStringLiteral("text"))
            .value_or(ElementRead::strAt(element, Value(std::int64_t(0))).value_or(QString()));
    if (content.isEmpty())
        return nullptr;
    WebNode* node = m_compiler.page().nodes->make(QStringLiteral("div"));
    node->styles.set(QStringLiteral("position"), QStringLiteral("absolute"));
    node->styles.set(QStringLiteral("inset"), QStringLiteral("0"));
    if (const std::optional<QString> colour = paintColourAt(element, QStringLiteral("color")))
        node->styles.set(QStringLiteral("color"), *colour);
    if (const std::optional<double> size =
            ElementRead::doubleAt(element, QStringLiteral("fontSize"));
        size && std::isfinite(*size))
        node->styles.set(QStringLiteral("font-size"), CssValueParser::px(*size));
    node->text = std::move(content);
    return node;
}

WebNode* PaintCompiler::animated(QuorlElement& element, bool root)
{
    const std::shared_ptr<QuorlSubscribeVariable> target =
        ElementRead::varAt(element, QStringLiteral("value"));
    const std::optional<Value> source = ElementRead::rawAt(element, QStringLiteral("of"));
    if (target && source) {
        // The target gets its starting value before the children are compiled below, because they
        // read it while their nodes are built. Member variables are left untouched.
        if (!dynamic_cast<const QuorlMemberSubscribeVariable*>(target.get()))
            target->setValue(ElementRead::plainValue(*source));
        // A constant source needs no record, as the value set above is already final. A reactive
        // one is listed on the page together with its target.
        if (paintReactiveRaw(element, QStringLiteral("of"))) {
            WebAnimatedNumber number;
            number.target = target;
            number.source = *source;
            // A missing or non-finite duration leaves the record's own default. The clamp keeps
            // the cast to a 64-bit integer within range.
            if (const std::optional<double> duration =
                    ElementRead::doubleAt(element, QStringLiteral("duration"));
                duration && std::isfinite(*duration))
                number.durationMs = static_cast<std::int64_t>(std::clamp(*duration, -1e15, 1e15));
            number.curve = ElementRead::strAt(element, QStringLiteral("curve"));
            m_compiler.page().animatedNumbers.push_back(std::move(number));
        }
    }
    return transparent(element, root);
}

// Lets an element of another kind stand inside a paint tree: the web compiler builds it and this
// adds the placement of a paint box. The styles are set as defaults, so that a position or size
// chosen by the element's own builder stays.
WebNode* PaintCompiler::bridged(QuorlElement& element, bool root)
{
    WebNode* node = m_compiler.compileElement(element);
    if (!node)
        return nullptr;
    if (root) {
        node->styles.setDefault(QStringLiteral("position"), QStringLiteral("relative"));
        node->styles.setDefault(QStringLiteral("width"), QStringLiteral("100%"));
        node->styles.setDefault(QStringLiteral("height"), QStringLiteral("100%"));
    } else {
        node->styles.setDefault(QStringLiteral("position"), QStringLiteral("absolute"));
        node->styles.setDefault(QStringLiteral("inset"), QStringLiteral("0"));
    }
    return node;
}

} // namespace quorl
