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
    // The system blue, background and translucent bar colours of each brightness.
    if (!out.primaryColor)
        out.primaryColor = dark ? Color(0xFF0A84FF) : Color(0xFF007AFF);
    if (!out.primaryContrastingColor)
        out.primaryContrastingColor = dark ? Color(0xFF000000) : Color(0xFFFFFFFF);
    if (!out.scaffoldBackgroundColor)
        out.scaffoldBackgroundColor = dark ? Color(0xFF000000) : Color(0xFFFFFFFF);
    if (!out.barBackgroundColor)
        out.barBackgroundColor = dark ? Color(0xF01D1D1D) : Color(0xF0F9F9F9);
    const TextStyle base{.color = dark ? Color(0xFFFFFFFF) : Color(0xFF000000),
                         .fontFamily = kInterFamily,
                         .fontSize = 17,
                         .letterSpacing = -0.41};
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
