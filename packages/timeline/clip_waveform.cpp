/*
 * Loads the peaks of a clip and draws them as bars. The state asks the cache when the source or
 * window changes and hands the shared array through WaveformView to RenderWaveform, which folds it
 * to the lane's width and paints it. The width plays no part in loading, so resizing a lane only
 * folds the array again.
 */
#include "timeline/clip_waveform.h"

#include "timeline/audio_peaks_cache.h"
#include "timeline/peaks_envelope.h"
#include "timeline/waveform_painter.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/layout_views.h"

#include <cmath>
#include <optional>

namespace quorl {

namespace {

// Holds two derived values: m_folded, made from the peaks and the column count, and m_painter,
// made from m_folded and the colour. Whatever changes an input must drop what was derived from it,
// or the lane goes on showing old bars.
class RenderWaveform final : public tk::RenderBox {
public:
    void setPeaks(std::shared_ptr<const std::vector<float>> peaks)
    {
        // Compares the pointers, not the floats, so a rebuild with the same shared array is free.
        if (peaks == m_peaks)
            return;
        m_peaks = std::move(peaks);
        // The painter need not be dropped here: paint() finds no folded array, folds anew and
        // resets the painter itself.
        m_folded.reset();
        markNeedsPaint();
    }
    void setColor(tk::Color color)
    {
        if (color == m_color)
            return;
        m_color = color;
        // Only the painter holds the colour, so the folded array is kept.
        m_painter.reset();
        markNeedsPaint();
    }
    QString typeName() const override { return QStringLiteral("RenderWaveform"); }

protected:
    void performLayout() override { setSize(constraints().biggest()); }
    void paint(tk::PaintingContext& context, tk::Offset offset) override
    {
        if (!m_peaks)
            return;
        // One column per two logical pixels, folded once per column count and envelope.
        const int columns = int(std::floor(size().width / 2));
        if (columns < 1)
            return;
        if (!m_folded || m_foldedWidth != columns) {
            // Wraps the shared array without copying the floats.
            const PeaksEnvelope envelope{m_peaks};
            m_folded = std::make_shared<const std::vector<float>>(envelope.fold(columns));
            m_foldedWidth = columns;
            // The painter was made from the previous folded array and would draw the old columns.
            m_painter.reset();
        }
        if (!m_painter)
            m_painter.emplace(m_folded, m_color);
        tk::Canvas& canvas = context.canvas();
        canvas.save();
        canvas.translate(offset.dx, offset.dy);
        m_painter->paint(canvas, size());
        canvas.restore();
    }

private:
    std::shared_ptr<const std::vector<float>> m_peaks;
    std::shared_ptr<const std::vector<float>> m_folded;
    // Counts columns, not pixels, so a change of width within the same column count does not fold
    // again.
    int m_foldedWidth = -1;
    tk::Color m_color;
    std::optional<WaveformPainter> m_painter;
};

class ClipWaveformState final : public tk::State<ClipWaveform> {
public:
    void initState() override { reload(); }
    // Runs for changes of colour too; reload() then finds the same key and stops, and the new
    // colour reaches the lane through build().
    void didUpdateView(const tk::View&) override { reload(); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        if (!m_envelope)
            return tk::make<tk::SizedBox>({});
        return tk::make<WaveformView>(
            {.peaks = m_envelope->floats, .color = view().props().color});
    }

private:
    void reload()
    {
        const TimelineClip& clip = view().props().clip;
        if (!clip.src || !view().props().cache)
            return;
        const ClipSourceWindow window = clipSourceWindow(clip);
        // Colour and lane width are left out, as neither changes the envelope to load.
        const QString key = *clip.src + u'|' + QString::number(window.fromMs) + u'|' +
                            QString::number(window.toMs);
        if (key == m_key)
            return;
        m_key = key;
        (void)load(view().props().cache, *clip.src, window, key, anchor(), this);
    }

    // Takes copies of all it needs, because the clip's properties can change, or the state go
    // away, before the cache answers.
    static Task<> load(AudioPeaksCache* cache, QString source, ClipSourceWindow window,
                       QString key, tk::StateAnchor anchor, ClipWaveformState* self)
    {
        auto loading = cache->envelope(std::move(source), window.fromMs, window.toMs);
        std::optional<PeaksEnvelope> envelope = co_await std::move(loading);
        // The order matters: self is read only once the anchor has shown that the state still
        // exists.
        if (!anchor.mounted() || self->m_key != key)
            co_return; // gone, or showing another clip now
        self->setState([self, &envelope] { self->m_envelope = std::move(envelope); });
    }

    QString m_key;
    // Stays on show until the next answer is accepted; an answer of none clears it, and build()
    // then gives an empty box.
    std::optional<PeaksEnvelope> m_envelope;
};

} // namespace

std::unique_ptr<tk::StateBase> ClipWaveform::createState() const
{
    return std::make_unique<ClipWaveformState>();
}

std::unique_ptr<tk::RenderObject> WaveformView::createRenderObject(tk::BuildContext& context) const
{
    return tk::createConfigured<RenderWaveform>(*this, context);
}

// Passes both values on at each update; the setters do the filtering, so an update that changes
// neither causes no repaint.
void WaveformView::updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const
{
    auto& waveform = tk::renderObjectAs<RenderWaveform>(object);
    waveform.setPeaks(m_props.peaks);
    waveform.setColor(m_props.color);
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::WaveformView)
