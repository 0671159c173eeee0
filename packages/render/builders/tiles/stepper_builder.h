#pragma once

// "Stepper": a sequence of steps declared by its children. Every child with the "id" "step" is
// one step, in document order: the child built as a view is the step's content, and its own
// "title", "subtitle", "isActive" and "state" (as written) are the step's header. Other children
// are ignored. The current step is the "currentStep" parameter, which the document changes in
// its callbacks; the element holds no state.

#include "render/builder_kinds.h"

#include "toolkit/material/stepper.h"

#include <QStringView>

namespace quorl {

class QuorlStepperBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    // "editing", "complete", "disabled" and "error"; any other word is the plain indexed state.
    [[nodiscard]] static tk::StepState parseStepState(QStringView text);
};

} // namespace quorl
