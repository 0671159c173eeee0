#pragma once

// What build functions and states see of their place in the tree. Implemented by Element.
//
//   const Theme* theme = context.dependOn<Theme>();   // rebuilds this element when it changes
//   const Theme* peek = context.find<Theme>();        // no dependency
//   auto* form = context.findAncestorState<FormState>();

#include "toolkit/widgets/view.h"

#include <cstdint>
#include <functional>

namespace tk {

class Binding;
class InheritedElement;
class RenderObject;
class StateBase;

// Which parts of an inherited view a dependent reads; 0 means all of it.
using Aspects = std::uint64_t;

class BuildContext {
public:
    virtual ~BuildContext();

    // The nearest inherited view of class T above this context, registering a dependency on
    // `aspects` of it; null when there is none.
    template <class T> const T* dependOn(Aspects aspects = 0)
    {
        return static_cast<const T*>(dependOnInherited(T::kViewClass, aspects));
    }
    // The same without a dependency.
    template <class T> const T* find() const
    {
        return static_cast<const T*>(findInherited(T::kViewClass));
    }
    // The state of type S of the nearest stateful ancestor that has one.
    template <class S> S* findAncestorState() const
    {
        S* found = nullptr;
        visitAncestorStates([&found](StateBase& state) {
            found = dynamic_cast<S*>(&state);
            return found == nullptr;
        });
        return found;
    }

    virtual RenderObject* findRenderObject() const = 0;
    virtual bool mounted() const = 0;
    virtual Binding& binding() const = 0;
    virtual const View& currentView() const = 0;

protected:
    virtual const View* dependOnInherited(const ViewClass& cls, Aspects aspects) = 0;
    virtual const View* findInherited(const ViewClass& cls) const = 0;
    // Calls `visitor` with each ancestor state, nearest first, while it returns true.
    virtual void visitAncestorStates(const std::function<bool(StateBase&)>& visitor) const = 0;
};

} // namespace tk
