/*
 * Brings pictures from the image cache and from external producers to the canvas. For cached
 * images, ImageState listens to a stream, keeps the latest frame and rebuilds a RawImage, which
 * hands its configuration to RenderImage; that one decides whether the change needs layout or only
 * paint. External images skip the rebuild: RenderTexture listens to the producer itself and marks
 * itself for painting. In both paths a listener id of 0 means not listening, and the old listener
 * must be removed before another stream or texture is listened to.
 */
#include "toolkit/widgets/image_view.h"

#include "engine/engine_context.h"
#include "toolkit/images/image_cache.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/color_filter.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/ticker_provider.h"

#include <cmath>

namespace tk {

namespace {

// Compares the image's cache key and scale, not its pixels, so the check stays cheap for large
// pictures. Two absent images are the same; an absent and a present one are not.
bool sameImage(const std::optional<ImageInfo>& a, const std::optional<ImageInfo>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->image.cacheKey() == b->image.cacheKey() && a->scale == b->scale;
}

// Whether two configurations lay out alike (the rest only repaints).
bool sameLayout(const RenderImage::Config& a, const RenderImage::Config& b)
{
    // Only the logical size of the image counts for layout, so an animation whose frames have one
    // size repaints without a new layout.
    const auto sizeOf = [](const RenderImage::Config& c) {
        return c.image
                   ? std::optional<Size>(Size{c.image->logicalWidth(), c.image->logicalHeight()})
                   : std::nullopt;
    };
    return a.width == b.width && a.height == b.height && sizeOf(a) == sizeOf(b);
}

bool samePaint(const RenderImage::Config& a, const RenderImage::Config& b)
{
    return sameImage(a.image, b.image) && a.color == b.color &&
           a.colorBlendMode == b.colorBlendMode && a.opacity == b.opacity && a.fit == b.fit &&
           a.alignment == b.alignment && a.repeat == b.repeat && a.centerSlice == b.centerSlice &&
           a.matchTextDirection == b.matchTextDirection && a.textDirection == b.textDirection &&
           a.invertColors == b.invertColors && a.filterQuality == b.filterQuality &&
           a.isAntiAlias == b.isAntiAlias;
}

// Absent, infinite, NaN and negative values give the fallback. There is no upper limit here.
double finiteOr(std::optional<double> value, double fallback)
{
    return value && std::isfinite(*value) && *value >= 0 ? *value : fallback;
}

} // namespace

// RenderImage

void RenderImage::setConfig(Config config)
{
    // Both comparisons must come before the move, which overwrites the old configuration they
    // read.
    const bool relayout = !sameLayout(m_config, config);
    const bool repaint = !samePaint(m_config, config);
    m_config = std::move(config);
    if (relayout)
        markNeedsLayout();
    else if (repaint)
        markNeedsPaint();
}

Size RenderImage::sizeFor(const BoxConstraints& incoming) const
{
    // A requested width or height that is infinite, NaN or negative counts as not given.
    std::optional<double> width;
    std::optional<double> height;
    if (m_config.width && std::isfinite(*m_config.width) && *m_config.width >= 0)
        width = m_config.width;
    if (m_config.height && std::isfinite(*m_config.height) && *m_config.height >= 0)
        height = m_config.height;
    const BoxConstraints constraints = BoxConstraints::tightFor(width, height).enforce(incoming);
    // With nothing to show, a requested width and height still make up the smallest size, which
    // keeps the room for an image that arrives later.
    if (!m_config.image || m_config.image->image.isNull())
        return constraints.smallest();

    // The image's logical size, scaled to fit the constraints with its aspect ratio kept.
    const double imageWidth = m_config.image->logicalWidth();
    const double imageHeight = m_config.image->logicalHeight();
    // Tight constraints leave no choice of size. The negated comparisons also catch NaN, and a
    // zero height must not reach the division below.
    if (constraints.isTight() || !(imageWidth > 0) || !(imageHeight > 0))
        return constraints.constrain(Size{imageWidth, imageHeight});
    const double aspect = imageWidth / imageHeight;
    double w = imageWidth;
    double h = imageHeight;
    // Too large a side is cut first and the other follows the aspect ratio. A 400 by 200 image
    // within at most 300 by 100 becomes 300 by 150 here, then 200 by 100 in the height step.
    if (w > constraints.maxWidth) {
        w = constraints.maxWidth;
        h = w / aspect;
    }
    if (h > constraints.maxHeight) {
        h = constraints.maxHeight;
        w = h * aspect;
    }
    // Growing to a minimum can exceed a maximum again, which the last constrain() cuts without
    // regard to the ratio. A 400 by 100 image with maximum 200 by 200 and minimum height 100 goes
    // to 200 by 50, then 400 by 100, and ends as 200 by 100.
    if (w < constraints.minWidth) {
        w = constraints.minWidth;
        h = w / aspect;
    }
    if (h < constraints.minHeight) {
        h = constraints.minHeight;
        w = h * aspect;
    }
    return constraints.constrain(Size{w, h});
}

void RenderImage::performLayout()
{
    setSize(sizeFor(constraints()));
}

Size RenderImage::computeDryLayout(const BoxConstraints& constraints)
{
    return sizeFor(constraints);
}

double RenderImage::computeMinIntrinsicWidth(double height)
{
    // Without a requested side the image may shrink to nothing, so its minimum is 0; one requested
    // side is enough to use the maximum instead.
    if (!m_config.width && !m_config.height)
        return 0;
    return computeMaxIntrinsicWidth(height);
}

double RenderImage::computeMaxIntrinsicWidth(double height)
{
    // Runs the layout rule with the width unbounded: a 400 by 200 image asked for height 100
    // answers 200.
    return sizeFor(BoxConstraints::tightForFinite(kInfinity, height)).width;
}

double RenderImage::computeMinIntrinsicHeight(double width)
{
    if (!m_config.width && !m_config.height)
        return 0;
    return computeMaxIntrinsicHeight(width);
}

double RenderImage::computeMaxIntrinsicHeight(double width)
{
    return sizeFor(BoxConstraints::tightForFinite(width, kInfinity)).height;
}

void RenderImage::paint(PaintingContext& context, Offset offset)
{
    if (!m_config.image)
        return;
    PaintImageParams params;
    params.rect = Rect::fromOffsetAndSize(offset, size());
    params.image = m_config.image->image;
    params.scale = m_config.image->scale;
    params.opacity = finiteOr(m_config.opacity, 1.0);
    // The blend mode has an effect only together with a colour. The default srcIn keeps the
    // image's alpha as a shape and fills it with the colour.
    if (m_config.color) {
        params.colorFilter = std::make_shared<const ColorFilter>(
            ColorFilter::mode(*m_config.color, m_config.colorBlendMode.value_or(BlendMode::srcIn)));
    }
    params.fit = m_config.fit;
    params.alignment = m_config.alignment.resolve(m_config.textDirection);
    params.repeat = m_config.repeat;
    params.centerSlice = m_config.centerSlice;
    params.flipHorizontally =
        m_config.matchTextDirection && m_config.textDirection == TextDirection::rtl;
    params.invertColors = m_config.invertColors;
    params.filterQuality = m_config.filterQuality;
    params.isAntiAlias = m_config.isAntiAlias;
    paintImage(context.canvas(), params);
}

// RawImage

std::unique_ptr<RenderObject> RawImage::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderImage>(*this, context);
}

void RawImage::updateRenderObject(BuildContext& context, RenderObject& renderObject) const
{
    // Works on a copy, since the view is immutable and the direction has to be filled in from the
    // context.
    RenderImage::Config config = m_props;
    // Only directional alignments and mirroring depend on the text direction.
    if (config.matchTextDirection || config.alignment.start != 0)
        config.textDirection = Directionality::of(context);
    renderObjectAs<RenderImage>(renderObject).setConfig(std::move(config));
}

// RenderTexture

RenderTexture::~RenderTexture()
{
    // The registered callback captures this object, so it must not outlive it.
    stopListening();
}

void RenderTexture::setTextureId(ExternalImageId id)
{
    if (m_textureId == id)
        return;
    // listen() does nothing while an id is held, so without this step the new texture would never
    // be listened to.
    stopListening();
    m_textureId = id;
    // A detached object only remembers the id; attach() starts listening later.
    if (attached())
        listen();
    markNeedsPaint();
}

void RenderTexture::setFilterQuality(FilterQuality quality)
{
    if (m_filterQuality == quality)
        return;
    m_filterQuality = quality;
    markNeedsPaint();
}

void RenderTexture::attach(PipelineOwner& owner)
{
    RenderBox::attach(owner);
    listen();
}

void RenderTexture::detach()
{
    stopListening();
    RenderBox::detach();
}

void RenderTexture::listen()
{
    // Id 0 stands for no texture. The check of the held id prevents a second registration, whose
    // predecessor could no longer be removed.
    if (m_listener || m_textureId == 0)
        return;
    m_listener = ExternalImages::current().addListener(m_textureId, [this] { markNeedsPaint(); });
}

void RenderTexture::stopListening()
{
    if (!m_listener)
        return;
    // Looks the engine and its image registry up by pointer, because this also runs from the
    // destructor, when either may be gone. The id is cleared in any case.
    if (quorl::EngineContext* engine = quorl::EngineContext::current()) {
        if (auto* images = engine->findSlot<ExternalImages>())
            images->removeListener(m_listener);
    }
    m_listener = 0;
}

Size RenderTexture::computeDryLayout(const BoxConstraints& constraints)
{
    const Size biggest = constraints.biggest();
    // An unbounded axis makes the whole box fall back to the smallest size: width 0 to 300 with
    // unbounded height gives 0 by 0, not 300 wide.
    return biggest.isFinite() ? biggest : constraints.smallest();
}

void RenderTexture::paint(PaintingContext& context, Offset offset)
{
    const QImage* frame = ExternalImages::current().frame(m_textureId);
    // Until the producer has delivered a frame the box keeps its room and paints nothing.
    if (!frame || frame->isNull() || size().isEmpty())
        return;
    Paint paint;
    paint.filterQuality = m_filterQuality;
    context.canvas().drawImageRect(*frame, Rect::fromLTWH(0, 0, frame->width(), frame->height()),
                                   Rect::fromOffsetAndSize(offset, size()), paint);
}

std::unique_ptr<RenderObject> Texture::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderTexture>(*this, context);
}

void Texture::updateRenderObject(BuildContext&, RenderObject& renderObject) const
{
    auto& texture = renderObjectAs<RenderTexture>(renderObject);
    texture.setTextureId(m_props.textureId);
    texture.setFilterQuality(m_props.filterQuality);
}

// Image

namespace {

// Follows one stream at a time. The stream and the listener are kept apart: dropping only the
// listener pauses the picture, and listen() can resume on the same stream without asking the cache
// again.
class ImageState final : public State<Image> {
public:
    void initState() override { resolve(); }

    // Under a TickerMode that is off the picture stops listening once it shows a frame (its
    // stream stays resolved), so an animation nobody may see advances no frames; turned on
    // again, it goes on from the frame it shows.
    void didChangeDependencies() override
    {
        // Compared with the remembered value because dependencies can change without the ticker
        // mode changing. When tickers go off before a picture exists, the listener stays, and the
        // frame callback drops it after the first frame.
        const bool enabled = TickerMode::of(context());
        if (enabled == m_tickersEnabled)
            return;
        m_tickersEnabled = enabled;
        if (enabled)
            listen();
        else if (m_image)
            stopListening();
    }

    void didUpdateView(const View& oldView) override
    {
        const auto& old = static_cast<const Image&>(oldView);
        // A parent that rebuilds with an equal provider keeps the stream, the picture and the
        // frame count.
        if (!sameProvider(old.props().image, view().props().image))
            resolve();
    }

    void dispose() override { stopListening(); }

    ViewPtr build(BuildContext& context) override
    {
        const Image::Props& props = view().props();
        // Without an error builder a failure falls through to the normal path, which shows the
        // last picture if there is one and otherwise an image view without a picture.
        if (m_error && props.errorBuilder)
            return props.errorBuilder(context, *m_error);
        ViewPtr result = RawImage::make(RawImage::Props{
            .image = m_image,
            .width = props.width,
            .height = props.height,
            .color = props.color,
            .colorBlendMode = props.colorBlendMode,
            .opacity = props.opacity,
            .fit = props.fit,
            .alignment = props.alignment,
            .repeat = props.repeat,
            .centerSlice = props.centerSlice,
            .matchTextDirection = props.matchTextDirection,
            .invertColors = false,
            .filterQuality = props.filterQuality,
            .isAntiAlias = props.isAntiAlias,
        });
        if (props.frameBuilder)
            return props.frameBuilder(context, result, m_frame, m_synchronouslyLoaded);
        return result;
    }

private:
    void resolve()
    {
        const ImageProviderPtr& provider = view().props().image;
        std::shared_ptr<ImageStream> stream =
            provider ? ImageCache::current().resolve(provider) : nullptr;
        // The cache may answer a different provider with the same stream; then nothing is reset.
        // This also covers no provider before and after.
        if (stream == m_stream)
            return;
        // Must run before m_stream is replaced, since the listener id is only valid for the stream
        // that gave it out.
        stopListening();
        m_error.reset();
        if (!view().props().gaplessPlayback)
            m_image.reset();
        // The count restarts even when gapless playback keeps the old picture, so a frame builder
        // sees no frame number until the new stream delivers.
        m_frame.reset();
        m_synchronouslyLoaded = false;
        m_stream = std::move(stream);
        if (m_tickersEnabled)
            listen();
    }

    void listen()
    {
        if (!m_stream || m_listener)
            return;
        // What the stream already has arrives inside addListener: it is taken as it is, and the
        // build that follows shows it; later frames and errors rebuild.
        m_resolving = true;
        m_listener = m_stream->addListener(ImageStreamListener{
            [this](const ImageInfo& info, bool synchronousCall) {
                // Listening again delivers the frame already shown: no new frame.
                if (synchronousCall && m_image &&
                    info.image.cacheKey() == m_image->image.cacheKey())
                    return;
                // Read before the update changes m_frame. The first frame gets number 0, the
                // following ones 1, 2 and so on.
                const bool first = !m_frame.has_value();
                update([&] {
                    m_image = info;
                    m_frame = first ? 0 : *m_frame + 1;
                    if (first && m_resolving)
                        m_synchronouslyLoaded = true;
                });
                // The first frame is shown even with tickers off; the next ones wait.
                if (!m_tickersEnabled && !synchronousCall)
                    stopListening();
            },
            [this](const ImageError& error) { update([&] { m_error = error; }); }});
        m_resolving = false;
        if (!m_tickersEnabled && m_image)
            stopListening();
    }

    void update(const std::function<void()>& change)
    {
        // While addListener is still running a build is about to follow anyway, so the fields are
        // changed directly; outside that window setState() has to request one.
        if (m_resolving)
            change();
        else
            setState(change);
    }

    void stopListening()
    {
        if (m_stream && m_listener)
            m_stream->removeListener(m_listener);
        // Clearing the id is what allows listen() to register again.
        m_listener = 0;
    }

    std::shared_ptr<ImageStream> m_stream;
    ImageStream::ListenerId m_listener = 0;
    std::optional<ImageInfo> m_image;
    // Stays set until resolve() switches to another stream, so frames arriving after an error do
    // not remove the error view.
    std::optional<ImageError> m_error;
    // Counts the frames taken from the current stream, not the position within an animation, so it
    // goes on rising when an animation repeats.
    std::optional<int> m_frame;
    bool m_synchronouslyLoaded = false;
    bool m_resolving = false;
    bool m_tickersEnabled = true;
};

} // namespace

std::unique_ptr<StateBase> Image::createState() const
{
    return std::make_unique<ImageState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Image)
TK_DEFINE_VIEW_FACTORY(tk::Texture)
