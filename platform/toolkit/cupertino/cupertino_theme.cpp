#include "toolkit/cupertino/cupertino_theme.h"

#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/media_query.h"

namespace tk {

CupertinoThemeData CupertinoThemeData::resolve(Brightness fallbackBrightness) const
{
    const Brightness b = brightness.value_or(fallbackBrightness);
    const bool dark = b == Brightness::dark;
    CupertinoThemeData out = *this;
    out.brightness = b;
    if (!out.primaryColor)
        out.primaryColor = ios::kSystemBlue.resolve(b);
    if (!out.primaryContrastingColor)
        out.primaryContrastingColor = Color(0xFFFFFFFF);
    if (!out.scaffoldBackgroundColor)
        out.scaffoldBackgroundColor = ios::kSystemBackground.resolve(b);
    // The translucent bar colours of each brightness.
    if (!out.barBackgroundColor)
        out.barBackgroundColor = dark ? Color(0xF01D1D1D) : Color(0xF0F9F9F9);
    const TextStyle base{.color = ios::kLabel.resolve(b),
                         .fontFamily = kInterFamily,
                         .fontSize = ios::kBodyFontSize,
                         .letterSpacing = ios::kBodyLetterSpacing};
    out.textStyle = textStyle ? textStyle->mergedOver(base) : base;
    return out;
}

CupertinoThemeData CupertinoTheme::of(BuildContext& context)
{
    const CupertinoTheme* theme = context.dependOn<CupertinoTheme>();
    const CupertinoThemeData data = theme ? theme->m_data : CupertinoThemeData{};
    const Brightness fallback =
        data.brightness ? *data.brightness : MediaQuery::platformBrightnessOf(context);
    return data.resolve(fallback);
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoTheme)
