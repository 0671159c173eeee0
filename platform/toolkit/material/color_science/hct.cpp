/*
 * Builds each Hct from an ARGB value: from() solves for one first, and the constructor measures
 * hue, chroma and tone back from it, so they may differ from those requested.
 */
#include "toolkit/material/color_science/hct.h"

#include "toolkit/material/color_science/cam16.h"
#include "toolkit/material/color_science/hct_solver.h"

namespace tk::color_science {

Hct Hct::from(double hue, double chroma, double tone)
{
    return Hct(solveToArgb(hue, chroma, tone));
}

Hct Hct::fromArgb(std::uint32_t argb)
{
    return Hct(argb);
}

Hct::Hct(std::uint32_t argb)
    : m_argb(argb)
{
    const Cam16 cam = Cam16::fromArgb(argb);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = lstarFromArgb(argb);
}

} // namespace tk::color_science
