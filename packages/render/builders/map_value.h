#pragma once

// "MapValue": translates a value through a table of cases into a variable and shows its child
// unchanged.
//
//   MapValue value:@status to:@label "open":'Open' "closed":'Closed' default:'Unknown'
//
// The input ("value", else the first positional value) is looked up by its printed form ("2",
// "2.5", "true", "null") among the quoted parameter names and the quoted names of the "map"
// object; a missing key or a null entry gives the default ("default", else the first entry's
// value). The result goes to the output variable ("to", else the second positional value): a
// silent write when the view is created, a notifying one when a watched input variable changes
// or the element is rebuilt with another input value or output.
//
// Engine thread only.

#include "render/builder_kinds.h"
#include "render/builders/box_builders.h"

#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/listenable.h"

#include "toolkit/widgets/component.h"

#include <memory>

namespace quorl {

class QuorlSubscribeVariable;

class QuorlMapValueBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// Shows its child (the empty box without one) and keeps the output variable on the table's value
// for the input.
class QuorlMapValueWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // The input's value when the element was built.
        Value inputValue{};
        // The variable (or member view) the input names; null for an expression or a literal.
        std::shared_ptr<QuorlSubscribeVariable> inputVariable{};
        // Printed key to result, in source order.
        ValueMap table{};
        Value defaultValue{};
        std::shared_ptr<QuorlSubscribeVariable> output{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlMapValueWidget)
    TK_VIEW_FACTORY(QuorlMapValueWidget)
    explicit QuorlMapValueWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
