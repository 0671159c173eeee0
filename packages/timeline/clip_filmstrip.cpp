/*
 * Carries a lane's size to the cache and the resulting image back to the screen. The layout
 * builder learns the size, load() turns it into a key after the frame, fetch() awaits the strip,
 * and setState brings it into the next build, where RenderFilmstrip paints it. That build posts
 * load() again, and the unchanged key ends the round. Since m_key names the latest request, it
 * also decides which answer is accepted.
 */
#include "timeline/clip_filmstrip.h"

#include "timeline/audio_peaks_cache.h"
#include "timeline/filmstrip_cache.h"
#include "timeline/waveform_painter.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/render_object_view.h"

#include <cmath>
#include <optional>

namespace quorl {

namespace {

// Keeps one painter per image and reuses it from paint to paint.
class RenderFilmstrip final : public tk::RenderBox {
public:
    void setStrip(const QImage& strip)
    {
        // Copies of a QImage that share their pixels have the same cache key, so a rebuild with
        // the same strip costs no repaint. The test of m_painter lets the first strip through even
        // when it is a null image, whose key is 0 like the initial m_key.
        if (m_painter && strip.cacheKey() == m_key)
            return;
        m_key = strip.cacheKey();
        m_painter.emplace(strip);
        markNeedsPaint();
    }
    QString typeName() const override { return QStringLiteral("RenderFilmstrip"); }

protected:
    // The size does not depend on the image, which is why a new strip asks for a repaint and not
    // for a layout.
    void performLayout() override { setSize(constraints().biggest()); }
    void paint(tk::PaintingContext& context, tk::Offset offset) override
    {
        if (!m_painter)
            return;
        tk::Canvas& canvas = context.canvas();
        // The painter is given only a size and draws from the origin, so the canvas is moved to
        // this box and put back for whatever is painted next.
        canvas.save();
        canvas.translate(offset.dx, offset.dy);
        m_painter->paint(canvas, size());
        canvas.restore();
    }

private:
    qint64 m_key = 0;
    std::optional<FilmstripPainter> m_painter;
};

class FilmstripView final : public tk::LeafRenderObjectView {
public:
    struct Props {
        QImage strip;
    };
    TK_VIEW_CLASS(FilmstripView)
    explicit FilmstripView(Props props)
        : tk::LeafRenderObjectView(nullptr)
        , m_props(std::move(props))
    {}
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override
    {
        auto made = tk::createConfigured<RenderFilmstrip>(*this, context);
        return made;
    }
    void updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const override
    {
        tk::renderObjectAs<RenderFilmstrip>(object).setStrip(m_props.strip);
    }

private:
    Props m_props;
};

class ClipFilmstripState final : public tk::State<ClipFilmstrip> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        // Read during the build and captured by value, because load() runs after the frame without
        // a build context.
        const double ratio = tk::MediaQuery::devicePixelRatioOf(context);
        return tk::make<tk::LayoutBuilder>(
            {.builder = [this, ratio](tk::BuildContext&, const tk::BoxConstraints& constraints) {
                const tk::Size size{constraints.maxWidth, constraints.maxHeight};
                // A load for the size the lane gave, once the frame is done.
                postFrame([this, size, ratio] { load(size, ratio); });
                if (!m_strip)
                    return tk::make<tk::SizedBox>({});
                return tk::ViewPtr(std::make_shared<FilmstripView>(FilmstripView::Props{m_strip->image}));
            }});
    }

private:
    void load(tk::Size size, double ratio)
    {
        const TimelineClip& clip = view().props().clip;
        FilmstripCache* cache = view().props().cache;
        // Written as !(x > 0) so that NaN is refused along with zero and negative sizes. An
        // unbounded lane gives an infinite size, which could not be rounded to an int.
        if (!mounted() || !clip.src || !cache || !(size.width > 0) || !(size.height > 0) ||
            !std::isfinite(size.width) || !std::isfinite(size.height))
            return;
        // Device pixels: a lane 48 high at a ratio of 1.5 asks for a strip 72 high.
        const int height = int(std::lround(size.height * ratio));
        const int width = int(std::lround(size.width * ratio));
        const ClipSourceWindow window = clipSourceWindow(clip);
        const QString key =
            ClipFilmstrip::requestKey(*clip.src, window.fromMs, window.toMs, height, width);
        if (key == m_key)
            return;
        // Set before the fetch starts, because fetch() compares it with its own key when the
        // answer comes. It stays set when the answer is none, so a failed strip is not asked for
        // again until the key changes.
        m_key = key;
        (void)fetch(cache, *clip.src, window, height, width, key, anchor(), this);
    }

    // Static, with its arguments taken by value, since the view can go away while the coroutine is
    // suspended.
    static Task<> fetch(FilmstripCache* cache, QString source, ClipSourceWindow window, int height,
                        int width, QString key, tk::StateAnchor anchor, ClipFilmstripState* self)
    {
        auto loading = cache->strip(std::move(source), window.fromMs, height, width, window.toMs);
        std::optional<Filmstrip> strip = co_await std::move(loading);
        // The anchor is asked first: self may be read only while the state is still mounted.
        if (!anchor.mounted() || self->m_key != key)
            co_return; // gone, or a newer request is under way
        self->setState([self, &strip] { self->m_strip = std::move(strip); });
    }

    // The key of the latest request, not of the strip on show; the two differ while a load runs.
    QString m_key;
    // Kept while a newer strip loads, so resizing shows the old image and not a gap.
    std::optional<Filmstrip> m_strip;
};

} // namespace

QString ClipFilmstrip::requestKey(const QString& source, std::int64_t fromMs, std::int64_t toMs,
                                  int height, int width)
{
    // Every part affects what the cache is asked for, so a lane one pixel wider has another key
    // and loads again.
    return source + u'|' + QString::number(fromMs) + u'|' + QString::number(toMs) + u'|' +
           QString::number(height) + u'|' + QString::number(width);
}

std::unique_ptr<tk::StateBase> ClipFilmstrip::createState() const
{
    return std::make_unique<ClipFilmstripState>();
}

} // namespace quorl
