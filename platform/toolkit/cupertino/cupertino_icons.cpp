/*
 * Turns a ligature name into icon data for one font and gathers the header's names.
 */
#include "toolkit/cupertino/cupertino_icons.h"

#include "toolkit/text/font_registry.h"

namespace tk {

IconData CupertinoIcons::named(const QString& name)
{
    return IconData::ligature(name, kCupertinoIconsFamily);
}

QStringList CupertinoIcons::componentNames()
{
    return {back(), forward(), checkmark()};
}

} // namespace tk
