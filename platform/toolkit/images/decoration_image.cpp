/*
 * Draws a decoration's image from a stream that the first paint resolves and later paints reuse.
 * After resolving, paint listens for frames still to come and then draws whatever frame the stream
 * holds, if any. The stream, the listener id and the animating flag change under const methods,
 * because painting a shared immutable decoration has to fill them in.
 */
#include "toolkit/images/decoration_image.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/images/image_stream.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/color_filter.h"

namespace tk {

namespace {

// Compares filters by value, so two separate but equal filters match; two nulls match, one null
// does not.
bool sameFilter(const std::shared_ptr<const ColorFilter>& a,
                const std::shared_ptr<const ColorFilter>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

} // namespace

ProviderDecorationImage::ProviderDecorationImage(Props props)
    : m_props(std::move(props))
{}

ProviderDecorationImage::~ProviderDecorationImage()
{
    // The listener captures this, and the stream may live on in the cache or with other users, so
    // it must be removed before the object goes.
    stopListening();
}

// Needs a resolved stream and no current listener: a second call would overwrite the first id,
// which could then no longer be removed.
void ProviderDecorationImage::listen() const
{
    ImageCache& cache = ImageCache::current();
    // Frames that arrive after this paint (the first load, an animation) need a new paint; with
    // animation off, the first frame there is the last one listened to.
    m_listener = m_stream->addListener(
        ImageStreamListener{[this, &cache](const ImageInfo&, bool synchronousCall) {
                                // paint reads the current frame itself right after listen, and
                                // m_listener is not set until addListener returns.
                                if (synchronousCall)
                                    return;
                                cache.requestRepaint();
                                if (!m_animating)
                                    stopListening();
                            },
                            {}});
    if (!m_animating && m_stream->currentImage())
        stopListening();
}

void ProviderDecorationImage::stopListening() const
{
    if (m_stream && m_listener)
        m_stream->removeListener(m_listener);
    // Zero means not listening, so calling this again does nothing and setAnimating knows when to
    // listen anew.
    m_listener = 0;
}

void ProviderDecorationImage::setAnimating(bool animating) const
{
    m_animating = animating;
    if (!m_stream)
        return;
    // Without a frame yet, switching off keeps the listener; it removes itself once the first
    // frame arrives.
    if (!animating && m_stream->currentImage())
        stopListening();
    else if (animating && !m_listener)
        listen();
}

void ProviderDecorationImage::paint(Canvas& canvas, const Rect& rect, const QPainterPath* clip,
                                    TextDirection direction) const
{
    if (!m_props.image)
        return;
    if (!m_stream) {
        ImageCache& cache = ImageCache::current();
        m_stream = cache.resolve(m_props.image);
        if (!m_stream)
            return;
        listen();
    }
    const auto& info = m_stream->currentImage();
    if (!info)
        return;

    if (clip) {
        canvas.save();
        canvas.clipPath(*clip);
    }
    PaintImageParams params;
    params.rect = rect;
    params.image = info->image;
    // The two scales multiply: a stream scale of 2 with a decoration scale of 1.5 paints at 3.
    params.scale = info->scale * m_props.scale;
    params.opacity = m_props.opacity;
    params.colorFilter = m_props.colorFilter;
    params.fit = m_props.fit;
    params.alignment = m_props.alignment.resolve(direction);
    params.centerSlice = m_props.centerSlice;
    params.repeat = m_props.repeat;
    params.flipHorizontally = m_props.matchTextDirection && direction == TextDirection::rtl;
    params.invertColors = m_props.invertColors;
    params.filterQuality = m_props.filterQuality;
    params.isAntiAlias = m_props.isAntiAlias;
    paintImage(canvas, params);
    if (clip)
        canvas.restore();
}

bool ProviderDecorationImage::equals(const DecorationImage& other) const
{
    const auto* that = dynamic_cast<const ProviderDecorationImage*>(&other);
    if (!that)
        return false;
    const Props& a = m_props;
    const Props& b = that->m_props;
    // Only the properties count; the stream and the listening state take no part.
    return sameProvider(a.image, b.image) && sameFilter(a.colorFilter, b.colorFilter) &&
           a.fit == b.fit && a.alignment == b.alignment && a.centerSlice == b.centerSlice &&
           a.repeat == b.repeat && a.matchTextDirection == b.matchTextDirection &&
           a.scale == b.scale && a.opacity == b.opacity && a.filterQuality == b.filterQuality &&
           a.invertColors == b.invertColors && a.isAntiAlias == b.isAntiAlias;
}

} // namespace tk
