#pragma once

// How glyphs are rasterised, set once per thread before text is laid out there.
//
// Debian's Inter fonts have CFF outlines. Qt turns FreeType's stem darkening on for CFF fonts
// and then treats them as wanting gamma-corrected blending, which Qt's raster engine does in a
// slow per-pixel path (most of a text-heavy frame) and skips on transparent targets, so a
// paragraph drawn into a cached layer looked different from one drawn in place. With stem
// darkening off, glyphs blend the same fast way everywhere (a little lighter than before).
//
// Qt keeps one FreeType library per thread and makes a new one (with darkening on again) when
// the last face is released, so this is called before every layout; it costs a property read.

namespace tk {

void ensureGlyphRenderingSettings();

} // namespace tk
