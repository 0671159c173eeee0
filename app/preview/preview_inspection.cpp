/*
 * Lets the host inspect and select what the guest has drawn. Points and node ids are resolved
 * against orderedNodes(), a list of the screen's nodes collected at most once per frame, and lead
 * to an element that GuestInspector keeps as hovered or selected. Each such change also updates a
 * badge, and a changed badge asks for a rebuild. The selection's tag path is remembered as well,
 * so that reanchorSelection() can find its counterpart among other elements. Commands from the
 * host enter through addCommands(), and answers leave through sendToHost().
 */
#include "preview/preview_inspection.h"

#include "preview/guest_bridge.h"
#include "preview/preview_records_command.h"

#include "render/inspector/guest_inspector.h"
#include "render/inspector/picking.h"
#include "render/inspector/render_mapping.h"
#include "render/inspector/screen_facts_encoding.h"
#include "render/inspector/source_locations.h"
#include "render/inspector/state_inspection.h"

#include "base/json.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/markup/element.h"

#include "toolkit/rendering/render_box.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include <cmath>

namespace quorl {

namespace {

constexpr QStringView kNotRendered = u"preview not rendered yet";
// A selection's text is cut to this many UTF-16 code units.
constexpr int kSelectionTextLimit = 80;

// Scales, rounds and scales back: 12.34 becomes 123.4, then 123, then 12.3.
double oneDecimalRounded(double value)
{
    return static_cast<double>(roundHalfAway(value * 10)) / 10;
}

// Follows the parents to the outermost render object; an object without a parent is its own top.
const tk::RenderObject& topOf(const tk::RenderObject& object)
{
    const tk::RenderObject* top = &object;
    while (top->parent())
        top = top->parent();
    return *top;
}

} // namespace

PreviewInspection::PreviewInspection(Hooks hooks)
    : m_hooks(std::move(hooks))
    , m_inspector(std::make_shared<GuestInspector>())
{}

PreviewInspection::~PreviewInspection()
{
    *m_alive = false;
}

// ---- Badges

double PreviewInspection::badgeScale() const
{
    // The content's width as a share of the window's: content 400 wide in a window 800 wide gives
    // 0.5. While either has no size yet the scale is 1.
    tk::RenderBox* root = m_hooks.contentRoot ? m_hooks.contentRoot() : nullptr;
    if (!root || !root->hasSize())
        return 1;
    const auto* window = dynamic_cast<const tk::RenderBox*>(&topOf(*root));
    // Written as a negated comparison so that a NaN width is refused along with zero, before the
    // division.
    if (!window || !window->hasSize() || !(window->size().width > 0))
        return 1;
    return root->size().width / window->size().width;
}

// An equal badge must not cause a rebuild: the badge is recomputed after frames while something is
// selected, and rebuilding each time would ask for frame after frame.
void PreviewInspection::setBadge(std::optional<PreviewBadge>& holder,
                                 std::optional<PreviewBadge> badge)
{
    if (holder == badge)
        return;
    holder = std::move(badge);
    if (m_hooks.rebuild)
        m_hooks.rebuild();
}

// A null element, or a selection made without its mark, leaves the badge empty and so removes the
// one shown. For a selection, the inspector must already hold the element: both the mark and the
// follow-up after the next frame are read from it.
void PreviewInspection::updateBadge(const std::shared_ptr<QuorlElement>& element, bool selection)
{
    std::optional<PreviewBadge>& holder = selection ? m_selectionBadge : m_hoverBadge;
    std::optional<PreviewBadge> badge;
    if (element && (!selection || m_inspector->selectionMarked()))
        badge = badgeOf(*element, selection, *m_inspector, orderedNodes(),
                        m_hooks.contentRoot ? m_hooks.contentRoot() : nullptr);
    setBadge(holder, std::move(badge));
    if (element && element == m_inspector->selected())
        scheduleBadgeSync();
}

void PreviewInspection::scheduleBadgeSync()
{
    // Keeps the selection badge on its element after layout changes: recomputed after each
    // frame while something is selected, with at most one callback pending and no frame asked.
    if (m_badgeSyncScheduled)
        return;
    m_badgeSyncScheduled = true;
    // The scheduler may run the callback after this object is gone. The destructor sets the flag
    // to false and releases it, and the callback checks both before it touches a member.
    std::weak_ptr<bool> alive = m_alive;
    tk::Binding::current().scheduler().addPostFrameCallback([this, alive](Duration) {
        const std::shared_ptr<bool> living = alive.lock();
        if (!living || !*living)
            return;
        // Cleared before updateBadge(), which schedules the next callback itself. Were the flag
        // still set, that call would return early and the badge would stop following its element.
        m_badgeSyncScheduled = false;
        // With nothing selected, or an unmarked selection, no new callback is scheduled here and
        // the chain ends; the next updateBadge() on the selected element starts it again.
        if (const std::shared_ptr<QuorlElement> selected = m_inspector->selected();
            selected && m_inspector->selectionMarked())
            updateBadge(selected, true);
    });
}

// ---- Ordered nodes

const std::vector<ScreenNode>& PreviewInspection::orderedNodes()
{
    // The list is rebuilt only when the frame number has changed. Within one frame callers get the
    // same vector, so a reference they hold stays good across further calls; it must not be kept
    // into a later frame, when the vector is cleared and refilled.
    const std::int64_t frame = tk::Binding::current().scheduler().frameNumber();
    if (m_nodesFrame == frame)
        return m_nodes;
    m_nodes.clear();
    tk::RenderBox* root = m_hooks.contentRoot ? m_hooks.contentRoot() : nullptr;
    if (root)
        m_nodes = collectScreenFacts(*root);
    // Stored even when there is no content root, so the empty list also stands for the rest of
    // this frame.
    m_nodesFrame = frame;
    return m_nodes;
}

// Null for an id that has no node in the current frame, for instance one the host kept from an
// earlier screen, and also for a node without an element.
std::shared_ptr<QuorlElement> PreviewInspection::elementForId(const QString& id)
{
    const std::vector<ScreenNode>& nodes = orderedNodes();
    const std::optional<int> position = nodePositionOf(nodes, id);
    return position ? nodes[*position].element : nullptr;
}

// ---- Picking

std::optional<tk::Offset> PreviewInspection::toContent(tk::Offset globalPoint)
{
    tk::RenderBox* root = m_hooks.contentRoot ? m_hooks.contentRoot() : nullptr;
    if (!root || !std::isfinite(globalPoint.dx) || !std::isfinite(globalPoint.dy))
        return std::nullopt;
    // Goes through the inverse of the content's transform to the top. If the content is drawn at
    // half size with its corner at (100, 0), the global point (150, 20) becomes (100, 40) in the
    // content. A transform that cannot be inverted, such as a scale of zero, gives no point.
    const std::optional<tk::Matrix4> toTop = transformToAncestor(*root, topOf(*root));
    if (!toTop)
        return std::nullopt;
    const std::optional<tk::Matrix4> fromTop = toTop->inverted();
    if (!fromTop)
        return std::nullopt;
    return fromTop->transformPoint(globalPoint);
}

// Takes a point in the content's coordinates, not a global one. Before the first layout nothing is
// hit.
std::vector<int> PreviewInspection::pickListAt(tk::Offset point)
{
    tk::RenderBox* root = m_hooks.contentRoot ? m_hooks.contentRoot() : nullptr;
    if (!root || !root->hasSize())
        return {};
    return pickAt(orderedNodes(), *root, point);
}

void PreviewInspection::pickHover(tk::Offset globalPoint)
{
    const std::optional<tk::Offset> point = toContent(globalPoint);
    if (!point)
        return;
    const std::vector<int> picked = pickListAt(*point);
    // A point that hits nothing leaves the previous hover as it was, so commitHovered() still has
    // something to commit.
    if (picked.empty())
        return;
    const QString id = nodeIdOf(picked.front());
    // The id and the point are remembered together, in content coordinates, for a later
    // commitHovered().
    m_hoveredId = id;
    m_hoverPoint = *point;
    const std::shared_ptr<QuorlElement> element = elementForId(id);
    if (!element)
        return;
    m_inspector->hover(element);
    // The selected element shows its selection badge only; a hover badge on the same element would
    // double it.
    if (element == m_inspector->selected())
        setBadge(m_hoverBadge, std::nullopt);
    else
        updateBadge(element, false);
}

void PreviewInspection::pickCommit(tk::Offset globalPoint)
{
    if (const std::optional<tk::Offset> point = toContent(globalPoint))
        commitAt(*point);
}

// Several elements can lie under one point. The index in the pick list comes from drillIndex(),
// which is told the previous index and whether this is a repeat at the same point with a selection
// still present, so that repeated commits can move through the list.
void PreviewInspection::commitAt(tk::Offset point)
{
    const std::vector<int> ids = pickListAt(point);
    if (ids.empty())
        return;
    // Compared before the last point is overwritten below; afterwards each point would equal
    // itself.
    const bool same = m_inspector->selected() && samePickPoint(m_lastPickPoint, point);
    const int index = drillIndex(static_cast<int>(ids.size()), m_lastDrillIndex, same);
    m_lastDrillIndex = index;
    m_lastPickPoint = point;
    commitId(nodeIdOf(ids[index]));
}

// Makes the element the selection and reports it to the host. An id without an element changes
// nothing and sends nothing.
void PreviewInspection::commitId(const QString& id)
{
    const std::shared_ptr<QuorlElement> element = elementForId(id);
    if (!element)
        return;
    const std::vector<ScreenNode>& nodes = orderedNodes();
    // Recorded while the element is in the current list, since the path is worked out from its
    // place there.
    m_selectionPath = tagPathTo(orderedElementsOf(nodes), *element);
    // Must come before updateBadge(), which asks the inspector whether this element is the
    // selected one.
    m_inspector->select(element);
    updateBadge(element, true);
    if (!m_inspector->hovered() || m_inspector->hovered() == element)
        setBadge(m_hoverBadge, std::nullopt);

    // One cache serves both the location and the chain.
    SourceLinesCache sources(m_hooks.readSource);
    MapRef fields = guestEventFields({{u"id"_qs, id}});
    if (const std::optional<Value> source = resolveSourceLocation(*element, true, sources))
        fields->insert(u"source"_qs, *source);
    // A frame of the chain may belong to an element that has no node on the screen; it then gets
    // no id.
    const auto idOf = [&nodes](const QuorlElement& of) -> std::optional<QString> {
        for (const ScreenNode& node : nodes)
            if (node.element.get() == &of)
                return nodeIdOf(node.index);
        return std::nullopt;
    };
    fields->insert(u"chain"_qs, selectionChainFrames(*element, idOf, sources));
    sendToHost(u"selected"_qs, fields);
}

void PreviewInspection::commitHovered()
{
    // The point is preferred to the id because only commitAt() can drill through what lies under
    // it.
    if (m_hoverPoint)
        commitAt(*m_hoverPoint);
    else if (m_hoveredId)
        commitId(*m_hoveredId);
}

// The rebuild happens only on a real change, but switching off clears the hover state each time,
// even when the mode was already off. The selection is left alone.
void PreviewInspection::setSelectMode(bool enabled)
{
    if (enabled != m_selectMode) {
        m_selectMode = enabled;
        if (m_hooks.rebuild)
            m_hooks.rebuild();
    }
    if (!enabled) {
        m_hoveredId.reset();
        m_hoverPoint.reset();
        m_inspector->hover(nullptr);
        setBadge(m_hoverBadge, std::nullopt);
    }
}

// ---- Re-anchoring

void PreviewInspection::reanchorSelection()
{
    // Without a remembered path there is nothing to search for. The path is combined with the
    // previous element's name, source file and offset, as far as it has them, to choose the
    // counterpart in the current list.
    if (!m_selectionPath)
        return;
    const std::vector<OrderedElement> ordered = orderedElementsOf(orderedNodes());
    // An empty list may only mean that nothing is rendered at the moment, so the selection and its
    // path are kept for a later call.
    if (ordered.empty())
        return;
    const std::shared_ptr<QuorlElement> previous = m_inspector->selected();
    std::optional<QString> name;
    std::optional<QString> sourcePath;
    std::optional<std::int64_t> start;
    if (previous) {
        if (previous->hasName())
            name = previous->name();
        if (!previous->sourcePath().isEmpty())
            sourcePath = previous->sourcePath();
        if (previous->sourceOffset() != QuorlElement::kNoOffset)
            start = previous->sourceOffset();
    }
    const std::shared_ptr<QuorlElement> target =
        reanchorTarget(ordered, *m_selectionPath, name, sourcePath, start);
    // Passes the current mark on, so a selection that the host draws itself does not gain an
    // outline here.
    m_inspector->select(target, m_inspector->selectionMarked());
    // No counterpart: the selection is now empty, but the path stays, so a later call can still
    // find the element if it returns.
    if (!target) {
        setBadge(m_selectionBadge, std::nullopt);
        return;
    }
    updateBadge(target, true);
    // The place may have shifted, so the path is taken afresh; the next search then starts from
    // where the element is now.
    m_selectionPath = tagPathTo(ordered, *target);
}

// ---- Commands

Value PreviewInspection::highlightReply(const Value& id, bool marked)
{
    // Only strings are looked up as ids. Other values still appear in the error text: a missing id
    // gives "element not found: null".
    const QString idText = id.isNull() ? u"null"_qs : valueToText(id);
    const std::shared_ptr<QuorlElement> element =
        id.isString() ? elementForId(id.toString()) : nullptr;
    if (!element)
        return Value(
            guestEventFields({{u"error"_qs, QString(u"element not found: "_qs + idText)}}));
    m_inspector->select(element, marked);
    updateBadge(element, true);
    MapRef fields = guestEventFields({{u"ok"_qs, true}, {u"name"_qs, element->name()}});
    tk::RenderBox* root = m_hooks.contentRoot ? m_hooks.contentRoot() : nullptr;
    // The bounds are optional: without a content root, or when the inspector has none for the
    // element, the reply is still "ok" but lacks the four numbers.
    if (root)
        if (const std::optional<tk::Rect> bounds = m_inspector->boundsOf(*element, *root)) {
            fields->insert(u"left"_qs, oneDecimalRounded(bounds->left));
            fields->insert(u"top"_qs, oneDecimalRounded(bounds->top));
            fields->insert(u"width"_qs, oneDecimalRounded(bounds->width()));
            fields->insert(u"height"_qs, oneDecimalRounded(bounds->height()));
        }
    return Value(fields);
}

Value PreviewInspection::collectSelection()
{
    // With nothing selected the result is a null value, not an empty map.
    const std::shared_ptr<QuorlElement> element = m_inspector->selected();
    if (!element)
        return {};
    const std::vector<ScreenNode>& nodes = orderedNodes();
    QStringList ancestry;
    // Walks from the element up to the root and prepends, so the list runs from the outermost to
    // the element itself: a Text in a Column gives Column, Text. Unnamed elements and the root are
    // left out.
    for (const QuorlElement* node = element.get(); node; node = node->parent())
        if (node->hasName() && node->kind() != QuorlElementKind::Root)
            ancestry.prepend(node->name());
    MapRef selection = std::make_shared<ValueMap>();
    QString text;
    for (const ScreenNode& node : nodes) {
        // The first node of the element supplies the id and the text; later nodes of the same
        // element are not looked at. If it has no node, both keys are absent.
        if (node.element != element)
            continue;
        selection->insert(u"id"_qs, nodeIdOf(node.index));
        if (node.tag)
            text = resolvedTextOf(*node.tag).value_or(QString()).simplified();
        break;
    }
    selection->insert(u"name"_qs, element->name());
    // Whitespace was collapsed before this cut, so line breaks and indents do not use up the
    // limit.
    if (!text.isEmpty())
        selection->insert(u"text"_qs, text.left(kSelectionTextLimit));
    SourceLinesCache sources(m_hooks.readSource);
    const auto idOf = [&nodes](const QuorlElement& of) -> std::optional<QString> {
        for (const ScreenNode& node : nodes)
            if (node.element.get() == &of)
                return nodeIdOf(node.index);
        return std::nullopt;
    };
    selection->insert(u"chain"_qs, selectionChainFrames(*element, idOf, sources));
    ValueList names;
    for (const QString& name : ancestry)
        names.push_back(name);
    selection->insert(u"ancestry"_qs, Value::list(std::move(names)));
    tk::RenderBox* root = m_hooks.contentRoot ? m_hooks.contentRoot() : nullptr;
    if (root)
        if (const std::optional<tk::Rect> bounds = m_inspector->boundsOf(*element, *root)) {
            selection->insert(u"left"_qs, oneDecimalRounded(bounds->left));
            selection->insert(u"top"_qs, oneDecimalRounded(bounds->top));
            selection->insert(u"width"_qs, oneDecimalRounded(bounds->width()));
            selection->insert(u"height"_qs, oneDecimalRounded(bounds->height()));
        }
    // Present even when no location is found, then as null, unlike the bounds above.
    selection->insert(u"source"_qs,
                      resolveSourceLocation(*element, true, sources).value_or(Value()));
    return Value(selection);
}

// One flat row per node that has a rectangle, in the order of the list; the depth in each row lets
// the reader rebuild the nesting.
Value PreviewInspection::collectTree()
{
    SourceLinesCache sources(m_hooks.readSource);
    ValueList rows;
    rows.reserve(orderedNodes().size());
    for (const ScreenNode& node : orderedNodes()) {
        if (!node.rect)
            continue;
        // Each key goes in once, into a row made with room for all of them.
        MapRef row = ValueMap::withRoom(9);
        // Eight keys are set for each row and the resolved text is the ninth, which is where the 9
        // above comes from. Another key needs that number raised.
        row->insertNew(u"id"_qs, nodeIdOf(node.index));
        row->insertNew(u"name"_qs,
                       node.element && node.element->hasName() ? node.element->name() : u"?"_qs);
        row->insertNew(u"depth"_qs, node.depth);
        row->insertNew(u"left"_qs, oneDecimalRounded(node.rect->left));
        row->insertNew(u"top"_qs, oneDecimalRounded(node.rect->top));
        row->insertNew(u"width"_qs, oneDecimalRounded(node.rect->width()));
        row->insertNew(u"height"_qs, oneDecimalRounded(node.rect->height()));
        row->insertNew(u"source"_qs,
                       node.element
                           ? resolveSourceLocation(*node.element, false, sources).value_or(Value())
                           : Value());
        // The key is left out when the node has no resolved text, so an absent text differs from
        // an empty one.
        if (node.tag)
            if (std::optional<QString> text = resolvedTextOf(*node.tag))
                row->insertNew(u"resolvedText"_qs, std::move(*text));
        rows.push_back(Value(row));
    }
    return Value::list(std::move(rows));
}

// Null until the content has been laid out.
Value PreviewInspection::rootSize()
{
    tk::RenderBox* root = m_hooks.contentRoot ? m_hooks.contentRoot() : nullptr;
    if (!root || !root->hasSize())
        return {};
    return Value(guestEventFields({{u"width"_qs, oneDecimalRounded(root->size().width)},
                                   {u"height"_qs, oneDecimalRounded(root->size().height)}}));
}

// The handlers hold a plain pointer to this object, so the table must not run them after the
// inspection has been destroyed.
void PreviewInspection::addCommands(PreviewCommandTable& table)
{
    // Puts the request's id in front of the answer's fields, so the host can match the "bounds"
    // event to its command.
    const auto reply = [](const Value& requestId, MapRef fields) {
        MapRef answer = guestEventFields({{u"requestId"_qs, requestId}});
        for (const auto& [key, value] : *fields)
            answer->insert(key, value);
        sendToHost(u"bounds"_qs, answer);
    };
    table.add({u"highlightElement"_qs, u"bounds"_qs,
               [this, reply](CommandArguments a) -> Task<Result<void>> {
                   // "marked": false selects without the outline and the badge, for a host
                   // that draws the selection itself.
                   const Value marked = a.raw(u"marked");
                   // Only an explicit false turns the mark off; a missing value or one of another
                   // type counts as true.
                   reply(a.raw(u"requestId"),
                         highlightReply(a.raw(u"id"), !marked.isBool() || marked.toBool()).toMap());
                   co_return Result<void>();
               }});
    table.add({u"clearHighlight"_qs, u"bounds"_qs,
               [this, reply](CommandArguments a) -> Task<Result<void>> {
                   // The path has to go as well, or the next reanchorSelection() would select the
                   // element again.
                   m_selectionPath.reset();
                   m_inspector->select(nullptr);
                   setBadge(m_selectionBadge, std::nullopt);
                   reply(a.raw(u"requestId"),
                         guestEventFields({{u"ok"_qs, true}, {u"cleared"_qs, true}}));
                   co_return Result<void>();
               }});
    table.add({u"inspectScreen"_qs, u"bounds"_qs,
               [this, reply](CommandArguments a) -> Task<Result<void>> {
                   tk::RenderBox* root = m_hooks.contentRoot ? m_hooks.contentRoot() : nullptr;
                   // Not yet rendered is reported as an answer with an error text; the command
                   // itself succeeds. A failure to encode, further down, fails the command
                   // instead.
                   if (!root || !root->hasSize()) {
                       reply(a.raw(u"requestId"),
                             guestEventFields({{u"error"_qs, kNotRendered.toString()}}));
                       co_return Result<void>();
                   }
                   const Result<QString> facts =
                       encodeJson(encodeScreenFacts(orderedNodes(), *root));
                   if (!facts)
                       co_return tl::unexpected(facts.error());
                   reply(a.raw(u"requestId"), guestEventFields({{u"facts"_qs, *facts}}));
                   co_return Result<void>();
               }});
    table.add(
        {u"inspectTree"_qs, u"bounds"_qs, [this, reply](CommandArguments a) -> Task<Result<void>> {
             const QuorlElement* root = m_hooks.documentRoot ? m_hooks.documentRoot() : nullptr;
             reply(a.raw(u"requestId"), guestEventFields({{u"tree"_qs, collectTree()},
                                                          {u"variables"_qs, collectVariables(root)},
                                                          {u"root"_qs, rootSize()}}));
             co_return Result<void>();
         }});
    table.add(
        {u"inspectState"_qs, u"state"_qs, [this](CommandArguments a) -> Task<Result<void>> {
             const QuorlElement* root = m_hooks.documentRoot ? m_hooks.documentRoot() : nullptr;
             MapRef answer = guestEventFields(
                 {{u"requestId"_qs, a.raw(u"requestId")},
                  {u"variables"_qs, collectVariables(root)},
                  {u"storage"_qs, m_hooks.storageRows ? m_hooks.storageRows() : Value::list()}});
             if (const std::optional<QString> path =
                     m_hooks.documentPath ? m_hooks.documentPath() : std::nullopt)
                 answer->insert(u"document"_qs, *path);
             // The selection comes as null when there is none, while the document key above is
             // absent without a path.
             answer->insert(u"selection"_qs, collectSelection());
             sendToHost(u"state"_qs, answer);
             co_return Result<void>();
         }});
    table.add(
        {u"setState"_qs, u"stateSet"_qs, [this](CommandArguments a) -> Task<Result<void>> {
             const Value target = a.raw(u"target");
             const QuorlElement* root = m_hooks.documentRoot ? m_hooks.documentRoot() : nullptr;
             // A target that is not a string cannot name a variable and gets an error text of its
             // own: a missing one reads "variable not found: null".
             const std::optional<QString> error =
                 target.isString()
                     ? setVariable(root, target.toString(), a.raw(u"value"))
                     : std::optional<QString>(u"variable not found: "_qs +
                                              (target.isNull() ? u"null"_qs : valueToText(target)));
             MapRef answer = guestEventFields({{u"requestId"_qs, a.raw(u"requestId")}});
             if (error) {
                 answer->insert(u"error"_qs, *error);
             } else {
                 answer->insert(u"ok"_qs, true);
                 // Only a change that succeeded needs a new frame; a refused one leaves the screen
                 // as it is.
                 if (m_hooks.forceFrame)
                     m_hooks.forceFrame();
             }
             sendToHost(u"stateSet"_qs, answer);
             co_return Result<void>();
         }});
    table.add({u"records"_qs, u"records"_qs, [](CommandArguments a) -> Task<Result<void>> {
                   auto handling = handleRecordsCommand(std::move(a));
                   co_await std::move(handling);
                   co_return Result<void>();
               }});
    table.add({u"setSelectMode"_qs, QString(), [this](CommandArguments a) -> Task<Result<void>> {
                   const Result<std::optional<bool>> enabled = a.boolean(u"enabled");
                   if (!enabled)
                       co_return tl::unexpected(enabled.error());
                   // A missing "enabled" switches the mode off, while a value that cannot be read
                   // as a boolean fails the command.
                   setSelectMode(enabled->value_or(false));
                   co_return Result<void>();
               }});
    table.add({u"commitSelection"_qs, QString(), [this](CommandArguments a) -> Task<Result<void>> {
                   const Result<std::optional<double>> x = a.number(u"x");
                   const Result<std::optional<double>> y = a.number(u"y");
                   // Both coordinates are needed. If either is missing or unreadable, the last
                   // hovered place is committed instead of failing the command.
                   if (!x || !y || !*x || !*y) {
                       commitHovered();
                       co_return Result<void>();
                   }
                   tk::RenderBox* root = m_hooks.contentRoot ? m_hooks.contentRoot() : nullptr;
                   // A content or window without a layout enters the conversion with a default
                   // size. The result may then not be finite, which is why it is checked before
                   // the commit.
                   const tk::Size content = root && root->hasSize() ? root->size() : tk::Size{};
                   tk::Size window;
                   if (root)
                       if (const auto* top = dynamic_cast<const tk::RenderBox*>(&topOf(*root));
                           top && top->hasSize())
                           window = top->size();
                   // The result goes straight to commitAt(), which expects content coordinates,
                   // and so does not pass through toContent() as pickCommit() does.
                   const tk::Offset point = hostPointInGuest({**x, **y}, content, window);
                   if (root && std::isfinite(point.dx) && std::isfinite(point.dy))
                       commitAt(point);
                   co_return Result<void>();
               }});
}

} // namespace quorl
