#pragma once

// The builders of logic elements without an appearance of their own: "State" (the document's
// variables, declared on it), "Switcher" (one of its children by a value), "Initializes" (runs a
// callback once per mount) and "Subscribes" (runs a callback whenever what it reads changes).
// "MapValue" and "FilterData" have files of their own; makeLogicBuilder makes all six.

#include "render/builder_kinds.h"
#include "render/builders/box_builders.h"

#include "toolkit/widgets/component.h"

namespace quorl {

class QuorlCallbackVariable;

class QuorlStateBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlSwitcherBuilder final : public QuorlMultiWidgetBuilder,
                                   public QuorlVariantContainerMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

QUORL_SINGLE_CHILD_BUILDER(QuorlInitializesBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlSubscribesBuilder)

// Shows its child; calls the callback once when created.
class QuorlInitializes final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<QuorlCallbackVariable> callback{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlInitializes)
    TK_VIEW_FACTORY(QuorlInitializes)
    explicit QuorlInitializes(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Shows its child; calls the callback whenever a value its body reads changes (not at start).
class QuorlSubscribes final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<QuorlCallbackVariable> callback{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlSubscribes)
    TK_VIEW_FACTORY(QuorlSubscribes)
    explicit QuorlSubscribes(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The logic builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeLogicBuilder(const QString& name);

} // namespace quorl
