#pragma once

// What the page-frame builders share: slot children by id, the first child without an id, the
// view an element builds with the pipeline's own wrappers taken off, and a view that rebuilds
// when a child's parameters change.
//
// A frame builder sometimes needs more of a child than its view: an item's "label" read from the
// item's own parameters, the preferred height of an app bar, a navigation bar of the toolkit's
// own type. The pipeline hands out a child's view inside its wrappers (the reactive-parameters
// wrapper, the inspector's tag), and the child's own wrapper cannot rebuild the parent that read
// it; QuorlChildParamsListener does.
//
// Engine thread only; call inside a build.

#include "render/builder_kinds.h"

#include "toolkit/widgets/component.h"

#include <QStringView>

#include <functional>
#include <vector>

namespace quorl {

// Whether the child's "id" is written as the text `id`.
[[nodiscard]] bool quorlHasSlotId(const QuorlElementRef& child, QStringView id);
// Whether the child has no "id", or an "id" without a value.
[[nodiscard]] bool quorlHasNoId(const QuorlElementRef& child);
// The children whose "id" is `id`, in document order.
[[nodiscard]] std::vector<QuorlElementRef>
quorlChildrenWithId(const std::vector<QuorlElementRef>& children, QStringView id);
// The view of the first child whose "id" is `id`, or null (no such child, or it builds nothing).
[[nodiscard]] tk::ViewPtr quorlSlotView(const std::vector<QuorlElementRef>& children,
                                        QStringView id);
// The first child without an id, or null.
[[nodiscard]] QuorlElementRef
quorlFirstChildWithoutId(const std::vector<QuorlElementRef>& children);

// The view under the renderer's wrappers: an inspector tag's child, a parameters wrapper's view
// built from its parameters now. Null when that build gives nothing or fails.
[[nodiscard]] tk::ViewPtr quorlUnwrappedView(const tk::ViewPtr& view);

// The child's parameters when a value of theirs is reactive, else null.
[[nodiscard]] QuorlParamsRef quorlReactiveParamsOf(const QuorlElementRef& child);

// Builds `build()` and builds it again when a reactive value of any of `params` changes (after
// the frame when the change arrives while views are built).
class QuorlChildParamsListener final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::vector<QuorlParamsRef> params{};
        std::function<tk::ViewPtr()> build{};
    };
    TK_VIEW_CLASS(QuorlChildParamsListener)
    TK_VIEW_FACTORY(QuorlChildParamsListener)
    explicit QuorlChildParamsListener(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// `build()` now when none of `params` is reactive (nulls are skipped), else inside a listener.
[[nodiscard]] tk::ViewPtr quorlRebuiltOnChildChanges(std::vector<QuorlParamsRef> params,
                                                     std::function<tk::ViewPtr()> build);

} // namespace quorl
