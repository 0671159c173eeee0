#pragma once

// Stepper: a sequence of steps, each with a numbered circle, a title and an optional subtitle;
// the current step shows its content and the Continue and Cancel buttons (in the ambient
// language) under it. Vertical steppers stack the steps with the current one open; horizontal
// ones put the headers in a row joined by lines, with the current step's content below.
//
// The circle shows the step's number (indexed, disabled), a pencil (editing), a tick (complete)
// or, for an error, a warning sign in the error colour. Active steps use the primary colour.
// Tapping a header that is not disabled reports its index; a current step outside the steps is
// shown as the nearest one, reported once.

#include "toolkit/widgets/component.h"

#include <functional>
#include <optional>
#include <vector>

namespace tk {

enum class StepState { indexed, editing, complete, disabled, error };
enum class StepperType { vertical, horizontal };

struct Step {
    ViewPtr title{};
    ViewPtr subtitle{};
    ViewPtr content{};
    StepState state = StepState::indexed;
    bool isActive = false;
};

class Stepper final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<Step> steps{};
        int currentStep = 0;
        StepperType type = StepperType::vertical;
        std::function<void(int)> onStepTapped{};
        std::function<void()> onStepContinue{};
        std::function<void()> onStepCancel{};
    };
    TK_VIEW_CLASS(Stepper)
    TK_VIEW_FACTORY(Stepper)
    explicit Stepper(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
