/*
 * Keeps drawn images and gradient ramps between frames so the rasteriser can copy them instead of
 * drawing again. The image caches share one LRU template, a list in order of use plus an index
 * from key to list node, trimmed to a byte budget on each store. The rasteriser looks up a key,
 * draws on a miss and stores the result. A separate table notes what content a layer showed in
 * which frame, which works only if beginFrame is called between frames.
 */
#include "toolkit/painting/raster_cache.h"

#include "toolkit/painting/shader.h"

#include "engine/engine_context.h"

#include <cstring>

namespace tk {

namespace {

std::size_t imageBytes(const QImage& image)
{
    return std::size_t(image.sizeInBytes());
}

// Covers only colours and stops: angles and tile mode are applied when the ramp is read, so sweeps
// that differ in those share one.
std::uint64_t rampKey(const Shader& shader)
{
    std::uint64_t key = 0x5eed;
    for (const Color& c : shader.colors())
        key = hashMix(key, c.value());
    for (double stop : shader.stops()) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &stop, sizeof bits);
        key = hashMix(key, bits);
    }
    return key;
}

} // namespace

template <class Proof>
typename RasterCache::Lru<Proof>::Entry* RasterCache::Lru<Proof>::find(std::uint64_t key)
{
    const auto it = index.find(key);
    if (it == index.end())
        return nullptr;
    // Splicing relinks the node without moving it, so the iterators in the index stay valid.
    entries.splice(entries.begin(), entries, it->second);
    return &*it->second;
}

template <class Proof> int RasterCache::Lru<Proof>::store(std::uint64_t key, QImage image, Proof proof)
{
    int evicted = 0;
    if (const auto it = index.find(key); it != index.end()) {
        bytes -= imageBytes(it->second->image);
        entries.erase(it->second);
        index.erase(it);
    }
    const std::size_t size = imageBytes(image);
    // An image bigger than the whole budget would push out everything, itself included. It is
    // dropped instead, with any older entry under its key already gone, so a find right after a
    // store can return null.
    if (size > budget)
        return 0;
    entries.push_front({key, std::move(image), std::move(proof)});
    index[key] = entries.begin();
    bytes += size;
    // The new entry is at the front and fits alone, so it survives. With a budget of 100 and
    // entries of 40 (new), 60 and 30, the sum of 130 falls to 100 and the loop stops.
    while (bytes > budget && !entries.empty()) {
        const Entry& last = entries.back();
        bytes -= imageBytes(last.image);
        index.erase(last.key);
        entries.pop_back();
        ++evicted;
    }
    return evicted;
}

template <class Proof> void RasterCache::Lru<Proof>::clear()
{
    entries.clear();
    index.clear();
    bytes = 0;
}

RasterCache::RasterCache()
    : RasterCache(Options{})
{}

RasterCache::RasterCache(Options options)
{
    m_boundaries.budget = options.boundaryBudgetBytes;
    m_masks.budget = options.maskBudgetBytes;
    m_filteredImages.budget = options.filteredImageBudgetBytes;
    m_backdrops.budget = options.backdropBudgetBytes;
    m_glyphRuns.budget = options.glyphRunBudgetBytes;
    m_fillCoverage.budget = options.fillCoverageBudgetBytes;
}

RasterCache::~RasterCache() = default;

RasterCache& RasterCache::current()
{
    if (quorl::EngineContext* engine = quorl::EngineContext::current())
        return engine->slot<RasterCache>();
    thread_local RasterCache scratch;
    return scratch;
}

bool RasterCache::noteBoundaryContent(const PictureLayer* layer, std::uint64_t content)
{
    Seen& seen = m_seen[layer];
    // Skipped when the same content is noted again in one frame, so the answer holds: content
    // first seen in frame 5 is unstable for all of frame 5 and stable in frame 6.
    if (seen.frame != m_frame || seen.content != content) {
        seen.stable = seen.frame != 0 && seen.content == content;
        seen.content = content;
        seen.frame = m_frame;
    }
    const bool stable = seen.stable;
    // Layers not drawn for a while are forgotten, so the table does not grow with every layer
    // that ever existed.
    if (m_seen.size() > 4096) {
        for (auto it = m_seen.begin(); it != m_seen.end();) {
            // Adding on the left avoids unsigned wrap-around in the first 64 frames. A layer last
            // drawn in frame 100 can go from frame 165 on.
            if (it->second.frame + 64 < m_frame)
                it = m_seen.erase(it);
            else
                ++it;
        }
    }
    return stable;
}

// The pointer leads into the cache's own entry, so use it before a later store or clear can remove
// that entry.
const QImage* RasterCache::findBoundary(std::uint64_t key)
{
    const auto* entry = m_boundaries.find(key);
    return entry ? &entry->image : nullptr;
}

void RasterCache::storeBoundary(std::uint64_t key, QImage image)
{
    m_stats.evictions += m_boundaries.store(key, std::move(image));
}

const QImage* RasterCache::findMask(std::uint64_t key)
{
    const auto* entry = m_masks.find(key);
    return entry ? &entry->image : nullptr;
}

void RasterCache::storeMask(std::uint64_t key, QImage mask)
{
    m_stats.evictions += m_masks.store(key, std::move(mask));
}

const QImage* RasterCache::findFilteredImage(std::uint64_t key)
{
    const auto* entry = m_filteredImages.find(key);
    return entry ? &entry->image : nullptr;
}

void RasterCache::storeFilteredImage(std::uint64_t key, QImage image)
{
    m_stats.evictions += m_filteredImages.store(key, std::move(image));
}

const QImage* RasterCache::findBackdrop(std::uint64_t key)
{
    const auto* entry = m_backdrops.find(key);
    return entry ? &entry->image : nullptr;
}

void RasterCache::storeBackdrop(std::uint64_t key, QImage image)
{
    m_stats.evictions += m_backdrops.store(key, std::move(image));
}

const QImage* RasterCache::findGlyphRun(std::uint64_t key, const QGlyphRun& run)
{
    const auto* entry = m_glyphRuns.find(key);
    // A different run under the same key counts as a miss, and the store that follows replaces it.
    return entry && entry->proof == run ? &entry->image : nullptr;
}

void RasterCache::storeGlyphRun(std::uint64_t key, const QGlyphRun& run, QImage image)
{
    m_stats.evictions += m_glyphRuns.store(key, std::move(image), run);
}

const QImage* RasterCache::findFillCoverage(std::uint64_t key, const QPainterPath& shape,
                                            const QTransform& placement, CoverageShape filledAs)
{
    const auto* entry = m_fillCoverage.find(key);
    return entry && entry->proof == PlacedShape{shape, placement, filledAs} ? &entry->image
                                                                            : nullptr;
}

void RasterCache::storeFillCoverage(std::uint64_t key, const QPainterPath& shape,
                                    const QTransform& placement, QImage coverage,
                                    CoverageShape filledAs)
{
    m_stats.evictions +=
        m_fillCoverage.store(key, std::move(coverage), PlacedShape{shape, placement, filledAs});
}

const std::vector<std::uint32_t>& RasterCache::sweepRamp(const Shader& shader)
{
    const std::uint64_t key = rampKey(shader);
    if (const auto it = m_ramps.find(key); it != m_ramps.end())
        return it->second;
    // Dropping the ramps invalidates references returned earlier, so a caller must finish with one
    // ramp before asking for another.
    if (m_ramps.size() > 256)
        m_ramps.clear();
    std::vector<std::uint32_t> ramp(kRampSize);
    for (int i = 0; i < kRampSize; ++i) {
        const Color c = shader.colorAt(double(i) / (kRampSize - 1));
        const int a = c.alpha();
        // Adding 127 rounds to nearest: red 201 at alpha 128 gives 25855 / 255 = 101, where plain
        // division gives 100.
        ramp[std::size_t(i)] = qRgba((c.red() * a + 127) / 255, (c.green() * a + 127) / 255,
                                     (c.blue() * a + 127) / 255, a);
    }
    return m_ramps.emplace(key, std::move(ramp)).first->second;
}

// Budgets, statistics and the frame number stay. Boundaries must again show the same content in
// two frames before they count as stable.
void RasterCache::clear()
{
    m_boundaries.clear();
    m_masks.clear();
    m_filteredImages.clear();
    m_backdrops.clear();
    m_glyphRuns.clear();
    m_fillCoverage.clear();
    m_ramps.clear();
    m_seen.clear();
}

} // namespace tk
