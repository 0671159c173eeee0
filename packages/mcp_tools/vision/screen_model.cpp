/*
 * Reads the screen facts map into a ScreenModel and answers questions derived from it. fromWire
 * takes the screen's own keys, then walks the nodes once in wire order; readNode reads each
 * through a FactsReader, and the first value it rejects ends the whole read with an error. During
 * the walk a hash keyed by node id hands the letters "h", "o" and "T" down, so a parent has to
 * precede its children on the wire for its letters to reach them. indexNodes runs last, over the
 * complete node vector, and nodeById, parentOf and childrenOf rest on the indices it stores.
 */
#include "mcp_tools/vision/screen_model.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "base/value_text.h"

#include <algorithm>

namespace quorl {

namespace {

// The code shared by all failed reads here; only the message tells them apart.
const QString kFactsError = u"screen_facts.type"_qs;

// Numbers beyond any screen are held at this size, so that the checks' sums and areas of
// malformed facts stay within 64 bits.
constexpr std::int64_t kLargestCoordinate = std::int64_t(1) << 30;

// The wire's keys, made once: the thousands of lookups of one screen make no key of their own.
struct WireKeys {
    const Value bg{u"bg"};
    const Value br{u"br"};
    const Value bw{u"bw"};
    const Value cl{u"cl"};
    const Value cr{u"cr"};
    const Value dw{u"dw"};
    const Value dwn{u"dwn"};
    const Value err{u"err"};
    const Value f{u"f"};
    const Value fr{u"fr"};
    const Value h{u"h"};
    const Value i{u"i"};
    const Value ic{u"ic"};
    const Value lp{u"lp"};
    const Value lpn{u"lpn"};
    const Value ml{u"ml"};
    const Value n{u"n"};
    const Value nv{u"nv"};
    const Value op{u"op"};
    const Value p{u"p"};
    const Value pr{u"pr"};
    const Value root{u"root"};
    const Value s{u"s"};
    const Value sh{u"sh"};
    const Value shn{u"shn"};
    const Value t{u"t"};
    const Value t2{u"t2"};
    const Value target{u"target"};
    const Value ts{u"ts"};
    const Value vh{u"vh"};
    const Value w{u"w"};
    const Value x{u"x"};
    const Value y{u"y"};
};

const WireKeys& wireKey()
{
    // A function-local static is built on the first call, and C++ makes that first construction
    // safe when several threads arrive at once.
    static const WireKeys keys;
    return keys;
}

Value fieldOf(const ValueMap& map, const Value& key)
{
    return map.value(key);
}

// The number is the node's place in the wire's list, counted from 0, not its id: the id itself may
// be the value that cannot be read.
QString whereText(std::optional<qsizetype> nodeIndex)
{
    return nodeIndex ? u"node "_qs + QString::number(*nodeIndex) : u"the screen"_qs;
}

// Reads the keys of one wire object, each absent or null key as nothing; a key of the wrong type
// fails the whole read with a message naming the key and where it was met.
class FactsReader {
public:
    // `nodeIndex`: the node whose keys these are; none for the screen's own keys.
    FactsReader(const ValueMap& map, std::optional<qsizetype> nodeIndex)
        : m_map(map)
        , m_nodeIndex(nodeIndex)
    {}

    Result<std::optional<std::int64_t>> integer(const Value& key) const
    {
        const Value value = fieldOf(m_map, key);
        if (value.isNull())
            return std::optional<std::int64_t>();
        return integerOf(value, key);
    }

    // Unlike integer, this keeps the fraction and applies no clamp, so a contrast of 4.5 stays
    // 4.5.
    Result<std::optional<double>> number(const Value& key) const
    {
        const Value value = fieldOf(m_map, key);
        if (value.isNull())
            return std::optional<double>();
        if (!value.isNumber())
            return tl::unexpected(mismatch(key, u"a number"));
        return std::optional<double>(value.toNumber());
    }

    Result<std::optional<QString>> text(const Value& key) const
    {
        const Value value = fieldOf(m_map, key);
        if (value.isNull())
            return std::optional<QString>();
        if (!value.isString())
            return tl::unexpected(mismatch(key, u"a text"));
        return std::optional<QString>(value.toString());
    }

    // The list, or none when the key is absent or null.
    Result<const ValueList*> list(const Value& key) const
    {
        const Value value = fieldOf(m_map, key);
        if (value.isNull())
            return static_cast<const ValueList*>(nullptr);
        if (!value.isList())
            return tl::unexpected(mismatch(key, u"a list"));
        return value_fields::listOf(value);
    }

    // A missing key gives no vector while an empty list gives an empty one, so callers can tell
    // the two apart.
    Result<std::optional<std::vector<std::int64_t>>> integers(const Value& key) const
    {
        TRY_ASSIGN(items, list(key));
        if (!items)
            return std::optional<std::vector<std::int64_t>>();
        std::vector<std::int64_t> out;
        for (const Value& item : *items) {
            TRY_ASSIGN(number, integerOf(item, key));
            // A null item becomes 0 instead of being skipped, because the lists are read by
            // position: [null, 5, 10, 20] has to keep 5 as its second entry.
            out.push_back(number.value_or(0));
        }
        return std::optional<std::vector<std::int64_t>>(std::move(out));
    }

    // Here a missing key and an empty list both give an empty result, and a null item fails the
    // read, unlike in integers.
    Result<QStringList> texts(const Value& key) const
    {
        TRY_ASSIGN(items, list(key));
        QStringList out;
        if (!items)
            return out;
        for (const Value& item : *items) {
            if (!item.isString())
                return tl::unexpected(mismatch(key, u"a list of texts"));
            out << item.toString();
        }
        return out;
    }

    // A number truncated, or nothing for null (inside lists such as "ts").
    Result<std::optional<std::int64_t>> integerOf(const Value& value, const Value& key) const
    {
        if (value.isNull())
            return std::optional<std::int64_t>();
        if (!value.isNumber())
            return tl::unexpected(mismatch(key, u"a number"));
        // A number for which the conversion yields nothing counts as 0. The rest is clamped
        // afterwards: 5000000000 becomes 1073741824, which is 2 to the power of 30.
        const std::int64_t number = value_fields::saturatedInt64(value).value_or(0);
        return std::optional<std::int64_t>(
            std::clamp(number, -kLargestCoordinate, kLargestCoordinate));
    }

    // Builds the error without returning it, so that the helpers outside the class can report
    // their own shapes too. A text under "ml" in the fourth node gives: Screen facts cannot be
    // read: "ml" of node 3 must be a number.
    Error mismatch(const Value& key, QStringView expected) const
    {
        return Error(kFactsError, u"Screen facts cannot be read: \""_qs + key.toString() +
                                      u"\" of "_qs + whereText(m_nodeIndex) + u" must be "_qs +
                                      expected + u"."_qs);
    }

private:
    // A reference, not a copy: the map has to outlive the reader. Both readers in use are locals
    // of the function that looked up the map.
    const ValueMap& m_map;
    std::optional<qsizetype> m_nodeIndex;
};

// The parts of one "ts" list; a part stays empty when the list is too short or holds null in its
// place.
struct TextStyle {
    std::optional<QString> color;
    std::optional<std::int64_t> size;
    std::optional<std::int64_t> weight;
};

// Reads the list by position and accepts short ones: ["#fff", 14] gives a colour and a size but no
// weight. Entries after the third are ignored. The colour is checked by hand since it is the one
// entry that is not a number.
Result<TextStyle> readTextStyle(const FactsReader& reader)
{
    TRY_ASSIGN(items, reader.list(wireKey().ts));
    TextStyle style;
    if (!items)
        return style;
    if (!items->empty()) {
        const Value& color = (*items)[0];
        if (!color.isNull() && !color.isString())
            return tl::unexpected(reader.mismatch(wireKey().ts, u"[colour text, size, weight]"));
        if (color.isString())
            style.color = color.toString();
    }
    if (items->size() >= 2) {
        TRY_ASSIGN(size, reader.integerOf((*items)[1], wireKey().ts));
        style.size = size;
    }
    if (items->size() >= 3) {
        TRY_ASSIGN(weight, reader.integerOf((*items)[2], wireKey().ts));
        style.weight = weight;
    }
    return style;
}

// An absent or empty list leaves the node without a source. A lone path is accepted and leaves the
// offset empty; a third entry is neither checked nor kept.
Result<void> readSource(const FactsReader& reader, ScreenFactNode& node)
{
    TRY_ASSIGN(items, reader.list(wireKey().s));
    if (!items || items->empty())
        return {};
    const Value& path = (*items)[0];
    if (!path.isString())
        return tl::unexpected(reader.mismatch(wireKey().s, u"[path, start, end]"));
    node.sourcePath = path.toString();
    if (items->size() >= 2) {
        const Value& start = (*items)[1];
        // A start that is present has to be an integer, so null fails here, whereas null entries
        // in "ts" are let through.
        if (!start.isInt())
            return tl::unexpected(reader.mismatch(wireKey().s, u"[path, start, end]"));
        node.sourceOffset = start.toInt();
    }
    return {};
}

// Geometry: a motion component's painted bounds replace its layout box.
Result<void> readGeometry(const FactsReader& reader, ScreenFactNode& node)
{
    TRY_ASSIGN(painted, reader.integers(wireKey().pr));
    // Kept even when it does not have four entries, because drawsPicture asks only whether it is
    // there.
    node.painted = painted;
    // Only a list of exactly four is taken as edges, left, top, right and bottom: [10, 20, 110,
    // 60] gives x 10, y 20, width 100 and height 40. The layout keys are then not read at all.
    // With another length they are used instead.
    if (painted && painted->size() == 4) {
        const std::vector<std::int64_t>& box = *painted;
        node.x = box[0];
        node.y = box[1];
        node.width = box[2] - box[0];
        node.height = box[3] - box[1];
        return {};
    }
    TRY_ASSIGN(x, reader.integer(wireKey().x));
    TRY_ASSIGN(y, reader.integer(wireKey().y));
    TRY_ASSIGN(width, reader.integer(wireKey().w));
    TRY_ASSIGN(height, reader.integer(wireKey().h));
    // A missing position falls back to 0, but a missing width or height stays empty, so that
    // isSized can tell an unmeasured node from one of size 0.
    node.x = x.value_or(0);
    node.y = y.value_or(0);
    node.width = width;
    node.height = height;
    return {};
}

// Reads one node, with the links worked out by fromWire: `defaultParent` is the id of the node
// before it, and `inheritedFlags` the letters its parent passes on. The text, style and source
// helpers report errors under the same index.
Result<ScreenFactNode> readNode(const Value& wire, qsizetype index,
                                std::optional<std::int64_t> defaultParent,
                                const QString& inheritedFlags)
{
    const ValueMap* map = value_fields::mapOf(wire);
    if (!map)
        return tl::unexpected(Error(kFactsError, u"Screen facts cannot be read: "_qs +
                                                     whereText(index) + u" is no object."_qs));
    const FactsReader reader(*map, index);
    const Value id = fieldOf(*map, wireKey().i);
    // The id is required, as parent links and inherited letters are both keyed by it; every other
    // key may be absent.
    if (!id.isInt())
        return tl::unexpected(reader.mismatch(wireKey().i, u"an integer"));

    ScreenFactNode node;
    node.id = id.toInt();
    TRY(readGeometry(reader, node));
    TRY_ASSIGN(name, reader.text(wireKey().n));
    node.name = name.value_or(u"?"_qs);
    TRY_ASSIGN(parent, reader.integer(wireKey().p));
    // A node without "p" hangs under the node before it on the wire. After fromWire, therefore,
    // only the first node can be without a parent.
    node.parent = parent ? parent : defaultParent;
    TRY_ASSIGN(flags, reader.text(wireKey().f));
    // The own letters have to come first: fromWire cuts them off again by length to work out what
    // the children inherit.
    node.flags = flags.value_or(QString()) + inheritedFlags;
    TRY_ASSIGN(text, reader.text(wireKey().t));
    node.text = text;
    TRY_ASSIGN(moreTexts, reader.texts(wireKey().t2));
    node.moreTexts = moreTexts;
    // Compared directly and not read through the reader, so no value under this key can fail the
    // read.
    node.isIcon = fieldOf(*map, wireKey().ic) == Value(true);
    TRY_ASSIGN(style, readTextStyle(reader));
    node.textColor = style.color;
    node.fontSize = style.size;
    node.fontWeight = style.weight;
    TRY_ASSIGN(maxLines, reader.integer(wireKey().ml));
    node.maxLines = maxLines;
    TRY_ASSIGN(background, reader.text(wireKey().bg));
    node.background = background;
    TRY_ASSIGN(contrast, reader.number(wireKey().cr));
    node.contrast = contrast;
    TRY_ASSIGN(opacity, reader.integer(wireKey().op));
    node.opacity = opacity;
    TRY(readSource(reader, node));
    TRY_ASSIGN(clip, reader.integers(wireKey().cl));
    node.clip = clip;
    TRY_ASSIGN(borderWidth, reader.number(wireKey().bw));
    node.borderWidth = borderWidth;
    TRY_ASSIGN(radius, reader.number(wireKey().br));
    node.radius = radius;
    TRY_ASSIGN(frame, reader.integer(wireKey().fr));
    node.frame = frame;
    return node;
}

// The inherited letters extended by the node's own "h", "o" and "T".
QString inheritableFlags(const QString& inherited, const QString& own)
{
    QString out = inherited;
    for (const QChar letter : own) {
        if ((letter == u'h' || letter == u'o' || letter == u'T') && !out.contains(letter))
            out += letter;
    }
    return out;
}

Result<void> readTopLevel(const FactsReader& reader, ScreenModel& model)
{
    TRY_ASSIGN(root, reader.integers(wireKey().root));
    // Width is the first entry and height the last: [390, 844] gives 390 by 844, and a single
    // [800] gives 800 for both. Without entries both stay 0.
    if (root && !root->empty()) {
        model.rootWidth = root->front();
        model.rootHeight = root->back();
    }
    TRY_ASSIGN(target, reader.text(wireKey().target));
    model.target = target;
    TRY_ASSIGN(viewportHeight, reader.integer(wireKey().vh));
    model.viewportHeight = viewportHeight;
    TRY_ASSIGN(documentWidth, reader.integer(wireKey().dw));
    model.documentWidth = documentWidth;
    TRY_ASSIGN(widestNode, reader.integer(wireKey().dwn));
    model.widestNode = widestNode;
    TRY_ASSIGN(layoutLoop, reader.integer(wireKey().lp));
    model.layoutLoop = layoutLoop;
    TRY_ASSIGN(layoutLoopNode, reader.integer(wireKey().lpn));
    model.layoutLoopNode = layoutLoopNode;
    TRY_ASSIGN(hydratedVars, reader.integer(wireKey().nv));
    model.hydratedVars = hydratedVars;
    TRY_ASSIGN(shakeCount, reader.integer(wireKey().sh));
    model.shakeCount = shakeCount;
    TRY_ASSIGN(shakeNode, reader.integer(wireKey().shn));
    model.shakeNode = shakeNode;
    TRY_ASSIGN(errors, reader.list(wireKey().err));
    if (errors) {
        // An error that is not a text is written out as one instead of failing the read, so that
        // an oddly shaped script error still reaches the model.
        for (const Value& error : *errors)
            model.scriptErrors << (error.isString() ? error.toString() : valueToText(error));
    }
    return {};
}

} // namespace

// The mere presence of painted bounds or a frame is enough; their values are not looked at.
bool ScreenFactNode::drawsPicture() const
{
    return hasFlag(u'g') || painted.has_value() || frame.has_value();
}

// A text of spaces alone counts as content here, since only emptiness is tested; trimmedText
// serves callers that want to disregard white space.
bool ScreenFactNode::showsContent() const
{
    return (text && !text->isEmpty()) || isIcon || drawsPicture();
}

std::optional<QString> ScreenFactNode::trimmedText() const
{
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

Result<ScreenModel> ScreenModel::fromWire(const Value& facts)
{
    const ValueMap* map = value_fields::mapOf(facts);
    if (!map)
        return tl::unexpected(
            Error(kFactsError, u"Screen facts cannot be read: they are no object."_qs));
    ScreenModel model;
    const FactsReader reader(*map, std::nullopt);
    TRY(readTopLevel(reader, model));
    TRY_ASSIGN(wireNodes, reader.list(wireKey().n));
    if (wireNodes) {
        // Maps the id of each node already read to the letters its children take over.
        QHash<std::int64_t, QString> inheritable;
        std::optional<std::int64_t> previousId;
        for (qsizetype i = 0; i < qsizetype(wireNodes->size()); ++i) {
            const Value& wire = (*wireNodes)[std::size_t(i)];
            // The parent is worked out here ahead of readNode, which needs the inherited letters
            // as an argument. Both follow the same rule, "p" or else the previous node, and have
            // to be changed together. A "p" of the wrong type is passed over here and reported by
            // readNode.
            std::optional<std::int64_t> parentId = previousId;
            if (const ValueMap* nodeMap = value_fields::mapOf(wire)) {
                const Value explicitParent = fieldOf(*nodeMap, wireKey().p);
                if (explicitParent.isNumber())
                    parentId = value_fields::saturatedInt64(explicitParent);
            }
            // A parent not read yet has no entry, so its child inherits nothing.
            const QString inherited = parentId ? inheritable.value(*parentId) : QString();
            TRY_ASSIGN(node, readNode(wire, i, previousId, inherited));
            // Own "ST" and inherited "h" make the flags "STh": 3 letters less 1 leaves 2, and
            // left(2) gives back "ST". The children then inherit "hT".
            const qsizetype ownLength = node.flags.size() - inherited.size();
            inheritable.insert(node.id, inheritableFlags(inherited, node.flags.left(ownLength)));
            previousId = node.id;
            model.nodes.push_back(std::move(node));
        }
    }
    // Has to wait until the last node is in, as it passes over the vector once and is not
    // repeated.
    model.indexNodes();
    return model;
}

// Stores positions in the vector, not pointers, so a copied or moved model keeps valid indices.
// For a repeated id the later node replaces the earlier one in m_byId. Nodes added or reordered
// afterwards are not picked up.
void ScreenModel::indexNodes()
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        m_byId.insert(nodes[i].id, i);
        if (nodes[i].parent)
            m_childrenOf[*nodes[i].parent].push_back(i);
    }
}

// The pointer leads into `nodes` and holds only while that vector is neither changed nor
// destroyed; the same goes for parentOf, childrenOf and roots.
const ScreenFactNode* ScreenModel::nodeById(std::int64_t id) const
{
    const auto found = m_byId.constFind(id);
    return found == m_byId.constEnd() ? nullptr : &nodes[*found];
}

const ScreenFactNode* ScreenModel::parentOf(const ScreenFactNode& node) const
{
    // Null also when the parent id names no node, so a null parent does not prove that roots lists
    // the node.
    return node.parent ? nodeById(*node.parent) : nullptr;
}

// A node that names itself as its parent appears among its own children, so a caller that descends
// needs a bound of its own.
std::vector<const ScreenFactNode*> ScreenModel::childrenOf(const ScreenFactNode& node) const
{
    std::vector<const ScreenFactNode*> out;
    const auto found = m_childrenOf.constFind(node.id);
    if (found == m_childrenOf.constEnd())
        return out;
    out.reserve(found->size());
    for (const std::size_t index : *found)
        out.push_back(&nodes[index]);
    return out;
}

std::vector<const ScreenFactNode*> ScreenModel::roots() const
{
    std::vector<const ScreenFactNode*> out;
    for (const ScreenFactNode& node : nodes) {
        if (!node.parent)
            out.push_back(&node);
    }
    return out;
}

bool ScreenModel::isTouch() const
{
    return target == u"ios" || target == u"android";
}

// The hidden and offstage letters play no part: a hidden node with a text still has ink.
bool ScreenModel::hasInk(const ScreenFactNode& node) const
{
    if (node.nonVisual())
        return false;
    return node.showsContent() || introducesFill(node);
}

bool ScreenModel::introducesFill(const ScreenFactNode& node) const
{
    if (!node.background)
        return false;
    const ScreenFactNode* parent = parentOf(node);
    // Only the direct parent is compared, and by the colour's text. A white card in a box without
    // background counts as a new fill even on a white page, and so do two spellings of one colour.
    return !parent || parent->background != node.background;
}

// "T" already spreads to descendants while reading, so the walk matters for ancestors known only
// by the name "Transform", which adds no letter. It looks at 1000 nodes at most, the node itself
// included, and a cycle without a match ends as false.
bool ScreenModel::movedByTransform(const ScreenFactNode& node) const
{
    const ScreenFactNode* at = &node;
    for (int step = 0; at && step < kMaxAncestorSteps; ++step) {
        if (at->name == u"Transform" || at->hasFlag(u'T'))
            return true;
        at = parentOf(*at);
    }
    return false;
}

QString cutWithEllipsis(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // The mark comes on top of the limit: "screens" cut to 5 becomes "scree…", six units long.
    return text.left(limit) + u"…"_qs;
}

} // namespace quorl
