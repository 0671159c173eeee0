/*
 * Maps icon names to Lucide glyphs through one table that is built on the first call and only read
 * after that, so the lookup always has an answer to return.
 */
#include "ai_ui/shell/studio_icons.h"

#include <QHash>

namespace quorl {

tk::IconData studioIcon(const QString& name)
{
    static const QHash<QString, char32_t> glyphs{
        {u"house"_qs, 0xe0f5},
        {u"folder"_qs, 0xe0d7},
        {u"layout_template"_qs, 0xe207},
        {u"palette"_qs, 0xe1dd},
        {u"globe"_qs, 0xe0e8},
        {u"history"_qs, 0xe1f5},
        {u"settings"_qs, 0xe154},
        {u"file_code_2"_qs, 0xe45e},
        {u"sun_moon"_qs, 0xe2b2},
        {u"plus"_qs, 0xe13d},
        {u"folder_open"_qs, 0xe247},
        {u"search"_qs, 0xe151},
        {u"bell"_qs, 0xe059},
        {u"sun"_qs, 0xe178},
        {u"moon"_qs, 0xe11e},
        {u"help_circle"_qs, 0xe082},
        {u"chevrons_up_down"_qs, 0xe211},
        {u"check"_qs, 0xe06c},
        {u"user"_qs, 0xe19f},
    };
    // Names match by exact case, so "House" misses the table and gets 0x2022, the bullet
    // character.
    return tk::IconData::lucide(glyphs.value(name, 0x2022));
}

} // namespace quorl
