/*
 * Turns the children marked as steps into one toolkit stepper, in two stages. The outer build
 * gathers the steps, building each content and reading each header from the child's written
 * parameters, and fetches the callbacks. The returned builder view then reads the current step and
 * the type, and binds the continue and cancel handlers to its own context. The steps are captured
 * by value, so a rerun of that inner function reuses them and does not build the contents again.
 */
#include "render/builders/tiles/stepper_builder.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/choices/choice_builders.h"
#include "render/builders/tiles/written_params.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"

#include "toolkit/widgets/text_views.h"

#include <algorithm>

namespace quorl {

using namespace builderReads;

namespace {

bool isStep(const QuorlElementRef& child)
{
    // The id is compared as written and is not resolved first, unlike the title, so a value that
    // is not a plain string does not mark a step.
    const Value id = quorlWrittenParam(child, u"id"_qs);
    return id.isString() && id.toString() == u"step";
}

tk::Step stepOf(const QuorlElementRef& child)
{
    // Built first: building mounts the child, so a variable in its header has its value.
    tk::ViewPtr content = childOrEmptyBox(buildWidgetFromQuorlElement(child));
    // An absent title becomes an empty text, while an absent subtitle or state leaves that field
    // at the step's own default.
    tk::Step step{
        .title =
            tk::make<tk::Text>({.data = quorlWrittenText(child, u"title"_qs).value_or(QString())}),
        .content = std::move(content),
        .isActive = quorlWrittenTrue(child, u"isActive"_qs),
    };
    if (const std::optional<QString> subtitle = quorlWrittenText(child, u"subtitle"_qs))
        step.subtitle = tk::make<tk::Text>({.data = *subtitle});
    if (const std::optional<QString> state = quorlWrittenText(child, u"state"_qs))
        step.state = QuorlStepperBuilder::parseStepState(*state);
    return step;
}

// A handler run from the stepper's place; none when there is nothing to run.
std::function<void()> runFromStepper(tk::BuildContext& context, const QuorlVoidCallback& handler)
{
    if (!handler)
        return {};
    // Only the address of the context is held, so the function must not run once that context is
    // gone.
    return [place = &context, handler] { handler(*place); };
}

} // namespace

tk::StepState QuorlStepperBuilder::parseStepState(QStringView text)
{
    if (text == u"editing")
        return tk::StepState::editing;
    if (text == u"complete")
        return tk::StepState::complete;
    if (text == u"disabled")
        return tk::StepState::disabled;
    if (text == u"error")
        return tk::StepState::error;
    return tk::StepState::indexed;
}

tk::ViewPtr QuorlStepperBuilder::build(const QuorlParamsRef& params,
                                       const std::vector<QuorlElementRef>& children) const
{
    std::vector<tk::Step> steps;
    for (const QuorlElementRef& child : children) {
        // Skipped children take no position: for the children step, other, step the positions are
        // 0 and 1.
        if (isStep(child))
            steps.push_back(stepOf(child));
    }
    if (steps.empty())
        return emptyBox(params->getWidgetKey());

    std::function<void(int)> onStepTapped;
    if (auto callback = params->getCallbackVariable(Value(u"onStepTapped"_qs))) {
        onStepTapped = [callback](int index) {
            quorlCallWithArguments(callback, {{u"step"_qs, Value(index)}});
        };
    }
    const QuorlVoidCallback onStepContinue = params->getVoidCallback(Value(u"onStepContinue"_qs));
    const QuorlVoidCallback onStepCancel = params->getVoidCallback(Value(u"onStepCancel"_qs));
    // The continue and cancel actions run from the stepper's own place.
    return tk::make<tk::Builder>({.builder = [=](tk::BuildContext& context) -> tk::ViewPtr {
        const QuorlParams& p = *params;
        // Read as 64 bits and clamped before it is narrowed to int. With three steps 2 stays 2, 9
        // becomes 3 and -4 becomes -1, so a wrong step remains just outside the range for the
        // stepper to notice.
        const std::int64_t current = p.getValue<std::int64_t>(Value(u"currentStep"_qs), 0);
        return tk::make<tk::Stepper>({
            .key = p.getWidgetKey(),
            .steps = steps,
            // The stepper shows a step outside the range as the nearest one, and says so.
            .currentStep = int(std::clamp<std::int64_t>(current, -1, std::int64_t(steps.size()))),
            .type = p.getValue<QString>(Value(u"type"_qs)) == u"horizontal"
                        ? tk::StepperType::horizontal
                        : tk::StepperType::vertical,
            .onStepTapped = onStepTapped,
            .onStepContinue = runFromStepper(context, onStepContinue),
            .onStepCancel = runFromStepper(context, onStepCancel),
        });
    }});
}

} // namespace quorl
