#pragma once

// Repeated children: a "Repeat" among the children of a layout element stands for copies of its
// macro template ("@Macros id:itemBuilder index:0"), one per position, each instantiated with
// {"index": position}. The layout builders expand them with quorlBuildChildren; under any other
// parent a "Repeat" shows nothing.
//
// The copies one "Repeat" makes, multiplied by the counts of the "Repeat"s around it, stay within
// the document's element budget; a "Repeat" over it is not expanded at all (one empty box).
// Copies carry no key, so a changed count keeps the copies at surviving positions. Each copy
// records its own picture (unless it must stand directly in its parent's layout, as an Expanded
// or a sliver does), so a changed count repaints only the copies that are new.
//
// Engine thread only; the template sizes are counted once per template element and kept per
// engine.

#include "render/builder_kinds.h"

#include "base/value_map.h"

#include "toolkit/widgets/component.h"

#include <cstdint>
#include <vector>

namespace quorl {

class QuorlMacrosElement;

// The views of the children in order, each "Repeat" replaced by its copies.
[[nodiscard]] std::vector<tk::ViewPtr>
quorlBuildChildren(const std::vector<QuorlElementRef>& children);
// The views one "Repeat" stands for: its copies, or one empty box without a template or over the
// budget.
[[nodiscard]] std::vector<tk::ViewPtr> quorlExpandRepeat(const QuorlElementRef& repeat);
// "count" when it is a number (truncated; 0 unless finite and above 0), else the length of a
// "values" list, else 0.
[[nodiscard]] std::int64_t quorlRepeatCount(const QuorlElementRef& element);

// "Repeat" outside a layout that expands it: the empty box.
class QuorlRepeatBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

// One copy of a Repeat: an instance of its macro template with named arguments, shown as the
// template's expansion. The expansion is made when the view is first built and again when the
// template or an argument changes. (QuorlMacrosBuilder is the general macro instance for native
// callers, with reactive arguments updated in place.)
class QuorlRepeatCopy final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<const QuorlMacrosElement> templateElement{};
        ValueMap arguments{};
    };
    TK_VIEW_CLASS(QuorlRepeatCopy)
    TK_VIEW_FACTORY(QuorlRepeatCopy)
    explicit QuorlRepeatCopy(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
