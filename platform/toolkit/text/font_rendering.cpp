#include "toolkit/text/font_rendering.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

// Qt's FreeType library of the calling thread: exported by QtGui, not declared in its public
// headers.
FT_Library qt_getFreetype();

namespace tk {

void ensureGlyphRenderingSettings()
{
    FT_Library library = qt_getFreetype();
    if (!library)
        return;
    FT_Bool off = 0;
    if (FT_Property_Get(library, "cff", "no-stem-darkening", &off) == 0 && off)
        return;
    FT_Bool yes = 1;
    FT_Property_Set(library, "cff", "no-stem-darkening", &yes);
}

} // namespace tk
