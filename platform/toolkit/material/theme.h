#pragma once

// Theme gives its subtree a ThemeData (and its icon theme); Theme::of reads the nearest one, the
// light default where there is none.
//
// MaterialApp is the root of a Material app: the app root (media query, localisations,
// direction), the light or dark theme by the theme mode and the desktop's brightness, the
// Cupertino theme that follows it, and the default text style and icon theme of the theme.

#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/material/theme_data.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/inherited.h"

namespace tk {

class Theme final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ThemeData data{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Theme)
    TK_VIEW_FACTORY(Theme)
    explicit Theme(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}

    // The nearest theme's data (the light theme without one); valid while the subtree is built.
    static const ThemeData& of(BuildContext& context);
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

enum class ThemeMode { system, light, dark };

class MaterialApp final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ThemeData theme = ThemeData::light();
        std::optional<ThemeData> darkTheme{};
        ThemeMode themeMode = ThemeMode::system;
        // Derived from the chosen theme when absent.
        std::optional<CupertinoThemeData> cupertinoTheme{};
        std::optional<QString> locale{};
        ViewPtr home{};
    };
    TK_VIEW_CLASS(MaterialApp)
    TK_VIEW_FACTORY(MaterialApp)
    explicit MaterialApp(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}

    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
