#pragma once

// The studio shell's sidebar and top bar: each shows its chrome document ("chrome/sidebar",
// "chrome/topbar") and falls back to a native body built here. Both read the window's shell
// services; the shell hands them its palette opener and its current route.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/view.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

inline constexpr double kStudioSidebarWidth = 232;
inline constexpr double kStudioTopbarHeight = 56;

// The sidebar, kStudioSidebarWidth wide.
[[nodiscard]] tk::ViewPtr studioSidebar(std::shared_ptr<const AiShellServices> services,
                                        QString route);

// The top bar, kStudioTopbarHeight high; `openPalette` opens the command palette and
// `paletteLabel` is the palette binding's label ("Ctrl+K"), empty without one.
[[nodiscard]] tk::ViewPtr studioTopbar(std::shared_ptr<const AiShellServices> services,
                                       std::function<void()> openPalette, QString paletteLabel);

// A circle of `diameter` in `color` with one or two white letters.
[[nodiscard]] tk::ViewPtr studioAvatar(const QString& letters, double diameter, tk::Color color);

// The avatar of a chat message, 28 by 28: the user's letter on the primary gradient, the
// agent's short label (its brand's, else its role's) or a neutral mark for the system.
enum class MessageAvatarRole { user, agent, system };
struct AgentBrand {
    QString shortLabel;
    tk::Color color;
};
[[nodiscard]] tk::ViewPtr messageAvatar(MessageAvatarRole role, const QString& letter,
                                        const std::optional<AgentBrand>& brand,
                                        const std::optional<QString>& agentRole);
// The agent's label: the brand's short label, else "Br", "Ha", "Vi", "Gw" for the roles
// "brain", "hands", "vision", "gateway", else "AI".
[[nodiscard]] QString agentAvatarLabel(const std::optional<AgentBrand>& brand,
                                       const std::optional<QString>& agentRole);

// The studio logo: the mark at `height` followed by a small "AI" chip.
[[nodiscard]] tk::ViewPtr studioBrandLogo(double height);

} // namespace quorl
