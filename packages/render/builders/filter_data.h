#pragma once

// "FilterData": filters a list into variables and shows its child unchanged.
//
//   FilterData from:@items where:(item){ item.done } data:@doneItems count:@doneCount
//
// "from" is a variable (watched), an expression (watched) or a literal list; "where" is a
// callback called with the item under its first argument name, and an item is kept only when the
// answer is the boolean true. The kept items go to "data" as a new list and their number to
// "count", both outputs that must name variables when given (a literal fails the build). A
// "from" that gives no list source, or a "where" that is no callback, is reported.
//
// Engine thread only.

#include "render/builder_kinds.h"
#include "render/builders/box_builders.h"

#include "base/value.h"

#include "toolkit/widgets/component.h"

#include <memory>

namespace quorl {

class QuorlCallbackVariable;
class QuorlSubscribeVariable;

class QuorlFilterDataBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// Shows its child (the empty box without one) and keeps "data" and "count" on the items of the
// list source that the predicate keeps, again whenever the source or what the predicate reads
// changes.
class QuorlFilterDataWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // "from" as written: a variable, an expression, a list or anything else (no source).
        Value from{};
        std::shared_ptr<QuorlCallbackVariable> predicate{};
        std::shared_ptr<QuorlSubscribeVariable> data{};
        std::shared_ptr<QuorlSubscribeVariable> count{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlFilterDataWidget)
    TK_VIEW_FACTORY(QuorlFilterDataWidget)
    explicit QuorlFilterDataWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
