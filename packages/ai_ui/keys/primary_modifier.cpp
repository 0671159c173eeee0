/*
 * Tests the Control bit in the current binding's keyboard state; other held modifiers do not
 * change the answer.
 */
#include "ai_ui/keys/primary_modifier.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/keyboard_state.h"
#include "toolkit/widgets/binding.h"

namespace quorl {

bool isPrimaryModifierPressed()
{
    return tk::Binding::current().keyboard().modifiers() & tk::kControlModifier;
}

} // namespace quorl
