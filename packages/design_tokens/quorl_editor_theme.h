#pragma once

// The editor's own look: a palette with its shadows, gradients and syntax colours for one
// brightness, the interface and code fonts, and the type, spacing and radius scales. Native editor
// views read it from their view context (QuorlEditorTheme::of); the editor's markup screens get the
// palette as a theme document.
//
// The theme travels in an inherited scope that sits beside the toolkit theme it makes
// (EditorThemeScope), so lookups below any view that uses the editor's theme data find it.
//
// Immutable values; any thread. The scope view is used on its engine's thread.

#include "design_tokens/quorl_colors.h"

#include "base/value.h"
#include "toolkit/foundation/brightness.h"
#include "toolkit/material/theme_data.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/painting/gradient.h"
#include "toolkit/widgets/inherited.h"

#include <array>
#include <functional>

namespace quorl {

struct QuorlShadows {
    std::vector<tk::BoxShadow> lift;
    std::vector<tk::BoxShadow> pop;
    // Casts to the left, for panels that slide in from the right edge.
    std::vector<tk::BoxShadow> drawer;

    static const QuorlShadows& dark();
    static const QuorlShadows& light();
};

struct QuorlGradients {
    tk::LinearGradient primary;
    tk::LinearGradient warm;

    static const QuorlGradients& dark();
    static const QuorlGradients& light();
};

// Seven colours that no editor view assigns roles to; the code editor's highlighting has its own.
struct QuorlSyntaxTokens {
    std::array<tk::Color, 7> colors{};

    static const QuorlSyntaxTokens& dark();
    static const QuorlSyntaxTokens& light();
};

// Font families: the interface in Inter (shipped with the tokens), code in the platform monospace.
inline constexpr char16_t kQuorlInterfaceFontFamily[] = u"packages/quorl_design_tokens/Inter";
inline constexpr char16_t kQuorlCodeFontFamily[] = u"monospace";

struct QuorlScaleStep {
    const char* name;
    double value;
};
// Font sizes in logical pixels, largest first.
inline constexpr std::array<QuorlScaleStep, 8> kQuorlTypeScale{{{"2xl", 24},
                                                                {"xl", 20},
                                                                {"lg", 17},
                                                                {"base", 16},
                                                                {"md", 14},
                                                                {"sm", 12},
                                                                {"xs", 11},
                                                                {"2xs", 10}}};
inline constexpr std::array<QuorlScaleStep, 11> kQuorlSpacingScale{{{"sp-1", 4},
                                                                    {"sp-2", 8},
                                                                    {"sp-3", 12},
                                                                    {"sp-4", 16},
                                                                    {"sp-5", 20},
                                                                    {"sp-6", 24},
                                                                    {"sp-7", 32},
                                                                    {"sp-8", 40},
                                                                    {"sp-9", 48},
                                                                    {"sp-10", 56},
                                                                    {"sp-11", 64}}};
// "rad-pill" is a pill (shown as "∞").
inline constexpr std::array<QuorlScaleStep, 5> kQuorlRadiusScale{
    {{"rad-sm", 4}, {"rad-md", 8}, {"rad-lg", 12}, {"rad-xl", 16}, {"rad-pill", 999}}};

class QuorlEditorTheme {
public:
    static const QuorlEditorTheme& dark();
    static const QuorlEditorTheme& light();

    [[nodiscard]] tk::Brightness brightness() const { return m_brightness; }
    [[nodiscard]] const QuorlColors& colors() const { return *m_colors; }
    [[nodiscard]] const QuorlSyntaxTokens& syntax() const { return *m_syntax; }
    [[nodiscard]] const QuorlShadows& shadows() const { return *m_shadows; }
    [[nodiscard]] const QuorlGradients& gradients() const { return *m_gradients; }

    // The editor theme of the nearest scope above the context, or null.
    [[nodiscard]] static const QuorlEditorTheme* maybeOf(tk::BuildContext& context);
    // The same, or the dark theme when no scope is above.
    [[nodiscard]] static const QuorlEditorTheme& of(tk::BuildContext& context);

    // The toolkit theme in these colours.
    [[nodiscard]] tk::ThemeData toThemeData() const;
    // No blending: this theme below 0.5, `other` from 0.5 on; this theme when other is null.
    [[nodiscard]] const QuorlEditorTheme& lerp(const QuorlEditorTheme* other, double t) const;
    // {"brightness", "colors": token map, "typography": {"fontFamily", "fontFamilyMono"}}, the
    // theme document the editor's markup screens read.
    [[nodiscard]] Value toThemeDocument() const;

    friend bool operator==(const QuorlEditorTheme& a, const QuorlEditorTheme& b)
    {
        return &a == &b;
    }

private:
    QuorlEditorTheme(tk::Brightness brightness, const QuorlColors& colors,
                     const QuorlSyntaxTokens& syntax, const QuorlShadows& shadows,
                     const QuorlGradients& gradients);

    tk::Brightness m_brightness;
    const QuorlColors* m_colors;
    const QuorlSyntaxTokens* m_syntax;
    const QuorlShadows* m_shadows;
    const QuorlGradients* m_gradients;
};

// Attaches an editor theme, and the toolkit theme made from it, to a subtree.
class EditorThemeScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        const QuorlEditorTheme* theme = &QuorlEditorTheme::dark();
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(EditorThemeScope)
    TK_VIEW_FACTORY(EditorThemeScope)
    explicit EditorThemeScope(Props props);

    // The subtree in the editor theme and the toolkit theme made from it.
    [[nodiscard]] static tk::ViewPtr wrap(const QuorlEditorTheme& theme, tk::ViewPtr child);
    // A route builder whose view is built under the editor theme `opener` is in. Dialogs and
    // menus open in the overlay, above the theme of the view that opened them. An opener above
    // every theme scope (a window's own context) gives the theme of the outermost scope below it.
    [[nodiscard]] static std::function<tk::ViewPtr(tk::BuildContext&)>
    themedLike(tk::BuildContext& opener, std::function<tk::ViewPtr(tk::BuildContext&)> builder);

    [[nodiscard]] const QuorlEditorTheme& theme() const { return *m_theme; }
    bool updateShouldNotify(const tk::InheritedView& oldView) const override
    {
        return static_cast<const EditorThemeScope&>(oldView).m_theme != m_theme;
    }

private:
    const QuorlEditorTheme* m_theme;
};

} // namespace quorl
