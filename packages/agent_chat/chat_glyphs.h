/*
 * Gives each icon the chat draws a named inline function around one code point, so callers write a
 * name and not a number. The values lie in Unicode's Private Use Area, where a code point has no
 * meaning of its own: each must match the Lucide font the toolkit draws with, and another font
 * would show something else or an empty box.
 */
#pragma once

// The chat's line glyphs in the Lucide icon font, by what they show.

#include "toolkit/widgets/icon.h"

namespace quorl::chat_glyphs {

// Inline, so that several source files can include this header without duplicate definitions at
// link time.
inline tk::IconData loader()
{
    return tk::IconData::lucide(0xe10a);
}
inline tk::IconData document()
{
    return tk::IconData::lucide(0xe0cc);
}
inline tk::IconData filePlus()
{
    return tk::IconData::lucide(0xe0c9);
}
inline tk::IconData pencil()
{
    return tk::IconData::lucide(0xe1f9);
}
inline tk::IconData terminal()
{
    return tk::IconData::lucide(0xe181);
}
inline tk::IconData magnifier()
{
    return tk::IconData::lucide(0xe151);
}
inline tk::IconData eye()
{
    return tk::IconData::lucide(0xe0ba);
}
inline tk::IconData bot()
{
    return tk::IconData::lucide(0xe1bb);
}
inline tk::IconData check()
{
    return tk::IconData::lucide(0xe06c);
}
inline tk::IconData wrench()
{
    return tk::IconData::lucide(0xe1b1);
}
// Used by the composer's fallback line, which sets size and colour itself; the glyph carries
// neither.
inline tk::IconData warning()
{
    return tk::IconData::lucide(0xe193);
}
inline tk::IconData history()
{
    return tk::IconData::lucide(0xe1f5);
}
inline tk::IconData shield()
{
    return tk::IconData::lucide(0xe158);
}
inline tk::IconData person()
{
    return tk::IconData::lucide(0xe19f);
}
inline tk::IconData lock()
{
    return tk::IconData::lucide(0xe10b);
}
inline tk::IconData cross()
{
    return tk::IconData::lucide(0xe1b2);
}
inline tk::IconData circleCheck()
{
    return tk::IconData::lucide(0xe226);
}
inline tk::IconData circle()
{
    return tk::IconData::lucide(0xe076);
}
// Each chevron direction has its own code point, so none is drawn by rotating another.
inline tk::IconData chevronDown()
{
    return tk::IconData::lucide(0xe06d);
}
inline tk::IconData chevronRight()
{
    return tk::IconData::lucide(0xe06f);
}
inline tk::IconData help()
{
    return tk::IconData::lucide(0xe082);
}
inline tk::IconData info()
{
    return tk::IconData::lucide(0xe0f9);
}
// A different glyph from warning() and info(); the three are not interchangeable.
inline tk::IconData alert()
{
    return tk::IconData::lucide(0xe077);
}
inline tk::IconData chevronLeft()
{
    return tk::IconData::lucide(0xe06e);
}
inline tk::IconData download()
{
    return tk::IconData::lucide(0xe0b2);
}
inline tk::IconData retry()
{
    return tk::IconData::lucide(0xe145);
}
inline tk::IconData activity()
{
    return tk::IconData::lucide(0xe038);
}
inline tk::IconData arrowDown()
{
    return tk::IconData::lucide(0xe042);
}
inline tk::IconData arrowUp()
{
    return tk::IconData::lucide(0xe04a);
}

} // namespace quorl::chat_glyphs
