#pragma once

// The data elements of the studio shell's own documents:
//   "NavData"      the navigation destinations ("items": {route, icon, label, active, badge,
//                  action "navigate:" + route}, "count") for the "route" given;
//   "SidebarData"  the workspace switcher ("mode", "ctaAction", "workspace", "workspaces",
//                  "count", "quota", "showUpgrade");
//   "TopbarData"   the account ("user", "accounts"), "modelStatus", the notifications
//                  ("unread", "count", "notifications") and the theme ("isDark", "themeMode",
//                  "themes");
//   "ChromeData"   one JSON asset of the editor chrome bundle ("src" in, "data" and "count" out).
// Each publishes silently on its first pass and with notification on every change of what it
// reads; the action strings it publishes are the shell's and the sidebar's (shell_actions.h) or
// "navigate:" + route for the router.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"

#include "editor_builders/data_element.h"

#include <memory>

namespace quorl {

class NavDataBuilder final : public EditorDataBuilder {
public:
    explicit NavDataBuilder(std::shared_ptr<const AiShellServices> services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<const AiShellServices> m_services;
};

class SidebarDataBuilder final : public EditorDataBuilder {
public:
    explicit SidebarDataBuilder(std::shared_ptr<const AiShellServices> services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<const AiShellServices> m_services;
};

class TopbarDataBuilder final : public EditorDataBuilder {
public:
    explicit TopbarDataBuilder(std::shared_ptr<const AiShellServices> services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<const AiShellServices> m_services;
};

// Reads a text asset of the editor chrome bundle by its path, or none.
using ChromeStringLoader = std::function<Task<std::optional<QString>>(QString path)>;

class ChromeDataBuilder final : public EditorDataBuilder {
public:
    explicit ChromeDataBuilder(ChromeStringLoader loader);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    ChromeStringLoader m_loader;
};

} // namespace quorl
