#pragma once

// "AiStudio": puts the studio shell of a project window into a screen. The shell itself is the
// application's: the builder asks the host hook for it with the element's pane order. The
// studio keeps the last project and the recent projects in the renderer's default storage, so
// without one the element does not build (a build failure with the message below).
//
// Engine thread only.

#include "render/builder_kinds.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

inline constexpr char16_t kAiStudioNeedsStorage[] =
    u"QuorlRegister.defaultStorage is null — AiStudio needs an app-level QuorlStorageInterface "
    u"to persist lastProjectRoot / recent projects.";

// Makes the studio shell view for a pane order (none: the shell's default); each call makes a
// new shell with its own controller.
using AiStudioHost = std::function<tk::ViewPtr(const std::optional<QString>& order)>;

class QuorlAiStudioBuilder final : public QuorlWidgetBuilder {
public:
    explicit QuorlAiStudioBuilder(AiStudioHost host);
    // The child is ignored.
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;

private:
    AiStudioHost m_host;
};

} // namespace quorl
