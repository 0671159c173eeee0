/*
 * Flattens the laid-out render tree into a pre-order list of screen nodes, for inspector tags and
 * for scene components with an element, and derives text and paint facts from those nodes on
 * request. collectScreenFacts carries depth, opacity, clip and offstage state down an explicit
 * stack; at a scene box it hands that state to walkComponents, which appends to the same list. The
 * text and paint functions start from a tag and look at the objects below it, stopping at nested
 * tags, while the background search goes on through the tag's ancestors. The kinds of render
 * objects come from a per-thread cache keyed by class.
 */
#include "render/inspector/screen_facts.h"

#include "render/components/icon_font_registry.h"
#include "render/inspector/render_mapping.h"
#include "render/inspector/scene_tree_source.h"
#include "render/inspector_tag.h"

#include "element_parser/markup/element.h"

#include "toolkit/material/material.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/rendering/decorated_box.h"
#include "toolkit/rendering/effect_boxes.h"
#include "toolkit/rendering/filter_boxes.h"
#include "toolkit/rendering/flex_box.h"
#include "toolkit/rendering/paragraph_box.h"
#include "toolkit/rendering/render_viewport.h"
#include "toolkit/rendering/stack_box.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/list_wheel_scroll_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <typeinfo>
#include <unordered_map>

namespace quorl {

SceneComponentNode::~SceneComponentNode() = default;
SceneTreeSource::~SceneTreeSource() = default;

namespace {

// Slack for edges compared after a transform: without it, rounding could make a fill of the same
// size as the text miss it.
constexpr double kCoverTolerance = 0.01;

// ---- Classifying render objects
//
// What kind of box a render object is, asked once per class: the walks meet every object of a
// large tree several times, and a chain of casts for each would dominate them.

struct RenderClass {
    bool tag = false;
    bool clip = false;
    bool viewport = false;
    // A list wheel's viewport: it clips to its bounds like the scrolling viewports.
    bool wheel = false;
    bool opacity = false;
    bool offstage = false;
    bool scene = false;
    bool flex = false;
    bool stack = false;
    bool paragraph = false;
    bool decorated = false;
    bool coloured = false;
    bool image = false;
    bool material = false;
    // Paints other than a solid colour whatever it is configured with.
    bool paintsPicture = false;
};

// The answers depend on the object's class and not on its state, which is what allows classOf to
// keep them. Anything that can change per object, such as the opacity value or whether an offstage
// box is switched on, has to be read from the object itself.
RenderClass classify(const tk::RenderObject& object)
{
    RenderClass kind;
    kind.tag = dynamic_cast<const RenderQuorlInspectorTag*>(&object);
    kind.clip = dynamic_cast<const tk::RenderClipRect*>(&object) ||
                dynamic_cast<const tk::RenderClipRRect*>(&object) ||
                dynamic_cast<const tk::RenderClipPath*>(&object) ||
                dynamic_cast<const tk::RenderClipOval*>(&object);
    kind.viewport = dynamic_cast<const tk::RenderViewport*>(&object);
    kind.wheel = tk::isListWheelViewport(object);
    kind.opacity = dynamic_cast<const tk::RenderOpacity*>(&object);
    kind.offstage = dynamic_cast<const tk::RenderOffstage*>(&object);
    kind.scene = dynamic_cast<const SceneTreeSource*>(&object);
    kind.flex = dynamic_cast<const tk::RenderFlex*>(&object);
    kind.stack = dynamic_cast<const tk::RenderStack*>(&object);
    kind.paragraph = dynamic_cast<const tk::RenderParagraph*>(&object);
    kind.decorated = dynamic_cast<const tk::RenderDecoratedBox*>(&object);
    kind.coloured = dynamic_cast<const tk::RenderColoredBox*>(&object);
    kind.image = dynamic_cast<const tk::RenderImage*>(&object);
    kind.material = tk::isMaterialBox(object);
    // Gradient and image decorations are not counted here, because they depend on how a decorated
    // box is configured at the moment; obscures checks those for each object.
    kind.paintsPicture = kind.image || dynamic_cast<const tk::RenderBackdropFilter*>(&object) ||
                         dynamic_cast<const tk::RenderShaderMask*>(&object);
    return kind;
}

const RenderClass& classOf(const tk::RenderObject& object)
{
    // Keyed by the class's type information; a class that has two of them gets two equal
    // entries. The walks ask many times per object, so a direct-mapped cache of the classes met
    // answers before the map (whose nodes stay where they are, so the cache may point into it).
    // The cache is plain data, so reaching it needs no check that it was made first.
    struct Recent {
        const std::type_info* type;
        const RenderClass* kind;
    };
    thread_local Recent recent[64] = {};
    const std::type_info* type = &typeid(object);
    // The low four address bits vary little because of alignment, so they are dropped before
    // choosing a slot: address 0x1230 becomes 291 and lands in slot 35. Two classes that share a
    // slot replace each other there and are then answered by the map.
    Recent& slot = recent[(reinterpret_cast<std::uintptr_t>(type) >> 4) % 64];
    // An unused slot holds a null type, which never equals the address of real type information,
    // so its null kind is not dereferenced.
    if (slot.type == type)
        return *slot.kind;
    thread_local std::unordered_map<const std::type_info*, RenderClass> known;
    auto found = known.find(type);
    if (found == known.end())
        found = known.emplace(type, classify(object)).first;
    slot = {type, &found->second};
    return found->second;
}

const RenderQuorlInspectorTag* asTag(const tk::RenderObject& object)
{
    // The flag was set by a dynamic_cast on an object of the same class, so the cheaper
    // static_cast is enough here.
    return classOf(object).tag ? static_cast<const RenderQuorlInspectorTag*>(&object) : nullptr;
}

bool isClipBox(const tk::RenderObject& object)
{
    return classOf(object).clip;
}

const tk::RenderViewport* asViewport(const tk::RenderObject& object)
{
    return classOf(object).viewport ? dynamic_cast<const tk::RenderViewport*>(&object) : nullptr;
}

double ownOpacity(const tk::RenderObject& object)
{
    if (classOf(object).opacity)
        return static_cast<const tk::RenderOpacity&>(object).opacity();
    return 1.0;
}

bool isOffstage(const tk::RenderObject& object)
{
    return classOf(object).offstage && static_cast<const tk::RenderOffstage&>(object).offstage();
}

const SceneTreeSource* asScene(const tk::RenderObject& object)
{
    // The interface is not related to the render object class by inheritance, so the pointer needs
    // a cross cast, which only dynamic_cast can do. The flag keeps that cost to real scenes.
    return classOf(object).scene ? dynamic_cast<const SceneTreeSource*>(&object) : nullptr;
}

const tk::RenderDecoratedBox* asDecorated(const tk::RenderObject& object)
{
    return classOf(object).decorated ? static_cast<const tk::RenderDecoratedBox*>(&object)
                                     : nullptr;
}

bool hasGradientOrImage(const tk::Decoration* decoration)
{
    // A null decoration fails both casts and ends as false, so callers need not test for it.
    if (const auto* box = dynamic_cast<const tk::BoxDecoration*>(decoration))
        return box->props().gradient || box->props().image;
    if (const auto* shape = dynamic_cast<const tk::ShapeDecoration*>(decoration))
        return shape->props().gradient || shape->props().image;
    return false;
}

// It paints something other than a solid colour: an image, a filter over what is behind, a
// shader mask, or a gradient or image decoration.
bool obscures(const tk::RenderObject& object)
{
    const RenderClass& kind = classOf(object);
    if (kind.paintsPicture)
        return true;
    if (const tk::RenderDecoratedBox* decorated = asDecorated(object))
        return hasGradientOrImage(decorated->decoration().get());
    return false;
}

// The solid colour an object fills itself with. A gradient gives none even when a colour is set
// beside it. A decoration with an image still reports its colour, so a caller that needs the
// visible colour has to ask obscures first, as backgroundOf does.
std::optional<tk::Color> fillOf(const tk::RenderObject& object)
{
    if (const tk::RenderDecoratedBox* decorated = asDecorated(object)) {
        const tk::Decoration* decoration = decorated->decoration().get();
        if (const auto* box = dynamic_cast<const tk::BoxDecoration*>(decoration))
            return box->props().gradient ? std::nullopt : box->props().color;
        if (const auto* shape = dynamic_cast<const tk::ShapeDecoration*>(decoration))
            return shape->props().gradient ? std::nullopt : shape->props().color;
        return std::nullopt;
    }
    const RenderClass& kind = classOf(object);
    if (kind.coloured)
        return static_cast<const tk::RenderColoredBox&>(object).color();
    return kind.material ? tk::materialFillOf(object) : std::nullopt;
}

// ---- Walking

std::vector<const tk::RenderObject*> childrenOf(const tk::RenderObject& object)
{
    std::vector<const tk::RenderObject*> children;
    object.visitChildren([&](tk::RenderObject& child) { children.push_back(&child); });
    return children;
}

// Pre-order over `start` and everything below it, not entering nested tags. The visitor answers
// whether to go below the object; `stop` set by it ends the walk.
void walkInsideTag(const tk::RenderObject& start,
                   const std::function<bool(const tk::RenderObject&, bool& stop)>& visit)
{
    std::vector<const tk::RenderObject*> pending{&start};
    bool stop = false;
    while (!pending.empty() && !stop) {
        const tk::RenderObject* object = pending.back();
        pending.pop_back();
        // A nested tag is skipped together with everything below it, since that content belongs to
        // the nested tag's own node. The start object is tested too, so a tag directly inside
        // another one leaves nothing to visit.
        if (asTag(*object))
            continue;
        if (!visit(*object, stop) || stop)
            continue;
        // The children go on in reverse, so the first is visited next.
        const std::size_t first = pending.size();
        object->visitChildren([&](tk::RenderObject& child) { pending.push_back(&child); });
        // Only the entries just added are turned round. With children A, B and C this leaves A on
        // top of the stack, and older entries below `first` keep their places.
        std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
    }
}

void walkBelowTag(const RenderQuorlInspectorTag& tag,
                  const std::function<bool(const tk::RenderObject&, bool& stop)>& visit)
{
    if (const tk::RenderBox* child = tag.child())
        walkInsideTag(*child, visit);
}

// Collects a letter for each kind of box between this tag and the next nested ones: F flex, S
// stack, V viewport or list wheel, H horizontal viewport, C clip. The sorted set drops repeats and
// fixes the order, so a clipped horizontal viewport with a flex box inside gives "CFHV" however
// they are nested.
QString kindsOf(const RenderQuorlInspectorTag& tag)
{
    std::set<QChar> letters;
    walkBelowTag(tag, [&](const tk::RenderObject& object, bool&) {
        const RenderClass& kind = classOf(object);
        if (kind.flex)
            letters.insert(u'F');
        if (kind.stack)
            letters.insert(u'S');
        if (kind.wheel)
            letters.insert(u'V');
        if (const tk::RenderViewport* viewport = asViewport(object)) {
            letters.insert(u'V');
            if (tk::axisOf(viewport->axisDirection()) == tk::Axis::horizontal)
                letters.insert(u'H');
        }
        if (isClipBox(object))
            letters.insert(u'C');
        return true;
    });
    QString kinds;
    for (QChar letter : letters)
        kinds += letter;
    return kinds;
}

// None means "not clipped" and not "nothing visible", so it leaves the other operand unchanged.
std::optional<tk::Rect> intersectClip(const std::optional<tk::Rect>& clip,
                                      const std::optional<tk::Rect>& own)
{
    if (!own)
        return clip;
    if (!clip)
        return own;
    return clip->intersect(*own);
}

// The clip in root coordinates, always as an axis-aligned rectangle: a rounded, oval or path clip
// counts with the full bounds of its box. None comes back for objects that do not clip and also
// when the bounds cannot be mapped, and in both cases the clip inherited from above stays as it
// was.
std::optional<tk::Rect> clipBoundsOf(const tk::RenderObject& object, const tk::RenderObject& root)
{
    const RenderClass& kind = classOf(object);
    if (!kind.clip && !kind.viewport && !kind.wheel)
        return std::nullopt;
    if (!isLaidOutBox(object))
        return std::nullopt;
    return boundsInAncestor(static_cast<const tk::RenderBox&>(object), root);
}

// Without a transform the rectangle is returned as it is; none stands only for a result that is
// not finite.
std::optional<tk::Rect> mapped(const std::optional<tk::Matrix4>& transform, const tk::Rect& rect)
{
    if (!transform)
        return rect;
    const tk::Rect result = transform->transformRect(rect);
    if (!result.isFinite())
        return std::nullopt;
    return result;
}

// Whether the component lays its children out as layers, looking through children that have no
// element of their own.
bool layersChildren(const SceneComponentNode& node)
{
    std::vector<const SceneComponentNode*> pending{&node};
    while (!pending.empty()) {
        const SceneComponentNode* current = pending.back();
        pending.pop_back();
        if (current->layersChildren())
            return true;
        for (int i = 0; i < current->childCount(); ++i) {
            const SceneComponentNode& child = current->childAt(i);
            // A child with an element gets a screen node with its own kinds, so its layers must
            // not be credited to this component. What a bridge hosts is reached through the render
            // tree.
            if (!child.element() && !child.isBridge())
                pending.push_back(&child);
        }
    }
    return false;
}

// What an object receives from above: the number of enclosing nodes, the product of the opacities,
// the intersection of the clips in root coordinates, and whether something above is offstage. Each
// stack entry holds its own copy, so one branch cannot change the state of its siblings.
struct Inherited {
    int depth = 0;
    double opacity = 1.0;
    std::optional<tk::Rect> clip;
    bool offstage = false;
};

// `toRoot` maps the scene box's own coordinates to the root's.
void walkComponents(const SceneComponentNode& top, const tk::Matrix4& toRoot,
                    const Inherited& inherited, std::vector<ScreenNode>& nodes)
{
    struct Pending {
        const SceneComponentNode* node;
        // The position summed up from the scene's origin: a child at 10,0 in a node at 5,0 is
        // stored as 15,0. Transforms are kept apart from it and applied to the finished rectangle.
        tk::Offset at;
        int depth;
        std::optional<tk::Matrix4> transform;
        bool outOfTime;
    };
    std::vector<Pending> pending{{&top, tk::Offset{}, inherited.depth, toRoot, false}};
    while (!pending.empty()) {
        Pending current = pending.back();
        pending.pop_back();
        const SceneComponentNode& node = *current.node;
        // Being out of time is passed down, so a live component below a dead layer is out of time
        // as well.
        const bool outOfTime = current.outOfTime || node.isDeadLayer();
        int depth = current.depth;
        const std::shared_ptr<QuorlElement> element = node.element();
        // Components without an element and bridges add no node and no depth, but the walk still
        // goes through them. Their descendants therefore appear directly under the nearest
        // enclosing node.
        if (element && !node.isBridge()) {
            ScreenNode added;
            added.index = static_cast<int>(nodes.size());
            added.depth = depth;
            added.element = element;
            added.rect =
                mapped(current.transform, tk::Rect::fromOffsetAndSize(current.at, node.size()));
            if (const std::optional<tk::Rect> painted = node.paintedBounds(current.at, node.size()))
                added.paintedBounds = mapped(current.transform, *painted);
            added.shownFrame = node.shownFrame();
            // A component out of time stays in the list and keeps its place in the order, but
            // reads as fully transparent.
            added.opacity = outOfTime ? 0.0 : inherited.opacity;
            added.clip = inherited.clip;
            added.offstage = inherited.offstage;
            added.outOfTime = outOfTime;
            added.kinds = layersChildren(node) ? u"S"_qs : QString();
            // An effect component draws nothing itself but changes what is below it, so it is not
            // marked as non-visual.
            added.nonVisual =
                !node.isPainting() && node.effect() == SceneComponentNode::Effect::none;
            nodes.push_back(std::move(added));
            ++depth;
        }
        std::optional<tk::Matrix4> transform = current.transform;
        // The effect reaches only the children; the node's own rectangle above used the transform
        // it was given. The effect works in scene coordinates and the inherited transform leads on
        // to the root, so the effect has to be the right-hand factor. Swapping the two would
        // misplace children whenever the scene box is scaled or moved.
        if (node.effect() == SceneComponentNode::Effect::transform)
            if (const std::optional<tk::Matrix4> child =
                    node.childTransform(current.at, node.size()))
                transform = transform ? *transform * *child : *child;
        // Pushed from last to first, so that the first child is taken next and the list stays in
        // pre-order.
        for (int i = node.childCount(); i-- > 0;) {
            const tk::Offset offset = node.childOffset(i).value_or(tk::Offset{});
            pending.push_back({&node.childAt(i), current.at + offset, depth, transform, outOfTime});
        }
    }
}

// ---- Text

QString plainTextOf(const tk::TextSpan& span)
{
    QString text;
    std::vector<const tk::TextSpan*> pending{&span};
    while (!pending.empty()) {
        const tk::TextSpan* current = pending.back();
        pending.pop_back();
        // A semantics label stands for the whole span, its own text and its children alike: a span
        // with text "$5" and the label "five dollars" adds only the label.
        if (current->semanticsLabel) {
            text += *current->semanticsLabel;
            continue;
        }
        text += current->text;
        // The span's own text comes before its children, and pushing them in reverse keeps them in
        // reading order.
        for (auto child = current->children.rbegin(); child != current->children.rend(); ++child)
            pending.push_back(&*child);
    }
    return text;
}

std::optional<tk::TextStyle> styleOf(const tk::TextSpan& span)
{
    // A style on the top span wins even if it leaves out the colour or size. Otherwise the first
    // span in reading order that has both text and a style decides. Styles are not merged, so a
    // field missing from the chosen one stays missing.
    if (span.style)
        return span.style;
    std::vector<const tk::TextSpan*> pending{&span};
    while (!pending.empty()) {
        const tk::TextSpan* current = pending.back();
        pending.pop_back();
        if (!current->text.isEmpty() && current->style)
            return current->style;
        for (auto child = current->children.rbegin(); child != current->children.rend(); ++child)
            pending.push_back(&*child);
    }
    return std::nullopt;
}

bool isIconFamily(const std::optional<QString>& family)
{
    if (!family)
        return false;
    // These two families are recognised by name; other icon fonts count only once the registry
    // lists them.
    if (*family == u"MaterialIcons" || *family == u"CupertinoIcons")
        return true;
    return IconFontRegistry::instance().families().contains(*family);
}

// Turns an sRGB channel in the range 0 to 1 into linear light, as the WCAG contrast formula needs:
// 0.5 becomes about 0.214. Close to black the curve is replaced by a straight line.
double luminanceOf(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and opaque white gives 1. Alpha is ignored, which
// means a translucent colour has to be blended over its background before it comes here.
double relativeLuminance(const FactColor& color)
{
    return 0.2126 * luminanceOf(color.r) + 0.7152 * luminanceOf(color.g) +
           0.0722 * luminanceOf(color.b);
}

// Each edge may fall short by the tolerance: an outer right edge at 99.995 still covers an inner
// one at 100, while 99.98 does not.
bool covers(const tk::Rect& outer, const tk::Rect& inner)
{
    return outer.left <= inner.left + kCoverTolerance && outer.top <= inner.top + kCoverTolerance &&
           outer.right >= inner.right - kCoverTolerance &&
           outer.bottom >= inner.bottom - kCoverTolerance;
}

// Whether the box, mapped into the tag, covers the text rectangle.
bool coversFromInside(const tk::RenderObject& object, const RenderQuorlInspectorTag& tag,
                      const tk::Rect& textRect)
{
    if (!isLaidOutBox(object))
        return false;
    // The text rectangle is in the tag's coordinates, so the box is mapped to the tag and not to
    // the root.
    const std::optional<tk::Rect> bounds =
        boundsInAncestor(static_cast<const tk::RenderBox&>(object), tag);
    return bounds && covers(*bounds, textRect);
}

// Needs at least one fill, ordered from the topmost to the bottommost. It starts with the last and
// blends each earlier one over the result, so for three fills the order is index 2, then 1, then
// 0.
std::optional<FactColor> composite(const std::vector<FactColor>& fills)
{
    FactColor result = fills.back();
    for (std::size_t i = fills.size() - 1; i-- > 0;)
        result = blendOver(fills[i], result);
    return result;
}

// Looks for the colour behind the text, first in the boxes below the tag and then in its
// ancestors, until an opaque fill closes the stack. The result is none when a picture gets in the
// way or no opaque fill is found, because the translucent fills gathered so far do not determine a
// colour by themselves.
std::optional<FactColor> backgroundOf(const RenderQuorlInspectorTag& tag, const tk::Rect& textRect,
                                      const tk::RenderObject& root)
{
    std::vector<FactColor> fills;
    bool obscured = false;
    walkBelowTag(tag, [&](const tk::RenderObject& object, bool& stop) {
        const bool covering = coversFromInside(object, tag, textRect);
        // A picture or gradient under the whole text leaves no single colour to report. One that
        // covers the text only in part is passed over.
        if (covering && obscures(object)) {
            obscured = true;
            stop = true;
            return false;
        }
        const std::optional<tk::Color> fill = fillOf(object);
        if (fill && fill->alpha() > 0 && covering) {
            fills.push_back(FactColor::from(*fill));
            if (fill->isOpaque()) {
                stop = true;
                return false;
            }
        }
        return true;
    });
    if (obscured)
        return std::nullopt;
    // The walk gathered the outer fills first. Reversed, the innermost is at the front, and the
    // ancestors' fills can be appended at the back in the order composite expects. An opaque fill
    // ended the walk, so if there is one it is now the front entry.
    std::reverse(fills.begin(), fills.end());
    if (!fills.empty() && fills.front().isOpaque())
        return fills.front();

    for (const tk::RenderObject* ancestor = tag.parent(); ancestor; ancestor = ancestor->parent()) {
        // Here the picture's extent is not checked: a picture, filter or scene anywhere on the way
        // up makes the colour unknown, even if it is smaller than the tag.
        if (classOf(*ancestor).image || asScene(*ancestor) || obscures(*ancestor))
            return std::nullopt;
        const std::optional<tk::Color> fill = fillOf(*ancestor);
        if (fill && fill->alpha() > 0 && isLaidOutBox(*ancestor)) {
            const auto& box = static_cast<const tk::RenderBox&>(*ancestor);
            const std::optional<tk::Rect> inAncestor = boundsInAncestor(tag, *ancestor);
            const tk::Rect own = tk::Rect::fromOffsetAndSize({}, box.size());
            // The far corner is moved in by 0.01, so that a tag ending exactly on the ancestor's
            // edge, or just past it through rounding, still counts as inside. For an ancestor 100
            // wide and a tag reaching 100, the tested point is 99.99.
            if (inAncestor && own.contains(inAncestor->topLeft()) &&
                own.contains(inAncestor->bottomRight() - tk::Offset{0.01, 0.01})) {
                fills.push_back(FactColor::from(*fill));
                if (fill->isOpaque())
                    return composite(fills);
            }
        }
        // Tested after the fill, so the root's own colour can still serve as the background, while
        // objects above the root are left out.
        if (ancestor == &root)
            break;
    }
    return std::nullopt;
}

bool isUniformRadius(const tk::BorderRadius& radius, double& value)
{
    const double x = radius.topLeft.x;
    // Written as a negated comparison so that NaN is rejected along with zero and negative radii.
    // On false the caller's value is left untouched.
    if (!(x > 0) || radius.topLeft.y != x || radius.topRight.x != x || radius.bottomRight.x != x ||
        radius.bottomLeft.x != x)
        return false;
    value = x;
    return true;
}

// Takes the border and radius from the first box in pre-order that has a box decoration or a
// rounded rectangle shape, and stops there even if that box has neither to offer. Other shapes and
// decorations are passed over and the search goes on below them. A field without one common value
// stays unset.
void shapeOf(const RenderQuorlInspectorTag& tag, ScreenPaint& paint)
{
    walkBelowTag(tag, [&](const tk::RenderObject& object, bool& stop) {
        const tk::RenderDecoratedBox* decorated = asDecorated(object);
        if (!decorated)
            return true;
        const tk::Decoration* decoration = decorated->decoration().get();
        double radius = 0;
        if (const auto* box = dynamic_cast<const tk::BoxDecoration*>(decoration)) {
            if (const auto* border =
                    dynamic_cast<const tk::BoxBorder*>(box->props().border.get())) {
                // The direction only settles which of left and right a start or end side becomes.
                // The width is used only when all four sides agree, so either direction gives the
                // same answer.
                const tk::BoxBorder::Sides sides = border->resolve(tk::TextDirection::ltr);
                const double top = sides.top.width;
                if (top > 0 && sides.right.width == top && sides.bottom.width == top &&
                    sides.left.width == top)
                    paint.borderWidth = top;
            }
            if (box->props().borderRadius && isUniformRadius(*box->props().borderRadius, radius))
                paint.borderRadius = radius;
            stop = true;
            return false;
        }
        if (const auto* shape = dynamic_cast<const tk::ShapeDecoration*>(decoration)) {
            const auto* rounded =
                dynamic_cast<const tk::RoundedRectangleBorder*>(shape->props().shape.get());
            if (!rounded)
                return true;
            if (rounded->side().width > 0)
                paint.borderWidth = rounded->side().width;
            if (isUniformRadius(rounded->borderRadius(), radius))
                paint.borderRadius = radius;
            stop = true;
            return false;
        }
        return true;
    });
}

} // namespace

// ---- Nodes

QString ScreenNode::name() const
{
    return element ? element->name() : QString();
}

FactColor FactColor::from(tk::Color color)
{
    // Brings the 8-bit channels into the range 0 to 1 that the blending and luminance functions
    // work in; 128 becomes about 0.502.
    return {color.alpha() / 255.0, color.red() / 255.0, color.green() / 255.0,
            color.blue() / 255.0};
}

// The root is only the frame of reference: a tag, opacity or clip on the root itself is not
// counted. A node's index is its position in the returned list, so nodes may only be appended,
// here and in walkComponents.
std::vector<ScreenNode> collectScreenFacts(const tk::RenderObject& root)
{
    struct Pending {
        const tk::RenderObject* object;
        Inherited inherited;
    };
    std::vector<ScreenNode> nodes;
    std::vector<Pending> pending;
    const auto pushChildren = [&](const tk::RenderObject& object, const Inherited& inherited) {
        const std::vector<const tk::RenderObject*> children = childrenOf(object);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back({*child, inherited});
    };
    pushChildren(root, {});
    while (!pending.empty()) {
        const Pending current = pending.back();
        pending.pop_back();
        const tk::RenderObject& object = *current.object;
        Inherited inherited = current.inherited;
        // The object's own effects are added before its node is made, so they apply to the node as
        // well as to everything below. An opacity of 0.5 inside another 0.5 gives 0.25.
        inherited.opacity *= ownOpacity(object);
        inherited.clip = intersectClip(inherited.clip, clipBoundsOf(object, root));
        inherited.offstage = inherited.offstage || isOffstage(object);

        if (const RenderQuorlInspectorTag* tag = asTag(object)) {
            ScreenNode node;
            node.index = static_cast<int>(nodes.size());
            node.depth = inherited.depth;
            node.tag = tag;
            // The tag does not keep its element alive. When the element is gone the node still
            // joins the list, with a null element and an empty name.
            node.element = tag->element().lock();
            node.nonVisual = tag->nonVisual();
            const bool laidOut = isLaidOutBox(*tag);
            if (laidOut)
                node.rect = boundsInAncestor(*tag, root);
            node.opacity = inherited.opacity;
            node.clip = inherited.clip;
            node.offstage = inherited.offstage;
            // Separates a box that has a size but no usable mapping to the root from one that was
            // not laid out; neither of them has a rectangle.
            node.unmapped = laidOut && !node.rect;
            node.kinds = kindsOf(*tag);
            nodes.push_back(std::move(node));
            Inherited inside = inherited;
            // Among render objects only tags add a level, so depth counts enclosing nodes and not
            // the layout boxes between them.
            ++inside.depth;
            pushChildren(object, inside);
            continue;
        }
        if (const SceneTreeSource* scene = asScene(object)) {
            // The components are placed in the box's coordinates, which a scale above the box
            // (a preview fitted to its panel) makes other than the root's.
            const SceneComponentNode* top = scene->resolvedRoot();
            const auto* box = dynamic_cast<const tk::RenderBox*>(&object);
            // A scene that has not resolved its tree, has no size or cannot be mapped adds no
            // components, but its render children are still walked.
            if (top && box && box->hasSize())
                if (const std::optional<tk::Matrix4> toRoot = transformToAncestor(*box, root))
                    walkComponents(*top, *toRoot, inherited, nodes);
        }
        // For a scene box this brings the views hosted by bridge components after the scene's own
        // components. They start from the scene box's depth and not from the depth of the
        // component around the bridge.
        pushChildren(object, inherited);
    }
    return nodes;
}

// Gives the time of the first scene in pre-order and ignores later ones. Unlike walkInsideTag the
// search passes through tags, and the root itself is not asked.
std::optional<double> sceneSecondsBelow(const tk::RenderObject& root)
{
    // Every object of the screen is met here, so the class cache answers instead of a cast.
    std::vector<const tk::RenderObject*> pending = childrenOf(root);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const tk::RenderObject* object = pending.back();
        pending.pop_back();
        if (const SceneTreeSource* scene = asScene(*object))
            return scene->sceneSeconds();
        // The children go on in reverse, so the first is searched next.
        const std::size_t first = pending.size();
        object->visitChildren([&](tk::RenderObject& child) { pending.push_back(&child); });
        std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
    }
    return std::nullopt;
}

// ---- Text facts

std::vector<const tk::RenderParagraph*> resolvedParagraphsOf(const RenderQuorlInspectorTag& tag)
{
    std::vector<const tk::RenderParagraph*> paragraphs;
    walkBelowTag(tag, [&](const tk::RenderObject& object, bool&) {
        if (classOf(object).paragraph) {
            paragraphs.push_back(static_cast<const tk::RenderParagraph*>(&object));
            // Nothing below a paragraph is searched, so paragraphs embedded in its text are not
            // listed on their own.
            return false;
        }
        return true;
    });
    return paragraphs;
}

// Null when the only text lies under nested tags: a column of tagged labels has no paragraph of
// its own.
const tk::RenderParagraph* resolvedParagraphOf(const RenderQuorlInspectorTag& tag)
{
    const std::vector<const tk::RenderParagraph*> paragraphs = resolvedParagraphsOf(tag);
    return paragraphs.empty() ? nullptr : paragraphs.front();
}

// The style, size and line facts describe the first paragraph only; further paragraphs contribute
// nothing but their text. None means there is no paragraph, whereas an empty one still yields
// facts.
std::optional<ScreenText> screenTextOf(const RenderQuorlInspectorTag& tag)
{
    const std::vector<const tk::RenderParagraph*> paragraphs = resolvedParagraphsOf(tag);
    if (paragraphs.empty())
        return std::nullopt;
    const tk::RenderParagraph& first = *paragraphs.front();
    ScreenText facts;
    facts.paragraph = &first;
    facts.text = plainTextOf(first.text());
    if (const std::optional<tk::TextStyle> style = styleOf(first.text())) {
        if (style->color)
            facts.color = FactColor::from(*style->color);
        facts.iconic = isIconFamily(style->fontFamily);
        // The size as shown, after text scaling: with a linear factor of 1.5, a font size of 14 is
        // reported as 21.
        if (style->fontSize)
            facts.fontSize = first.style().textScaler.scale(*style->fontSize);
        facts.fontWeight = style->fontWeight;
    }
    facts.maxLines = first.style().maxLines;
    // Whether lines were cut off is known only after layout, so before that the default stays. The
    // cast is there because paragraph() is called on a non-const object.
    if (isLaidOutBox(first))
        facts.clipped = const_cast<tk::RenderParagraph&>(first).paragraph().didExceedMaxLines();
    for (std::size_t i = 1; i < paragraphs.size(); ++i) {
        const QString text = plainTextOf(paragraphs[i]->text());
        const std::optional<tk::TextStyle> style = styleOf(paragraphs[i]->text());
        // Icon paragraphs are left out, since their characters pick glyphs from an icon font and
        // do not read as words.
        if (!text.isEmpty() && !(style && isIconFamily(style->fontFamily)))
            facts.otherTexts << text;
    }
    return facts;
}

std::optional<QString> resolvedTextOf(const RenderQuorlInspectorTag& tag)
{
    // The first paragraph's text, as screenTextOf gives it, without the style and line facts: the
    // element tree asks this of every node.
    const tk::RenderParagraph* first = resolvedParagraphOf(tag);
    if (!first)
        return std::nullopt;
    QString text = plainTextOf(first->text());
    // An empty paragraph counts as no text here, although screenTextOf would return facts for it.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// ---- Paint facts

ScreenPaint effectivePaintOf(const ScreenNode& node, const tk::RenderObject& root)
{
    return effectivePaintOf(node, root,
                            node.tag ? screenTextOf(*node.tag) : std::optional<ScreenText>());
}

// Callers that already have the text facts pass them in to save a second search. Without them the
// paragraph is still looked up to place the text rectangle, but no contrast is worked out.
ScreenPaint effectivePaintOf(const ScreenNode& node, const tk::RenderObject& root,
                             const std::optional<ScreenText>& text)
{
    // Scene components carry no tag, so they get the default paint, as does a tag that is detached
    // or not laid out.
    if (!node.tag || !isLaidOutBox(*node.tag))
        return {};
    const RenderQuorlInspectorTag& tag = *node.tag;
    // With no laid-out paragraph, the tag's whole box is what a fill has to cover.
    tk::Rect textRect = tk::Rect::fromOffsetAndSize({}, tag.size());
    // The text facts, when given, already found the paragraph.
    const tk::RenderParagraph* paragraph = text ? text->paragraph : resolvedParagraphOf(tag);
    if (paragraph && isLaidOutBox(*paragraph))
        if (const std::optional<tk::Rect> bounds = boundsInAncestor(*paragraph, tag))
            textRect = *bounds;

    ScreenPaint paint;
    paint.background = backgroundOf(tag, textRect, root);
    paint.backgroundUnknown = !paint.background;
    if (paint.background) {
        if (text && text->color && !text->iconic) {
            FactColor colour = *text->color;
            // The opacity above the node fades the text before the comparison. Black text at 0.5
            // over white blends to mid grey and has a contrast of about 4, where the unfaded
            // colour would give 21.
            colour.a *= node.opacity;
            paint.contrast = contrastRatio(blendOver(colour, *paint.background), *paint.background);
        }
    }
    shapeOf(tag, paint);
    return paint;
}

// The WCAG contrast ratio, from 1 for equal luminance up to 21 for black and white (1.05 / 0.05).
// The lighter colour is always the numerator, so the order of the arguments does not matter. Both
// colours are read as opaque.
double contrastRatio(const FactColor& a, const FactColor& b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

FactColor blendOver(const FactColor& top, const FactColor& bottom)
{
    const double alpha = top.a + bottom.a * (1 - top.a);
    // Two fully transparent colours would otherwise lead to a division by zero in the channels.
    if (alpha <= 0)
        return {0, 0, 0, 0};
    const auto channel = [&](double t, double b) {
        return (t * top.a + b * bottom.a * (1 - top.a)) / alpha;
    };
    return {alpha, channel(top.r, bottom.r), channel(top.g, bottom.g), channel(top.b, bottom.b)};
}

} // namespace quorl
