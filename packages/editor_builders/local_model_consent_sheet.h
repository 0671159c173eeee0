#pragma once

// The question before the editor downloads local models: a modal dialog 520 wide on a
// transparent ground, in the editor theme of the context (dark without one), showing the chrome
// screen "chrome/local_models" (the question, the models' sizes, Allow and Not now), or, while it
// cannot show, a native body with the question and the two answers. Only an answer closes it: a
// tap outside and Escape do not. The answer goes to the local-model services (answerConsent);
// the dialog closes once they hold one, whichever way it was given.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"

#include "async/task.h"

#include <memory>

namespace tk {
class BuildContext;
}

namespace quorl {

class LocalModelServices;

inline constexpr double kLocalModelConsentWidth = 520;

// Completes when the dialog has closed: true when downloads were allowed. Without services
// nothing can be answered, and the dialog does not open (false).
[[nodiscard]] Task<bool> showLocalModelConsent(tk::BuildContext& context,
                                               ChromeMarkupLoader loadMarkup,
                                               std::shared_ptr<LocalModelServices> services);

} // namespace quorl
