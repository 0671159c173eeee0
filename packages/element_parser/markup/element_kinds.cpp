/*
 * Gives each kind of markup element its own way to take in, replace, visit and clone children. A
 * new child enters through addChild, which links it to its parent and then stores it in a single
 * slot, a list, or the most recently added descendant. A single-slot element that gets a second
 * child has its parent swap it for a chain or a multi element, and both children move there.
 * Cloning runs base class first and then the children, with a shared CloneContext collecting what
 * later steps need. Child lists are guarded against changes made while a visitor walks them.
 */
#include "element_parser/markup/element_kinds.h"

#include "element_parser/expressions/markup_errors.h"
#include "element_parser/markup/clone_context.h"
#include "element_parser/markup/recent_texts.h"
#include "element_parser/markup/root_element.h"

#include <algorithm>
#include <utility>

namespace quorl {

namespace {

Result<QuorlElementRef> notCloning(const char16_t* message)
{
    return fail(QString(markup_errors::kUnimplemented), QString::fromUtf16(message));
}

// The element of `top`'s subtree (children only, `top` included) at the given line depth and
// tree depth, or null.
QuorlElementRef findByDepths(const QuorlElementRef& top, std::int64_t lineDepth, std::int64_t depth)
{
    std::vector<QuorlElementRef> pending{top};
    while (!pending.empty()) {
        QuorlElementRef element = std::move(pending.back());
        pending.pop_back();
        if (element->lineDepth() == lineDepth && element->depth() == depth)
            return element;
        std::vector<QuorlElementRef> children = element->childElements();
        // Children go on the stack in reverse so the first one is popped next. The search is
        // therefore in document order, and the first element matching both depths wins.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(std::move(*it));
    }
    return nullptr;
}

} // namespace

// ---- QuorlObjectElement

void QuorlObjectElement::setKeyOrValue(const QString& text, QString& pendingKey)
{
    QuorlElement* owner = parent();
    if (!owner) {
        // Detached (the packed header): only the name is taken.
        if (!hasName())
            setName(text);
        return;
    }
    // Yields a usable reference only when a shared_ptr already owns this element; the owner's
    // params store it below.
    HostRef self = weak_from_this().lock();
    // An unnamed list item is named after its position and the text is not used. The size is read
    // before the push, so with two positionals already present the item becomes "#2" and lands at
    // index 2.
    if (!hasName() && m_isListItem) {
        ValueList& ownerPositionals = owner->positionalParams();
        setName(u'#' + QString::number(ownerPositionals.size()));
        ownerPositionals.push_back(Value(self));
        return;
    }
    // Remembered before the base call, because that call may set the name. Only the step from
    // unnamed to named registers the element with its owner; later calls for values do not insert
    // it again.
    bool naming = !hasName();
    QuorlElement::setKeyOrValue(text, pendingKey);
    if (naming && hasName())
        owner->params().insert(Value(recentTextFrom(name(), 1)), Value(self));
}

Result<QuorlElementRef> QuorlObjectElement::createElement() const
{
    return QuorlElementRef(std::make_shared<QuorlObjectElement>());
}

// ---- QuorlImportElement

Result<QuorlElementRef> QuorlImportElement::createElement() const
{
    // An import yields an error result here instead of an element, so copying code that relies on
    // createElement must be ready to pass the failure on.
    return notCloning(u"Import element not cloning");
}

// ---- QuorlSingleChildElement

void QuorlSingleChildElement::attachToSlot(const QuorlElementRef& element)
{
    linkChild(*element, depth() + 1);
    // Object elements are linked but never occupy the slot, so a content child that arrives after
    // them still finds it empty and causes no promotion.
    if (!element->isObjectElement())
        m_child = element;
}

void QuorlSingleChildElement::addChild(const QuorlElementRef& element)
{
    if (!m_child || element->isObjectElement()) {
        attachToSlot(element);
        return;
    }
    promoteWith(element);
}

void QuorlSingleChildElement::promoteWith(const QuorlElementRef& element)
{
    // This element leaves the tree below; keep it alive until it is done.
    QuorlElementRef self = weak_from_this().lock();
    QuorlElementRef promoted;
    // The name decides the shape. If A holds B and C arrives, a multi element ends up with B and C
    // side by side, while a chain keeps B in its slot and passes C on to B.
    if (name() == u"Chain") {
        promoted = std::make_shared<QuorlChainElement>();
    } else {
        auto multi = std::make_shared<QuorlMultiElement>();
        // Room for the two children it is promoted for, in one step.
        multi->reserveChildren(2);
        promoted = std::move(multi);
    }
    // Under an object parameter there is no slot to promote into: the first child stays and the
    // second is not attached.
    if (!parent() || !parent()->holdsChild(*this))
        return;
    // An element without a root counts as watched. In the unwatched case the content is handed
    // over before the swap, which is why the parent's holdsChild test has to come first.
    const bool watched = !root() || !root()->isParsingUnwatched();
    if (!watched)
        promoted->takeContentOf(*this);
    if (!parent()->replaceChild(*this, promoted))
        return;
    if (watched)
        setPromotedTo(promoted);
    // The slot is emptied before the child moves, so the element left behind no longer owns it.
    // The first child is added before the new one to keep document order.
    QuorlElementRef first = std::exchange(m_child, nullptr);
    first->setSourceParent(promoted);
    element->setSourceParent(promoted);
    promoted->addChild(first);
    promoted->addChild(element);
}

bool QuorlSingleChildElement::replaceChild(QuorlElement& old, const QuorlElementRef& replacement)
{
    if (m_child.get() != &old)
        return false;
    // The slot may hold the last reference to the old element, and adoptPlaceAndContentOf still
    // reads it after the slot is overwritten.
    QuorlElementRef keepOld = m_child;
    m_child = replacement;
    replacement->adoptPlaceAndContentOf(old);
    return true;
}

Result<void> QuorlSingleChildElement::visitChildElements(const ChildVisitor& visitor) const
{
    if (m_child)
        visitor(m_child);
    return {};
}

std::vector<QuorlElementRef> QuorlSingleChildElement::childElements() const
{
    if (!m_child)
        return {};
    return {m_child};
}

Result<void> QuorlSingleChildElement::deepClone(CloneContext& context, QuorlElement& newParent,
                                                QuorlElement& copy) const
{
    TRY(QuorlElement::deepClone(context, newParent, copy));
    auto& slotCopy = static_cast<QuorlSingleChildElement&>(copy);
    // Set before the child is cloned, so a container further down overwrites it and the last
    // container reached is the one that remains.
    context.lastContainer = slotCopy.shared_from_this();
    if (m_child) {
        // The clone receives the copy as its parent, so it goes straight into the slot without
        // passing through addChild.
        TRY_ASSIGN(childCopy, m_child->clone(context, copy));
        slotCopy.m_child = std::move(childCopy);
    }
    return {};
}

// ---- QuorlSingleElement

QuorlSingleElement::QuorlSingleElement() = default;

Result<QuorlElementRef> QuorlSingleElement::createElement() const
{
    return QuorlElementRef(std::make_shared<QuorlSingleElement>());
}

// ---- QuorlChainElement

void QuorlChainElement::addChild(const QuorlElementRef& element)
{
    // Only the first content child uses the chain's own slot. Each later one is given to the
    // previously added element, so adding A, B and C asks A to take B and then B to take C.
    if (!child() || element->isObjectElement()) {
        attachToSlot(element);
        if (!element->isObjectElement())
            m_lastChild = element;
        return;
    }
    QuorlElementRef last = lastChild();
    if (!last)
        last = child();
    last->addChild(element);
    m_lastChild = element;
}

std::int64_t QuorlChainElement::depthForNewChild() const
{
    // Must follow the same route as addChild: an empty chain offers its own next level, otherwise
    // the last link answers for itself.
    if (!child())
        return depth() + 1;
    QuorlElementRef last = lastChild();
    return (last ? last : child())->depthForNewChild();
}

Result<QuorlElementRef> QuorlChainElement::createElement() const
{
    return QuorlElementRef(std::make_shared<QuorlChainElement>());
}

Result<void> QuorlChainElement::deepClone(CloneContext& context, QuorlElement& newParent,
                                          QuorlElement& copy) const
{
    // The copied subtree has to exist first, because the copy's last child is looked up inside it.
    TRY(QuorlSingleElement::deepClone(context, newParent, copy));
    QuorlElementRef last = lastChild();
    if (!last)
        return {};
    QuorlElementRef copyRef = copy.shared_from_this();
    // Tree depth moves with the copy while line depth is expected to stay the same. For a chain at
    // depth 2 whose last child is at 5, a copy at depth 4 is searched for an element at depth 7.
    std::int64_t shiftedDepth = last->depth() + (copy.depth() - depth());
    QuorlElementRef newLast = findByDepths(copyRef, last->lineDepth(), shiftedDepth);
    if (!newLast) {
        return fail(QString(markup_errors::kClone),
                    QStringLiteral("Can`t find newLastChild for Chain in deepClone();"));
    }
    // Must point into the copy's own subtree; keeping the original's last child would send later
    // additions to the source tree.
    static_cast<QuorlChainElement&>(copy).m_lastChild = newLast;
    return {};
}

// ---- QuorlMacrosBuiltElement

void QuorlMacrosBuiltElement::addChild(const QuorlElementRef& element)
{
    QuorlElementRef slot = childSlot();
    // The test against this element prevents endless recursion, since adding to the slot would
    // otherwise re-enter this method.
    if (!element->isObjectElement() && slot && slot.get() != this) {
        slot->addChild(element);
        // The slot moves on to the element just added, so the next content child is offered to
        // that one rather than becoming its sibling.
        m_childSlot = element;
        return;
    }
    QuorlSingleElement::addChild(element);
}

std::int64_t QuorlMacrosBuiltElement::depthForNewChild() const
{
    QuorlElementRef slot = childSlot();
    // Mirrors the routing in addChild, so the depth reported belongs to the element that will
    // really receive the child.
    if (slot && slot.get() != this)
        return slot->depthForNewChild();
    return depth() + 1;
}

const QuorlElement& QuorlMacrosBuiltElement::expressionScopeFor() const
{
    // Expressions are scoped to the element above this one; with no parent it stands in as its own
    // scope, so there is still a reference to return.
    if (const QuorlElement* above = parent())
        return *above;
    return *this;
}

Result<QuorlElementRef> QuorlMacrosBuiltElement::createElement() const
{
    return QuorlElementRef(std::make_shared<QuorlMacrosBuiltElement>());
}

// ---- QuorlMacrosElement

Result<QuorlElementRef> QuorlMacrosElement::createElement() const
{
    return QuorlElementRef(std::make_shared<QuorlMacrosElement>());
}

// ---- QuorlFutureLoadingElement

std::vector<QuorlElementRef> QuorlFutureLoadingElement::childLines() const
{
    // The slot child comes first and the later ones follow, which is the order they were added,
    // since addChild fills the slot before the list.
    std::vector<QuorlElementRef> lines;
    if (child())
        lines.push_back(child());
    lines.insert(lines.end(), m_laterChildren.begin(), m_laterChildren.end());
    return lines;
}

std::vector<QuorlElementRef> QuorlFutureLoadingElement::childElements() const
{
    return childLines();
}

void QuorlFutureLoadingElement::appendChildElements(std::vector<QuorlElementRef>& into) const
{
    // Gives the same sequence as childLines without building a temporary vector; the two must stay
    // in step.
    if (child())
        into.push_back(child());
    into.insert(into.end(), m_laterChildren.begin(), m_laterChildren.end());
}

bool QuorlFutureLoadingElement::holdsChild(const QuorlElement& element) const
{
    if (QuorlSingleChildElement::holdsChild(element))
        return true;
    return std::any_of(m_laterChildren.begin(), m_laterChildren.end(),
                       [&](const QuorlElementRef& later) { return later.get() == &element; });
}

void QuorlFutureLoadingElement::addChild(const QuorlElementRef& element)
{
    if (element->isObjectElement() || !child()) {
        attachToSlot(element);
        return;
    }
    // A further child is kept as a sibling instead of triggering promotion. It bypasses
    // attachToSlot, so it has to be linked here.
    linkChild(*element, depth() + 1);
    m_laterChildren.push_back(element);
}

bool QuorlFutureLoadingElement::replaceChild(QuorlElement& old, const QuorlElementRef& replacement)
{
    // The base version changes nothing when the slot does not match, so the later children can
    // then be tried.
    if (QuorlSingleChildElement::replaceChild(old, replacement))
        return true;
    for (QuorlElementRef& later : m_laterChildren) {
        if (later.get() == &old) {
            // Keeps the old element alive until its place and content have been adopted.
            QuorlElementRef keepOld = std::exchange(later, replacement);
            replacement->adoptPlaceAndContentOf(old);
            return true;
        }
    }
    return false;
}

Result<void> QuorlFutureLoadingElement::visitChildElements(const ChildVisitor& visitor) const
{
    if (child())
        visitor(child());
    std::size_t count = m_laterChildren.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Only a change in size stops the walk. A replaceChild made by the visitor keeps the size,
        // so a replacement at an index not yet reached is visited in place of the old child.
        if (m_laterChildren.size() != count) {
            return fail(QString(markup_errors::kConcurrentModification),
                        QStringLiteral("Concurrent modification during iteration"));
        }
        visitor(m_laterChildren[i]);
    }
    return {};
}

Result<QuorlElementRef> QuorlFutureLoadingElement::createElement() const
{
    return QuorlElementRef(std::make_shared<QuorlFutureLoadingElement>());
}

QString QuorlFutureLoadingElement::toString() const
{
    // An unnamed element prints as "[null]" followed by its parameters.
    return u'[' + (hasName() ? name() : QStringLiteral("null")) + u']' + paramsToString();
}

Result<void> QuorlFutureLoadingElement::deepClone(CloneContext& context, QuorlElement& newParent,
                                                  QuorlElement& copy) const
{
    TRY(QuorlSingleChildElement::deepClone(context, newParent, copy));
    auto& useCopy = static_cast<QuorlFutureLoadingElement&>(copy);
    for (const QuorlElementRef& later : m_laterChildren) {
        TRY_ASSIGN(laterCopy, later->clone(context, copy));
        useCopy.m_laterChildren.push_back(std::move(laterCopy));
    }
    // Registered after the children are cloned, so nested uses come before the one enclosing them,
    // and a failed child clone leaves this copy unregistered.
    context.copiedUses.push_back(
        std::static_pointer_cast<QuorlFutureLoadingElement>(useCopy.shared_from_this()));
    return {};
}

// ---- QuorlMultiChildElement

void QuorlMultiChildElement::addChild(const QuorlElementRef& element)
{
    // Object elements are not set apart here as in the single-slot kinds; they join the list like
    // other children.
    linkChild(*element, depth() + 1);
    appendChild(element);
}

void QuorlMultiChildElement::appendChild(QuorlElementRef element)
{
    m_children.push_back(std::move(element));
    // The counter must change with every edit of the list, because visitChildElements relies on it
    // to notice modifications. Linking is left to the caller.
    ++m_childrenGeneration;
}

std::vector<QuorlElementRef> QuorlMultiChildElement::takeChildren()
{
    ++m_childrenGeneration;
    return std::exchange(m_children, {});
}

bool QuorlMultiChildElement::holdsChild(const QuorlElement& element) const
{
    return std::any_of(m_children.rbegin(), m_children.rend(),
                       [&](const QuorlElementRef& child) { return child.get() == &element; });
}

bool QuorlMultiChildElement::replaceChild(QuorlElement& old, const QuorlElementRef& replacement)
{
    // From the back: the element replaced is almost always the one added last (promotion while
    // parsing), and long lists (a document's top level) would otherwise be scanned again and again.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        QuorlElementRef& child = *it;
        if (child.get() == &old) {
            QuorlElementRef keepOld = std::exchange(child, replacement);
            // A replacement leaves the size unchanged, so the counter is what tells a running walk
            // about it.
            ++m_childrenGeneration;
            replacement->adoptPlaceAndContentOf(old);
            return true;
        }
    }
    return false;
}

Result<void> QuorlMultiChildElement::visitChildElements(const ChildVisitor& visitor) const
{
    std::uint64_t generation = m_childrenGeneration;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        // Hold the child: the visitor may change the list.
        QuorlElementRef child = m_children[i];
        visitor(child);
        // Checked after each visit, the last included: if the visitor appends while seeing the
        // third of three children, the walk ends with an error.
        if (m_childrenGeneration != generation) {
            return fail(QString(markup_errors::kConcurrentModification),
                        QStringLiteral("Concurrent modification during iteration"));
        }
    }
    return {};
}

Result<void> QuorlMultiChildElement::deepClone(CloneContext& context, QuorlElement& newParent,
                                               QuorlElement& copy) const
{
    TRY(QuorlElement::deepClone(context, newParent, copy));
    auto& listCopy = static_cast<QuorlMultiChildElement&>(copy);
    context.lastContainer = listCopy.shared_from_this();
    listCopy.m_children.reserve(m_children.size());
    for (const QuorlElementRef& child : m_children) {
        TRY_ASSIGN(childCopy, child->clone(context, copy));
        // Appended directly rather than through addChild, since the clone call was already given
        // the copy as parent.
        listCopy.appendChild(std::move(childCopy));
    }
    return {};
}

// ---- QuorlMultiElement

QuorlMultiElement::QuorlMultiElement() = default;
QuorlMultiElement::~QuorlMultiElement() = default;

void QuorlMultiElement::setItemTemplate(QString itemTemplate)
{
    m_itemTemplate = std::make_unique<QString>(std::move(itemTemplate));
}

Result<QuorlElementRef> QuorlMultiElement::createElement() const
{
    return QuorlElementRef(std::make_shared<QuorlMultiElement>());
}

QString QuorlMultiElement::toString() const
{
    QString text = u'[' + (hasName() ? name() : QStringLiteral("null")) + QStringLiteral("[]");
    // A multi element named List with template x prints as "[List[]{x}]" before its parameters. An
    // empty template that is not null still prints its braces.
    if (!itemTemplate().isNull())
        text += u'{' + itemTemplate() + u'}';
    return text + u']' + paramsToString();
}

Result<void> QuorlMultiElement::deepClone(CloneContext& context, QuorlElement& newParent,
                                          QuorlElement& copy) const
{
    TRY(QuorlMultiChildElement::deepClone(context, newParent, copy));
    // The copy gets its own string, and an element without a template leaves the copy without one
    // too.
    if (m_itemTemplate)
        static_cast<QuorlMultiElement&>(copy).setItemTemplate(*m_itemTemplate);
    return {};
}

} // namespace quorl
