#pragma once

// The toggle and slider elements: "Checkbox", "Radio", "Switch", "Slider", "CupertinoSwitch" and
// "CupertinoSlider". Each is
// controlled: it shows what its "value" holds at the last build and reports a user's change to
// its "onChanged" callback with the argument "value" (the new boolean, none for a tristate
// checkbox's mixed state, the radio's own value, or the slider's number); the markup stores it
// and the rebuild shows it. Only a callback value gives a handler (an action text does not);
// without one the control is disabled.

#include "render/builder_kinds.h"

namespace quorl {

#define QUORL_TOGGLE_BUILDER(Name)                                                                 \
    class Name final : public QuorlWidgetBuilder {                                                 \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;  \
    };

QUORL_TOGGLE_BUILDER(QuorlCheckboxBuilder)
QUORL_TOGGLE_BUILDER(QuorlRadioBuilder)
QUORL_TOGGLE_BUILDER(QuorlSwitchBuilder)
QUORL_TOGGLE_BUILDER(QuorlSliderBuilder)
QUORL_TOGGLE_BUILDER(QuorlCupertinoSwitchBuilder)
QUORL_TOGGLE_BUILDER(QuorlCupertinoSliderBuilder)

#undef QUORL_TOGGLE_BUILDER

// The toggle builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeToggleBuilder(const QString& name);

} // namespace quorl
