#pragma once

// AiAppShell: the frame around every studio screen of an editor window: the sidebar on the left,
// the top bar above the screen, and the screen. It shows the window's shell state in the editor
// theme (dark or light by the shell controller), in the editor's language picked from the
// desktop's preferred languages, routes the action strings of the screen and of its own two
// documents (handleShellAction; a string it does not take travels on to the scope above the
// shell), opens the command palette on the key map's "palette" binding, hands key strokes to the
// key map while it captures one, and tells the shell controller when the desktop's brightness
// changes. A full-screen route shows the screen alone.
//
// Made by the studio's "AiAppShell" element around the screen of the current route; engine thread
// only. Its state lives as long as the element: a new route rebuilds it with the new screen.

#include "ai_ui/shell/ai_shell_services.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <memory>

namespace quorl {

class AiAppShell final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // The current route path; "/home" when the router gives none.
        QString route = QStringLiteral("/home");
        bool fullscreen = false;
        std::shared_ptr<const AiShellServices> services{};
        // The route's screen; none shows an empty area.
        tk::ViewPtr screen{};
    };
    TK_VIEW_CLASS(AiAppShell)
    TK_VIEW_FACTORY(AiAppShell)
    explicit AiAppShell(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
