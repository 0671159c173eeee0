#pragma once

// Rasters kept between frames, so an unchanged part of the screen is not drawn again:
//
// - boundary rasters: the picture of a repaint boundary drawn once into an image and copied into
//   later frames. Keyed by the picture's content (which names the pictures of any layers inside
//   it), the device scale and the sub-pixel phase of its device offset, so a boundary that moves
//   by whole device pixels (scrolling) is copied, not drawn. A boundary is cached from the second
//   frame that shows the same content, so one that changes every frame (an animation) is drawn
//   directly instead of filling the cache.
// - masks: blurred shape coverage (shadows, blurred fills) tinted with their colour, keyed by
//   the shape in device pixels, the sigma, the blur style and the colour; and the coverage of
//   anti-aliased clip shapes, keyed by the shape and the size of what they clip;
// - filtered images: an image drawn through a colour filter (a tinted picture), keyed by the
//   image and the filter, so a tint is computed once and not in every frame;
// - backdrops: what a backdrop filter made of the pixels behind it, keyed by everything drawn
//   before it (the pictures and their places), its bounds and the frame's geometry, so a frosted
//   panel over content that did not change is not blurred again;
// - sweep ramps: the 1,024 colours of a sweep gradient, keyed by its colours and stops;
// - glyph runs: a run of shaped text drawn once into an image and copied into later frames, keyed
//   by the run, its colour, the device scale and the sub-pixel phase of its device origin, so text
//   that stays as it is while the window is resized or its paragraph moves by whole device pixels
//   is copied, not drawn glyph by glyph. An entry holds its run and is used only for an equal run
//   (same glyphs, positions and font), so a key that two runs share never shows the wrong text.
// - fill coverage: how much of each device pixel a small anti-aliased shape covers, keyed by the
//   shape and where it falls within a pixel, so a shape filled in a colour that changes from frame
//   to frame (a highlight fading in) is not rasterised again. An entry holds its shape and
//   placement and is used only for equal ones.
//
// The image caches drop their least recently used entries past a byte budget. One per engine
// (current()); used on the engine's thread only. The rasteriser takes it through RasterOptions.

#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace tk {

class PictureLayer;
class Shader;

// How the shape of a kept fill coverage was filled: as its path, or as the ellipse in the
// path's bounds (Qt draws an ellipse from curves of its own, which may cover a pixel a little
// differently from the path of the same ellipse).
enum class CoverageShape : std::uint8_t { path, ellipse };

class RasterCache {
public:
    struct Options {
        std::size_t boundaryBudgetBytes = 64u << 20;
        std::size_t maskBudgetBytes = 16u << 20;
        std::size_t filteredImageBudgetBytes = 32u << 20;
        std::size_t backdropBudgetBytes = 32u << 20;
        std::size_t glyphRunBudgetBytes = 16u << 20;
        std::size_t fillCoverageBudgetBytes = 4u << 20;
    };
    struct Stats {
        std::int64_t boundaryHits = 0;
        // Boundaries drawn into the cache.
        std::int64_t boundaryMisses = 0;
        // Boundaries drawn directly (changed since the last frame, too big, or not cacheable).
        std::int64_t boundaryDirect = 0;
        std::int64_t maskHits = 0;
        std::int64_t maskMisses = 0;
        std::int64_t filteredImageHits = 0;
        std::int64_t filteredImageMisses = 0;
        std::int64_t backdropHits = 0;
        std::int64_t backdropMisses = 0;
        std::int64_t glyphRunHits = 0;
        std::int64_t glyphRunMisses = 0;
        std::int64_t fillCoverageHits = 0;
        std::int64_t fillCoverageMisses = 0;
        std::int64_t evictions = 0;

        double boundaryHitRate() const
        {
            return rate(boundaryHits, boundaryMisses + boundaryDirect);
        }
        double maskHitRate() const { return rate(maskHits, maskMisses); }
        double backdropHitRate() const { return rate(backdropHits, backdropMisses); }
        double glyphRunHitRate() const { return rate(glyphRunHits, glyphRunMisses); }

    private:
        static double rate(std::int64_t hits, std::int64_t others)
        {
            const std::int64_t total = hits + others;
            return total > 0 ? double(hits) / double(total) : 0;
        }
    };

    RasterCache();
    explicit RasterCache(Options options);
    ~RasterCache();
    RasterCache(const RasterCache&) = delete;
    RasterCache& operator=(const RasterCache&) = delete;

    // The current engine's cache (a thread's scratch cache outside any engine).
    static RasterCache& current();

    // Frames: a boundary is cached once the same content is drawn a second time.
    void beginFrame() { ++m_frame; }
    // Records that `layer` shows `content` in this frame; returns whether it showed the same
    // content when it was last drawn before this frame (then it is worth caching).
    bool noteBoundaryContent(const PictureLayer* layer, std::uint64_t content);

    // Boundary rasters, by a key the rasteriser derives (content, scale, phase).
    const QImage* findBoundary(std::uint64_t key);
    void storeBoundary(std::uint64_t key, QImage image);
    // Tinted masks, by a key the rasteriser derives from shape, sigma, style and colour.
    const QImage* findMask(std::uint64_t key);
    void storeMask(std::uint64_t key, QImage mask);
    // Images drawn through a colour filter, by a key the rasteriser derives (image, filter).
    const QImage* findFilteredImage(std::uint64_t key);
    void storeFilteredImage(std::uint64_t key, QImage image);
    // Filtered backdrops, by a key the rasteriser derives (what lies behind, bounds, geometry).
    const QImage* findBackdrop(std::uint64_t key);
    void storeBackdrop(std::uint64_t key, QImage image);
    // Glyph run rasters, by a key the rasteriser derives (run, colour, scale, phase); found only
    // for a run equal to the one stored.
    const QImage* findGlyphRun(std::uint64_t key, const QGlyphRun& run);
    void storeGlyphRun(std::uint64_t key, const QGlyphRun& run, QImage image);
    // The coverage (Format_Alpha8) of a shape filled through `placement` (its transform into the
    // coverage image), by a key the rasteriser derives from both; found only for an equal shape,
    // placement and way of filling it.
    const QImage* findFillCoverage(std::uint64_t key, const QPainterPath& shape,
                                   const QTransform& placement,
                                   CoverageShape filledAs = CoverageShape::path);
    void storeFillCoverage(std::uint64_t key, const QPainterPath& shape,
                           const QTransform& placement, QImage coverage,
                           CoverageShape filledAs = CoverageShape::path);
    // The premultiplied colours of a sweep gradient at 1,024 evenly spaced positions.
    const std::vector<std::uint32_t>& sweepRamp(const Shader& shader);

    const Stats& stats() const { return m_stats; }
    Stats& stats() { return m_stats; }
    void resetStats() { m_stats = {}; }
    std::size_t boundaryBytes() const { return m_boundaries.bytes; }
    std::size_t maskBytes() const { return m_masks.bytes; }
    std::size_t filteredImageBytes() const { return m_filteredImages.bytes; }
    std::size_t backdropBytes() const { return m_backdrops.bytes; }
    std::size_t glyphRunBytes() const { return m_glyphRuns.bytes; }
    std::size_t fillCoverageBytes() const { return m_fillCoverage.bytes; }
    void clear();

    // The ramp's size.
    static constexpr int kRampSize = 1024;

private:
    // An LRU of images by key; `Proof` is what an entry keeps to tell whether it is the one
    // looked for.
    template <class Proof> struct Lru {
        struct Entry {
            std::uint64_t key;
            QImage image;
            Proof proof;
        };
        std::list<Entry> entries; // most recently used first
        std::unordered_map<std::uint64_t, typename std::list<Entry>::iterator> index;
        std::size_t bytes = 0;
        std::size_t budget = 0;

        Entry* find(std::uint64_t key);
        // Returns the number of entries evicted.
        int store(std::uint64_t key, QImage image, Proof proof = {});
        void clear();
    };
    struct NoProof {};
    using ImageLru = Lru<NoProof>;
    struct PlacedShape {
        QPainterPath shape;
        QTransform placement;
        CoverageShape filledAs = CoverageShape::path;

        friend bool operator==(const PlacedShape&, const PlacedShape&) = default;
    };
    struct Seen {
        std::uint64_t content = 0;
        std::uint64_t frame = 0; // 0: never seen
        bool stable = false;
    };

    ImageLru m_boundaries;
    ImageLru m_masks;
    ImageLru m_filteredImages;
    ImageLru m_backdrops;
    Lru<QGlyphRun> m_glyphRuns;
    Lru<PlacedShape> m_fillCoverage;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_ramps;
    std::unordered_map<const PictureLayer*, Seen> m_seen;
    std::uint64_t m_frame = 1;
    Stats m_stats;
};

// Mixes `value` into a running 64-bit hash.
[[nodiscard]] inline std::uint64_t hashMix(std::uint64_t seed, std::uint64_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    return seed * 0xff51afd7ed558ccdull;
}

} // namespace tk
