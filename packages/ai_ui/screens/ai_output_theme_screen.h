#pragma once

// AiOutputThemeScreen: the studio's "/output-theme" destination, a sample screen on fixed data.
// The user picks the colour theme of the generated design (light, dark, or following the
// system, apart from the editor's own theme) and may tint it with the sample brand kit's accent;
// a sample page in the middle shows the choice at once. The choice lives only in the screen's
// state: nothing is stored, applied or sent, and "Apply to all screens" only shows a toast.
//
// It shows the chrome document "chrome/output_theme" (handed none of the state, handling no
// action of its own) and the native body below when the document cannot be shown.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

namespace quorl {

enum class OutputTheme { light, dark, system };

// The colours of the sample page in one concrete theme.
struct OutputPalette {
    tk::Color background;
    tk::Color surface;
    tk::Color surfaceRaised;
    tk::Color border;
    tk::Color textPrimary;
    tk::Color textSecondary;
    tk::Color textMuted;
    tk::Color accent;
    tk::Color onAccent;
    tk::Color success;

    static const OutputPalette& light();
    static const OutputPalette& dark();
    friend bool operator==(const OutputPalette&, const OutputPalette&) = default;
};

// The sample brand kit "Acme Red": its accent, and the lighter one a dark page is tinted with.
inline constexpr tk::Color kAcmeRedAccent{0xFFFF5A36};
inline constexpr tk::Color kAcmeRedAccentOnDark{0xFFFF7A5C};

// The WCAG relative luminance of a colour (its alpha ignored).
[[nodiscard]] double relativeLuminance(tk::Color color);

// Whether the sample page is dark: `dark`, or `system` while the editor's page background has a
// luminance below 0.5 (one that is not a number counts as light).
[[nodiscard]] bool outputPageIsDark(OutputTheme theme, double editorPageLuminance);
[[nodiscard]] const OutputPalette& outputPalette(OutputTheme theme, double editorPageLuminance);
// The palette's accent, or the brand's while the tint is on.
[[nodiscard]] tk::Color outputAccent(OutputTheme theme, bool brandTint, double editorPageLuminance);

// "Light" / "Светлая", ...
[[nodiscard]] QString outputThemeName(OutputTheme theme, bool russian);
// The properties pane's two values: the theme's name, and "On — Acme Red" or "Off".
[[nodiscard]] QString outputTintValue(bool brandTint, bool russian);
// The apply toast's text.
[[nodiscard]] QString outputAppliedText(OutputTheme theme, bool russian);

class AiOutputThemeScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        ChromeMarkupLoader chromeLoader{};
    };
    TK_VIEW_CLASS(AiOutputThemeScreen)
    TK_VIEW_FACTORY(AiOutputThemeScreen)
    explicit AiOutputThemeScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The screen's state: the chosen theme, the tint and the toast. Public so that tests read it.
class AiOutputThemeScreenState final : public tk::State<AiOutputThemeScreen> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override;

    OutputTheme theme() const { return m_theme; }
    bool brandTint() const { return m_brandTint; }
    bool showApplied() const { return m_showApplied; }

    void selectTheme(OutputTheme theme);
    void toggleBrandTint();
    // Shows the toast and schedules its hide; an earlier hide still pending is not postponed.
    void showApplySnackbar();

private:
    tk::ViewPtr nativeBody(tk::BuildContext& context);
    tk::ViewPtr controlsPane(tk::BuildContext& context);
    tk::ViewPtr canvasPane(tk::BuildContext& context);
    tk::ViewPtr propertiesPane(tk::BuildContext& context);

    OutputTheme m_theme = OutputTheme::light;
    bool m_brandTint = false;
    bool m_showApplied = false;
};

} // namespace quorl
