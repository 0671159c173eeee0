/*
 * Resolves the icon settings at a place in the tree by laying set fields of nearer themes over
 * inherited ones, with the fallback beneath.
 */
#include "toolkit/widgets/icon_theme.h"

#include "toolkit/widgets/component.h"

namespace tk {

IconThemeData IconThemeData::merge(const IconThemeData& other) const
{
    return {other.size ? other.size : size, other.color ? other.color : color,
            other.opacity ? other.opacity : opacity};
}

IconThemeData IconTheme::of(BuildContext& context)
{
    const IconTheme* theme = context.dependOn<IconTheme>();
    return theme ? IconThemeData::fallback().merge(theme->m_data) : IconThemeData::fallback();
}

ViewPtr IconTheme::merge(IconThemeData data, ViewPtr child, KeyPtr key)
{
    // The Builder supplies a context at the place where the new theme is inserted, so the
    // inherited theme is looked up there during the build.
    return make<Builder>({.key = std::move(key), .builder = [data, child](BuildContext& context) {
                              return make<IconTheme>(
                                  {.data = IconTheme::of(context).merge(data), .child = child});
                          }});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::IconTheme)
