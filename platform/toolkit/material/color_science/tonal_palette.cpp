/*
 * Hands the palette's hue and chroma to the solver, which lowers unreachable chroma.
 */
#include "toolkit/material/color_science/tonal_palette.h"

#include "toolkit/material/color_science/hct_solver.h"

namespace tk::color_science {

std::uint32_t TonalPalette::tone(double tone) const
{
    return solveToArgb(m_hue, m_chroma, tone);
}

} // namespace tk::color_science
