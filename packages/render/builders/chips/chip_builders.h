#pragma once

// The chips: "Chip", "ChoiceChip", "FilterChip", "InputChip" and "ActionChip", each from a
// required "label" child (without a label view the element is the empty box), an optional
// "avatar" (and for Chip and InputChip a "deleteIcon") child, and the shared styling parameters.
//
// Selection is controlled: "onSelected" is called with {"selected": new state} and the document's
// variable behind "selected" changes what the chip shows. The press and delete handlers
// ("onPressed", "onDeleted") run from the chip's own place, so an action text reaches the nearest
// action handler above the chip.

#include "render/builder_kinds.h"

namespace quorl {

#define QUORL_CHIP_BUILDER(Name)                                                                   \
    class Name final : public QuorlMultiWidgetBuilder {                                            \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params,                                            \
                          const std::vector<QuorlElementRef>& children) const override;            \
    };

QUORL_CHIP_BUILDER(QuorlChipBuilder)
QUORL_CHIP_BUILDER(QuorlChoiceChipBuilder)
QUORL_CHIP_BUILDER(QuorlFilterChipBuilder)
QUORL_CHIP_BUILDER(QuorlInputChipBuilder)
QUORL_CHIP_BUILDER(QuorlActionChipBuilder)

#undef QUORL_CHIP_BUILDER

// The chip builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeChipBuilder(const QString& name);

} // namespace quorl
