#pragma once

// QuorlAmbientTheme: the view around a rendered tree that applies the theme its ambient scope
// publishes under "theme" as the toolkit's material and cupertino theme data (with the default
// text style and icon colour of the theme's on-surface colour), and rebuilds when that theme
// changes. It also feeds the scope's theme controller with the platform brightness and the view
// width, and the scope's strings controller with the platform locale, after the frame in which it
// read them, never during a build.
//
// The view re-reads "theme" whenever the scope registers or unregisters an API, so a controller
// that replaced a disposed one is followed.
//
// The scope is the one given, else the engine's default scope; it must outlive the view. Engine
// thread only.

#include "toolkit/widgets/component.h"

namespace quorl {

class QuorlAmbientScope;
class QuorlSubscribeVariable;

// The child under the toolkit theme of a published theme map, applied as the ambient theme view
// applies its scope's (every colour role, surfaces, text and icon colours), and built again
// whenever the variable's value changes: what a Theme element pinned to a mode shows. A value
// that is no map leaves the child unwrapped.
[[nodiscard]] tk::ViewPtr quorlThemedBy(std::shared_ptr<QuorlSubscribeVariable> theme,
                                        tk::ViewPtr child);

class QuorlAmbientTheme final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::ViewPtr child{};
        // Null: the engine's default scope.
        QuorlAmbientScope* scope = nullptr;
    };
    TK_VIEW_CLASS(QuorlAmbientTheme)
    TK_VIEW_FACTORY(QuorlAmbientTheme)
    explicit QuorlAmbientTheme(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}

    // Process-wide switches, all on at start. Hosts that set a value themselves (the preview
    // guest, the editor's artboard) switch off the one they set and call the controllers
    // directly.
    static bool followSystemBrightness;
    static bool followSystemLocale;
    static bool followViewWidth;

    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
