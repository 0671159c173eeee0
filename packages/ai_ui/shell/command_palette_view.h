#pragma once

// The command palette on screen: a modal dialog over the window whose face is the chrome
// document "chrome/components/command_palette.quorl", centred and above the middle. The palette's
// controller is made with the dialog (over a fresh catalogue, so the project lists are current)
// and reaches the document's CommandPaletteData element through CommandPaletteScope. The
// document's "palette:..." strings drive it; the native fallback is empty, so a palette whose
// document cannot be shown is only the barrier, closed by a tap on it.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"
#include "ai_ui/shell/recent_project_info.h"

#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/routes.h"

#include <memory>
#include <vector>

namespace quorl {

class CommandPaletteController;

class CommandPaletteScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<CommandPaletteController> controller{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(CommandPaletteScope)
    TK_VIEW_FACTORY(CommandPaletteScope)
    explicit CommandPaletteScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_controller(std::move(props.controller))
    {}

    // The palette's controller above the context, or null; the caller rebuilds when it changes.
    [[nodiscard]] static std::shared_ptr<CommandPaletteController> of(tk::BuildContext& context);
    bool updateShouldNotify(const tk::InheritedView& oldView) const override;

private:
    std::shared_ptr<CommandPaletteController> m_controller;
};

struct CommandPaletteRequest {
    std::vector<RecentProjectInfo> known;
    std::vector<RecentProjectInfo> recent;
    bool russian = false;
    ChromeMarkupLoader chromeLoader;
    std::function<void(const QString& route)> goToRoute;
    std::function<void(const QString& path)> openProject;
    std::function<void()> openFromDisk;
};

// Opens the palette; completes when it closes.
[[nodiscard]] tk::RouteFuture showCommandPalette(tk::BuildContext& context,
                                                 CommandPaletteRequest request);

} // namespace quorl
