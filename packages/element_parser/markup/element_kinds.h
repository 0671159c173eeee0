#pragma once

// The concrete element classes below QuorlElement (element.h), except the root
// (root_element.h). How children attach differs per class; ownership is as element.h says.

#include "element_parser/markup/element.h"

#include <QString>

#include <memory>
#include <vector>

namespace quorl {

// An object parameter ("#name key:value", stored in the parent's params under the name) or a
// list item (":# key:value", appended to the parent's positional parameters). It holds
// parameters only: elements attached below it get their links but no visible place. Expressions
// index it by position (its positional parameters) or by name (its parameters).
class QuorlObjectElement : public QuorlElement, public QuorlIndexableObject {
public:
    explicit QuorlObjectElement(bool isListItem = false)
        : m_isListItem(isListItem)
    {}

    QuorlElementKind kind() const override { return QuorlElementKind::Object; }
    bool isListItem() const { return m_isListItem; }

    void setKeyOrValue(const QString& text, QString& pendingKey) override;
    [[nodiscard]] Result<QuorlElementRef> createElement() const override;

    const ValueList& indexedValues() const override { return positionalParams(); }
    const ValueMap& namedValues() const override { return params(); }

private:
    bool m_isListItem;
};

// An "import" line; its positional parameters are the import paths.
class QuorlImportElement : public QuorlElement {
public:
    QuorlElementKind kind() const override { return QuorlElementKind::Import; }
    // Fails: an import element is never cloned.
    [[nodiscard]] Result<QuorlElementRef> createElement() const override;
};

// An element with one child slot. When a second child arrives, the element is promoted: a
// multi-child element of the same name and parameters (a chain when the name is "Chain") takes
// its place in its parent and holds both children.
class QuorlSingleChildElement : public QuorlElement {
public:
    bool isSingleChild() const override { return true; }

    const QuorlElementRef& child() const { return m_child; }
    // Puts an element in the slot without touching its links.
    void setChild(QuorlElementRef child) { m_child = std::move(child); }

    void addChild(const QuorlElementRef& element) override;
    bool replaceChild(QuorlElement& old, const QuorlElementRef& replacement) override;
    [[nodiscard]] Result<void> visitChildElements(const ChildVisitor& visitor) const override;
    std::vector<QuorlElementRef> childElements() const override;
    void appendChildElements(std::vector<QuorlElementRef>& into) const override
    {
        if (m_child)
            into.push_back(m_child);
    }
    bool holdsChild(const QuorlElement& element) const override
    {
        return m_child.get() == &element;
    }

protected:
    [[nodiscard]] Result<void> deepClone(CloneContext& context, QuorlElement& newParent,
                                         QuorlElement& copy) const override;
    // Attaches an element into the empty slot (object elements get links only).
    void attachToSlot(const QuorlElementRef& element);

private:
    void promoteWith(const QuorlElementRef& element);

    QuorlElementRef m_child;
};

// A plain element: a view, data or service element.
class QuorlSingleElement : public QuorlSingleChildElement {
public:
    // Provided (out of line) so that make_shared does not zero the object before constructing it:
    // every member has its initial value already. The same below.
    QuorlSingleElement();

    QuorlElementKind kind() const override { return QuorlElementKind::Single; }
    [[nodiscard]] Result<QuorlElementRef> createElement() const override;
};

// "Chain": each child after the first is added to the one before, so children nest in order.
class QuorlChainElement : public QuorlSingleElement {
public:
    QuorlElementKind kind() const override { return QuorlElementKind::Chain; }

    // The innermost element of the chain (held even when it was replaced since, as the clone of
    // a chain finds its new last child by that element's depths).
    const QuorlElementRef& lastChild() const { return m_lastChild; }

    void addChild(const QuorlElementRef& element) override;
    std::int64_t depthForNewChild() const override;
    [[nodiscard]] Result<QuorlElementRef> createElement() const override;

protected:
    [[nodiscard]] Result<void> deepClone(CloneContext& context, QuorlElement& newParent,
                                         QuorlElement& copy) const override;

private:
    QuorlElementRef m_lastChild;
};

// The expansion of one macro use, named "Macros": the definition's parameters overridden by the
// use's, with a copy of the definition's body as its child.
class QuorlMacrosBuiltElement : public QuorlSingleElement {
public:
    QuorlMacrosBuiltElement() { setName(QStringLiteral("Macros")); }

    QuorlElementKind kind() const override { return QuorlElementKind::MacrosBuilt; }

    // The element inside the expanded body that receives added children.
    QuorlElementRef childSlot() const { return m_childSlot.lock(); }
    void setChildSlot(const QuorlElementRef& slot) { m_childSlot = slot; }

    void addChild(const QuorlElementRef& element) override;
    std::int64_t depthForNewChild() const override;
    // Expressions of an expansion see the variables of the place the use stood.
    const QuorlElement& expressionScopeFor() const override;
    [[nodiscard]] Result<QuorlElementRef> createElement() const override;

private:
    std::weak_ptr<QuorlElement> m_childSlot;
};

// A macro definition "@Name $param @reactiveParam"; its child is the macro body.
class QuorlMacrosElement : public QuorlSingleChildElement {
public:
    QuorlElementKind kind() const override { return QuorlElementKind::Macros; }
    [[nodiscard]] Result<QuorlElementRef> createElement() const override;
};

// A macro use "$Name" waiting for its definition. Its child lines are collected in order (it is
// never promoted) so that every one of them reaches the expansion's child slot.
class QuorlFutureLoadingElement : public QuorlSingleChildElement {
public:
    QuorlElementKind kind() const override { return QuorlElementKind::FutureLoading; }

    // The child lines after the first, in order.
    const std::vector<QuorlElementRef>& laterChildren() const { return m_laterChildren; }
    // Every child line in order, the first included.
    std::vector<QuorlElementRef> childLines() const;

    // Set when the use left the tree with a subtree that could not be placed; an abandoned use
    // is never resolved.
    bool isAbandoned() const { return m_abandoned; }
    void abandon() { m_abandoned = true; }

    void addChild(const QuorlElementRef& element) override;
    bool replaceChild(QuorlElement& old, const QuorlElementRef& replacement) override;
    [[nodiscard]] Result<void> visitChildElements(const ChildVisitor& visitor) const override;
    std::vector<QuorlElementRef> childElements() const override;
    void appendChildElements(std::vector<QuorlElementRef>& into) const override;
    bool holdsChild(const QuorlElement& element) const override;
    [[nodiscard]] Result<QuorlElementRef> createElement() const override;
    QString toString() const override;

protected:
    [[nodiscard]] Result<void> deepClone(CloneContext& context, QuorlElement& newParent,
                                         QuorlElement& copy) const override;

private:
    std::vector<QuorlElementRef> m_laterChildren;
    bool m_abandoned = false;
};

// An element with a list of children.
class QuorlMultiChildElement : public QuorlElement {
public:
    bool isMultiChild() const override { return true; }

    const std::vector<QuorlElementRef>& children() const { return m_children; }
    void reserveChildren(std::size_t count) { m_children.reserve(count); }
    // Takes every child out, leaving the list empty; the children keep their links for the
    // caller to set.
    std::vector<QuorlElementRef> takeChildren();

    void addChild(const QuorlElementRef& element) override;
    bool replaceChild(QuorlElement& old, const QuorlElementRef& replacement) override;
    [[nodiscard]] Result<void> visitChildElements(const ChildVisitor& visitor) const override;
    std::vector<QuorlElementRef> childElements() const override { return m_children; }
    void appendChildElements(std::vector<QuorlElementRef>& into) const override
    {
        into.insert(into.end(), m_children.begin(), m_children.end());
    }
    bool holdsChild(const QuorlElement& element) const override;

protected:
    [[nodiscard]] Result<void> deepClone(CloneContext& context, QuorlElement& newParent,
                                         QuorlElement& copy) const override;
    // Appends an element whose links are already set.
    void appendChild(QuorlElementRef element);

private:
    std::vector<QuorlElementRef> m_children;
    // Bumped by every change of the list, so that a visit can tell it was changed under it.
    std::uint64_t m_childrenGeneration = 0;
};

// An element with several children, written as several child lines or promoted from a one-child
// element. "Name{Template}" gives it an item template: each child line becomes an element named
// by the template, with the line's tokens as its parameters.
class QuorlMultiElement : public QuorlMultiChildElement {
public:
    QuorlMultiElement();
    ~QuorlMultiElement() override;

    QuorlElementKind kind() const override { return QuorlElementKind::Multi; }

    // Null unless the element was written "Name{Template}". Inline: the parser asks it of the
    // parent of every line.
    const QString& itemTemplate() const
    {
        static const QString kNone;
        return m_itemTemplate ? *m_itemTemplate : kNone;
    }
    void setItemTemplate(QString itemTemplate);

    [[nodiscard]] Result<QuorlElementRef> createElement() const override;
    QString toString() const override;

protected:
    [[nodiscard]] Result<void> deepClone(CloneContext& context, QuorlElement& newParent,
                                         QuorlElement& copy) const override;

private:
    // Few elements have one; the others carry a null pointer instead of a text.
    std::unique_ptr<QString> m_itemTemplate;
};

} // namespace quorl
