/*
 * Turns the node list of one frame into the compact map that goes over the wire. encodeScreenFacts
 * runs through the nodes in order, works out each one's parent from the depths and hands both to
 * encodeNode, which asks for text and paint facts on the spot. Coordinates go through
 * roundHalfAway, and the same rounding decides which of them can be left out. The nodes point at
 * live render objects, so encoding has to finish before the tree changes.
 */
#include "render/inspector/screen_facts_encoding.h"

#include "render/inspector/render_mapping.h"
#include "render/inspector_tag.h"

#include "base/value_map.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"

#include "toolkit/rendering/render_box.h"

#include <cmath>

namespace quorl {

namespace {

Value integer(double value)
{
    return Value(roundHalfAway(value));
}

Value rectangle(const tk::Rect& rect)
{
    return Value::list(
        {integer(rect.left), integer(rect.top), integer(rect.right), integer(rect.bottom)});
}

// Compares what would be written, not the raw doubles: left edges 10.2 and 10.4 both go out as 10
// and count as equal, 10.4 and 10.6 do not.
bool sameRounded(const tk::Rect& a, const tk::Rect& b)
{
    return roundHalfAway(a.left) == roundHalfAway(b.left) &&
           roundHalfAway(a.top) == roundHalfAway(b.top) &&
           roundHalfAway(a.right) == roundHalfAway(b.right) &&
           roundHalfAway(a.bottom) == roundHalfAway(b.bottom);
}

QString cut(const QString& text)
{
    if (text.size() <= kScreenFactsTextLimit)
        return text;
    return text.left(kScreenFactsTextLimit) + u'\u2026';
}

// Some "on..." parameter holds a value: the element reacts to input.
bool isInteractive(const QuorlElement& element)
{
    for (const auto& [key, value] : element.params()) {
        if (!key.isString() || value.isNull())
            continue;
        const QString name = key.toString();
        // The third character must be upper case, so `onTap` counts while `only` and a bare `on`
        // do not; the size test also keeps at(2) inside the string.
        if (name.size() > 2 && name.startsWith(u"on") && name.at(2).isUpper())
            return true;
    }
    return false;
}

// No value of the element is an expression or a reactive variable.
bool isLiteral(const QuorlElement& element)
{
    if (!element.expressionContexts().empty())
        return false;
    for (const auto& [key, value] : element.params())
        if (isQuorlVariable(value))
            return false;
    for (const Value& value : element.positionalParams())
        if (isQuorlVariable(value))
            return false;
    return true;
}

Value encodeNode(const ScreenNode& node, std::optional<int> parent, const tk::RenderObject& root)
{
    // Every key below goes in once at most, so none is looked for first.
    MapRef out = ValueMap::withRoom(16);
    // Letters gather here until the end because text and paint facts add some too. Layout kinds
    // are upper case and the flags set here are not, so `C` (clip) and `c` (clipped text) stay
    // apart.
    QString flags;
    out->insertNew(u"i"_qs, node.index);
    if (node.element && node.element->hasName())
        out->insertNew(u"n"_qs, node.name());
    // The parent is left out when it is the node just before: node 5 under node 4 has no "p", node
    // 6 under node 4 gets "p": 4. A later top node needs its -1, or it would look like a child of
    // its predecessor.
    if (parent ? *parent != node.index - 1 : (node.depth == 0 && node.index > 0))
        out->insertNew(u"p"_qs, parent.value_or(-1));

    if (!node.rect) {
        flags += u'z';
    } else {
        const tk::Rect& rect = *node.rect;
        // A missing "x" or "y" stands for 0 after rounding; width and height are written whenever
        // there is a rectangle.
        if (roundHalfAway(rect.left) != 0)
            out->insertNew(u"x"_qs, integer(rect.left));
        if (roundHalfAway(rect.top) != 0)
            out->insertNew(u"y"_qs, integer(rect.top));
        out->insertNew(u"w"_qs, integer(rect.width()));
        out->insertNew(u"h"_qs, integer(rect.height()));
        // The comparisons are negated so that a NaN size is flagged as well; 0.5 is the smallest
        // size that still rounds to 1.
        if (!(rect.width() >= 0.5) || !(rect.height() >= 0.5))
            flags += u'z';
    }
    if (node.clip)
        out->insertNew(u"cl"_qs, rectangle(*node.clip));
    if (node.paintedBounds) {
        flags += u'g';
        // The flag `g` without "pr" means that the painted bounds agree with the node's rectangle
        // after rounding.
        if (!node.rect || !sameRounded(*node.rect, *node.paintedBounds))
            out->insertNew(u"pr"_qs, rectangle(*node.paintedBounds));
    }
    if (node.shownFrame)
        out->insertNew(u"fr"_qs, *node.shownFrame);

    if (node.nonVisual)
        flags += u'v';
    if (node.offstage)
        flags += u'o';
    if (node.outOfTime)
        flags += u'w';
    if (node.unmapped)
        flags += u'x';
    flags += node.kinds;
    if (node.element && isInteractive(*node.element))
        flags += u'a';
    if (node.element && isLiteral(*node.element))
        flags += u'l';

    // A percentage, tested before rounding: 0.35 gives 35, and 0.998 is written too, as 100.
    if (node.opacity < 1)
        out->insertNew(u"op"_qs, integer(node.opacity * 100));
    if (node.opacity <= 0)
        flags += u'h';

    // Read once and passed on to effectivePaintOf below, so the text facts are not gathered twice;
    // component nodes have no tag and so no text.
    const std::optional<ScreenText> text =
        node.tag ? screenTextOf(*node.tag) : std::optional<ScreenText>();
    {
        if (text) {
            if (text->iconic) {
                out->insertNew(u"ic"_qs, true);
            } else {
                out->insertNew(u"t"_qs, cut(text->text));
                if (!text->otherTexts.isEmpty()) {
                    ValueList others;
                    for (const QString& other : text->otherTexts)
                        others.push_back(cut(other));
                    out->insertNew(u"t2"_qs, Value::list(std::move(others)));
                }
                // Three fixed places for colour, size and weight; an unknown one stays as null so
                // that the others keep their position.
                out->insertNew(
                    u"ts"_qs,
                    Value::list({text->color ? Value(screenFactsHex(*text->color)) : Value(),
                                 text->fontSize ? integer(*text->fontSize) : Value(),
                                 text->fontWeight ? Value(*text->fontWeight) : Value()}));
            }
            if (text->maxLines)
                out->insertNew(u"ml"_qs, *text->maxLines);
            if (text->clipped)
                flags += u'c';
        }
    }

    const ScreenPaint paint = effectivePaintOf(node, root, text);
    if (paint.background)
        out->insertNew(u"bg"_qs, screenFactsHex(*paint.background));
    if (paint.backgroundUnknown)
        flags += u'?';
    if (paint.borderWidth)
        out->insertNew(u"bw"_qs, oneDecimal(*paint.borderWidth));
    if (paint.borderRadius)
        out->insertNew(u"br"_qs, oneDecimal(*paint.borderRadius));
    // The limit is tested on the unrounded ratio, so 4.46 is written and shows as 4.5.
    if (paint.contrast && *paint.contrast < kScreenFactsContrastLimit)
        out->insertNew(u"cr"_qs, oneDecimal(*paint.contrast));

    if (node.element && !node.element->sourcePath().isEmpty() &&
        node.element->sourceOffset() >= 0) {
        const std::int64_t end = node.element->headerEndOffset();
        out->insertNew(u"s"_qs,
                       Value::list({node.element->sourcePath(), node.element->sourceOffset(),
                                    end >= node.element->sourceOffset() ? Value(end) : Value()}));
    }
    if (!flags.isEmpty())
        out->insertNew(u"f"_qs, flags);
    return Value(out);
}

} // namespace

std::int64_t roundHalfAway(double value)
{
    // Casting NaN or infinity to an integer is undefined, so these become 0.
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::int64_t>(std::round(value));
}

double oneDecimal(double value)
{
    return QString::number(value, 'f', 1).toDouble();
}

QString screenFactsHex(const FactColor& color)
{
    // Written digit by digit: every node's colours pass here.
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    QString hex;
    hex.reserve(9);
    hex += u'#';
    // Clamping keeps both digit lookups inside the table: 0.5 scales to 127.5, rounds to 128 and
    // is written as 80, while 1.2 ends at FF.
    const auto component = [&](double value) {
        const int scaled =
            static_cast<int>(std::clamp<std::int64_t>(roundHalfAway(value * 255), 0, 255));
        hex += QChar(kDigits[scaled >> 4]);
        hex += QChar(kDigits[scaled & 15]);
    };
    if (!color.isOpaque())
        component(color.a);
    component(color.r);
    component(color.g);
    component(color.b);
    return hex;
}

Value encodeScreenFacts(const std::vector<ScreenNode>& nodes, const tk::RenderObject& root)
{
    ValueList encoded;
    encoded.reserve(nodes.size());
    // The nearest earlier node of smaller depth, kept as a stack of open ancestors.
    std::vector<const ScreenNode*> open;
    for (const ScreenNode& node : nodes) {
        // Relies on pre-order: with depths 0, 1, 2, 1 the fourth node closes the third and the
        // second and finds node 0 as its parent. The stack holds pointers into `nodes`, which must
        // not change meanwhile.
        while (!open.empty() && open.back()->depth >= node.depth)
            open.pop_back();
        const std::optional<int> parent =
            open.empty() ? std::nullopt : std::optional<int>(open.back()->index);
        encoded.push_back(encodeNode(node, parent, root));
        open.push_back(&node);
    }
    MapRef document = std::make_shared<ValueMap>();
    document->insert(u"v"_qs, kScreenFactsVersion);
    // A root that is not a box, or has no size yet, is written as [0, 0], so the key is present in
    // either case.
    const auto* box = dynamic_cast<const tk::RenderBox*>(&root);
    if (box && box->hasSize())
        document->insert(u"root"_qs,
                         Value::list({integer(box->size().width), integer(box->size().height)}));
    else
        document->insert(u"root"_qs, Value::list({0, 0}));
    if (const std::optional<double> seconds = sceneSecondsBelow(root))
        document->insert(u"at"_qs, *seconds);
    document->insert(u"n"_qs, Value::list(std::move(encoded)));
    return Value(document);
}

} // namespace quorl
