#pragma once

// Views are immutable descriptions of part of the interface. A view creates an Element (its live
// instance in the tree), which keeps state across rebuilds while each new view it receives is of
// the same class with an equal key (canUpdate). Views are shared (ViewPtr) and never change; a
// rebuild makes new ones. Handing an element the very same view object again means "nothing
// changed": its subtree is left untouched.
//
// Each view class has properties in one aggregate, so call sites read like markup:
//
//   make<Padding>({.padding = EdgeInsets::all(8), .child = make<ColoredBox>({.color = red})})

#include "toolkit/foundation/keys.h"

#include <QString>

#include <memory>
#include <optional>
#include <type_traits>

namespace tk {

class Element;
class View;

using ViewPtr = std::shared_ptr<const View>;

// The identity of a view class: one static instance per class, compared by address.
struct ViewClass {
    const char* name;
};

// Declares a view class's identity inside its class body.
#define TK_VIEW_CLASS(Name)                                                                        \
    static inline const ::tk::ViewClass kViewClass{#Name};                                         \
    const ::tk::ViewClass& viewClass() const override                                              \
    {                                                                                              \
        return kViewClass;                                                                         \
    }

// Declares, inside a view class and after its Props, that the class's own source file makes its
// shared instances (TK_DEFINE_VIEW_FACTORY there). make<V>() then compiles to one call instead of
// compiling the instance's construction, its shared control block and its destructor (which destroys
// every property) into every source that makes the view. The macros that declare whole families of
// view classes (layout, sliver, implicit animation, button, chip) declare it for their classes.
#define TK_VIEW_FACTORY(Name)                                                                      \
    using OutOfLineFactoryOf = Name;                                                               \
    static ::tk::ViewPtr makeShared(Props&& props);

// Defines, outside the class, the factory of a view class that declares TK_VIEW_FACTORY (sources put
// it at their end, at global scope, with the class's qualified name).
#define TK_DEFINE_VIEW_FACTORY(QualifiedName)                                                      \
    ::tk::ViewPtr QualifiedName::makeShared(Props&& props)                                         \
    {                                                                                              \
        return std::make_shared<const QualifiedName>(std::move(props));                            \
    }

// Views are always shared (made with make<V>() or std::make_shared): an element keeps its view
// alive through shared_from_this().
class View : public std::enable_shared_from_this<View> {
public:
    explicit View(KeyPtr key)
        : m_key(std::move(key))
    {}
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    virtual const ViewClass& viewClass() const = 0;
    virtual std::unique_ptr<Element> createElement() const = 0;
    // Whether the view lays out in a scroll view's sliver protocol (none do yet).
    virtual bool isSliver() const { return false; }
    // Whether the view only configures how its parent lays out its child.
    virtual bool isParentDataView() const { return false; }

    // Whether this view and `other`, of the same class, stand for the same kind of thing. A class
    // that stands for many kinds (the markup renderer's wrapper of any element) tells them apart
    // here, so that an element is matched as if each kind were a class of its own: a sibling
    // that comes in before it is then not taken for it.
    virtual bool sameKindAs(const View&) const { return true; }

    const KeyPtr& key() const { return m_key; }
    // The text the view shows, if it shows one (for finders and dumps).
    virtual std::optional<QString> shownText() const { return std::nullopt; }

private:
    KeyPtr m_key;
};

// Whether an element showing `oldView` can take `newView`: the same class of the same kind and
// equal keys (two absent keys are equal).
[[nodiscard]] bool canUpdate(const View& oldView, const View& newView);

// A shared view from its properties.
template <class V> [[nodiscard]] ViewPtr make(typename V::Props props)
{
    // A class derived from a view class with a factory finds its base's factory: only the class that
    // declared it uses it.
    if constexpr (requires { requires std::is_same_v<typename V::OutOfLineFactoryOf, V>; })
        return V::makeShared(std::move(props));
    else
        return std::make_shared<const V>(std::move(props));
}

} // namespace tk
