/*
 * Chooses a theme for an app and hands it down the view tree. MaterialApp picks light or dark in a
 * builder below the app root and wraps the home view in Theme, the Cupertino theme and the default
 * text style. Theme puts its data into an inherited view, where Theme::of finds it again from a
 * descendant's context.
 */
#include "toolkit/material/theme.h"

#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/media_query.h"

namespace tk {

namespace {

class InheritedTheme final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        ThemeData data{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(InheritedTheme)
    explicit InheritedTheme(Props props)
        : InheritedView(props.key, props.child)
        , m_data(std::move(props.data))
    {}
    const ThemeData& data() const { return m_data; }
    bool updateShouldNotify(const InheritedView& oldView) const override
    {
        // Compares by value, so a rebuild with an equal theme does not notify dependents although
        // the data object is a new one.
        return static_cast<const InheritedTheme&>(oldView).m_data != m_data;
    }

private:
    ThemeData m_data;
};

// Maps the Material colours to their Cupertino counterparts, so that controls of both kinds match
// when the app gives no Cupertino theme.
CupertinoThemeData cupertinoFrom(const ThemeData& theme)
{
    return CupertinoThemeData{.brightness = theme.brightness,
                              .primaryColor = theme.colorScheme.primary,
                              .primaryContrastingColor = theme.colorScheme.onPrimary,
                              .scaffoldBackgroundColor = theme.scaffoldBackgroundColor,
                              .barBackgroundColor = theme.colorScheme.surfaceContainer};
}

} // namespace

const ThemeData& Theme::of(BuildContext& context)
{
    // Read without a copy: a screen of controls asks for it once per control and build.
    static const ThemeData fallback = ThemeData::light();
    const InheritedTheme* theme = context.dependOn<InheritedTheme>();
    // A reference is returned, so both choices must outlive the call: one lives in the inherited
    // view, the other is static. Code that keeps the theme for longer should copy it.
    return theme ? theme->data() : fallback;
}

ViewPtr Theme::build(BuildContext&) const
{
    return make<InheritedTheme>(
        {.data = m_props.data,
         .child = make<IconTheme>({.data = m_props.data.iconTheme, .child = m_props.child})});
}

ViewPtr MaterialApp::build(BuildContext&) const
{
    // The builder runs after this method has returned, so it captures a copy of the props and not
    // this.
    const Props props = m_props;
    ViewPtr themed = make<Builder>({.builder = [props](BuildContext& context) {
        // The context is the builder's own, below the app root, where the media query can be
        // found. The desktop's brightness is asked for only in system mode.
        const bool dark = props.themeMode == ThemeMode::dark ||
                          (props.themeMode == ThemeMode::system &&
                           MediaQuery::platformBrightnessOf(context) == Brightness::dark);
        // Without a dark theme the stock one is used; nothing of a customised light theme carries
        // over.
        const ThemeData theme = dark ? props.darkTheme.value_or(ThemeData::dark()) : props.theme;
        const ColorScheme& scheme = theme.colorScheme;
        // In the default text style, onSurface only fills in a missing colour; one set in
        // bodyMedium wins.
        return make<Theme>(
            {.data = theme,
             .child = make<CupertinoTheme>(
                 {.data = props.cupertinoTheme.value_or(cupertinoFrom(theme)),
                  .child = DefaultTextStyle::merge({.style = theme.textTheme.bodyMedium.mergedOver(
                                                        TextStyle{.color = scheme.onSurface}),
                                                    .child = props.home})})});
    }});
    return make<AppRoot>({.locale = m_props.locale, .child = themed});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Theme)
TK_DEFINE_VIEW_FACTORY(tk::MaterialApp)
