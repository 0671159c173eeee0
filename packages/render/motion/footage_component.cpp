/*
 * Fetches single video frames from the host's frame source and paints the last one that arrived.
 * Ticks, resting publication, file revisions and settle() lead to request(), which compares the
 * wanted time and width with what was asked for before and starts at most one fetch() at a time.
 * The fetch opens the clip when needed, stores the image with its time and width, and calls for a
 * paint. Painting records the box size from which the next request derives its width. Disposal
 * raises a flag that makes a late frame drop out.
 */
#include "render/motion/footage_component.h"

#include "render/components/project_src.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/motion/component_tree.h"
#include "render/motion/primitives.h"

#include "assets/asset_ref.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/engine_context.h"

#include "toolkit/foundation/alignment.h"
#include "toolkit/images/project_images.h"
#include "toolkit/painting/box_fit.h"
#include "toolkit/painting/canvas.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// A frame this share of the width asked for is sharp enough.
constexpr double kSharpEnough = 0.95;
// What the frame path of a clip with its alpha matte packed into its frames ends with.
constexpr char16_t kPackedAlphaSuffix[] = u"#quorl-alpha=packed";

std::int64_t nowMicros()
{
    return EngineContext::require().clock().monotonicMicros();
}

std::optional<double> trimEntrySeconds(const QuorlParams& params, std::size_t index)
{
    const Value trim = params.get<Value>(Value(u"trim"_qs)).value_or(Value());
    // None for a missing trim as well as for a short list, so trim:[4s] sets a start and leaves
    // the end open.
    if (!trim.isList() || trim.toList()->size() <= index)
        return std::nullopt;
    return quorlSecondsOf(trim.toList()->at(index));
}

tk::BoxFit fitOf(const QuorlParams& params)
{
    const std::optional<QString> fit = params.get<QString>(Value(u"fit"_qs));
    if (fit == u"contain"_qs)
        return tk::BoxFit::contain;
    if (fit == u"fill"_qs)
        return tk::BoxFit::fill;
    return tk::BoxFit::cover;
}

} // namespace

QuorlFootage::QuorlFootage(QuorlParamsRef params, const QuorlSceneClock* clock)
    : QuorlComponent(std::move(params))
    , m_clock(clock)
{
    // A replaced project file opens again at its new generation.
    m_revisionListener = tk::ProjectImages::current().addRevisionListener(m_lifetime.bind([this] {
        // A clip that was never opened holds nothing stale; its first request opens it at the
        // generation of that moment.
        if (m_opened && generation() != m_openedGeneration) {
            request();
            needsPaint();
        }
    }));
}

QuorlFootage::~QuorlFootage()
{
    dispose();
}

// ---- Parameters

std::optional<QString> QuorlFootage::src() const
{
    const std::optional<QString> text = params()->get<QString>(Value(u"src"_qs));
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    // Asked at every tick and readiness check: the file system is walked only when the source
    // or the project changes.
    const QString& root = QuorlRegister::hooks().mediaProjectRoot;
    ResolvedSource& memo = m_resolvedSource;
    if (memo.text != text->trimmed() || memo.root != root) {
        // A failed resolution is remembered too, as a path of none, so a bad source is not
        // resolved again until its text or the root changes.
        Result<QString> resolved = resolveSceneMediaPath(text->trimmed(), root);
        memo = {.text = text->trimmed(),
                .root = root,
                .path = resolved && !resolved->isEmpty() ? std::optional<QString>(*resolved)
                                                         : std::nullopt};
    }
    return memo.path;
}

std::optional<QString> QuorlFootage::framePath() const
{
    std::optional<QString> path = src();
    // Opening, reading and closing take their path from here, so the host sees the same suffix in
    // each of these calls.
    if (path && params()->get<QString>(Value(u"alpha"_qs)) == u"packed"_qs)
        *path += QString::fromUtf16(kPackedAlphaSuffix);
    return path;
}

int QuorlFootage::generation() const
{
    const QuorlAssetRef reference = QuorlAssetRef::parse(params()->get<QString>(Value(u"src"_qs)));
    // Sources other than project assets report a constant 0, so a file revision does not make them
    // look replaced.
    if (const auto* project = reference.as<QuorlProjectAsset>())
        return tk::ProjectImages::current().generationOf(project->path, params()->scopeId());
    return 0;
}

double QuorlFootage::speed() const
{
    const double value = number(u"speed", 1);
    return value > 0 && std::isfinite(value) ? value : 1.0;
}

double QuorlFootage::trimStart() const
{
    return trimEntrySeconds(*params(), 0).value_or(0);
}

std::optional<double> QuorlFootage::trimEnd() const
{
    return trimEntrySeconds(*params(), 1);
}

bool QuorlFootage::muted() const
{
    return params()->get<bool>(Value(u"mute"_qs)).value_or(false);
}

// ---- Time and width

Duration QuorlFootage::wantedPts() const
{
    // With trim:[4s, 8s], speed 0.5 and the clock at 3 s this is 5.5 s; at 25 frames a second it
    // is snapped down to 5.48 s below.
    double t = trimStart() + (m_clock ? m_clock->seconds() : 0) * speed();
    if (const std::optional<double> end = trimEnd(); end && t > *end)
        t = *end;
    else
        t = std::max(t, 0.0);
    // Snapping lets ticks inside one clip frame want the same time, so request() can skip them.
    // The rate is unknown until the clip is open, so the first frame may be followed by a request
    // for the snapped time.
    if (m_clip && m_clip->fps && *m_clip->fps > 0)
        t = std::floor(t * *m_clip->fps) / *m_clip->fps;
    return Duration{std::int64_t(std::llround(t * 1e6))};
}

bool QuorlFootage::isLiveNow() const
{
    // Climbs from the nearest clock outwards. One layer outside its interval is enough to switch
    // the footage off, however deep it sits; delays are passed over, and the climb ends at the
    // first clock that is not derived.
    for (const QuorlSceneClock* clock = m_clock; clock;) {
        const auto* derived = dynamic_cast<const QuorlDerivedClock*>(clock);
        if (!derived)
            return true;
        if (derived->isLayer() && !derived->isLive())
            return false;
        clock = derived->parentClock();
    }
    return true;
}

double QuorlFootage::drawnWidth(tk::Size size) const
{
    // A covering frame may be wider than its box: a 1920 x 1080 clip in a 500 x 900 box is drawn
    // 1600 wide, and asking for 500 would blur it.
    if (fitOf(*params()) == tk::BoxFit::cover && m_clip && m_clip->height > 0)
        return std::max(size.width, size.height * m_clip->width / m_clip->height);
    return size.width;
}

int QuorlFootage::targetWidth() const
{
    return int(std::lround(drawnWidth(m_paintSize) * quorlDevicePixelRatio() * m_exportScale));
}

// ---- Frames

void QuorlFootage::request()
{
    const std::shared_ptr<QuorlFrameSourceInterface> host = QuorlRegister::hooks().frameSource;
    const std::optional<QString> path = framePath();
    // A time that becomes wanted while a fetch runs is not queued; a later tick or settle() has to
    // ask for it.
    if (m_disposed || !host || !path || !isLiveNow() || m_requesting)
        return;
    // The requested time and width are forgotten along with the clip, or the test below could take
    // the old file's frame for the new one's when the time has not changed.
    if (m_opened && generation() != m_openedGeneration) {
        closeClip();
        m_requestedTime.reset();
        m_fetchedWidth = 0;
    }
    const Duration pts = wantedPts();
    const int width = targetWidth();
    // The same time is asked for again when the box has grown: for a needed width of 1000, a frame
    // fetched at 950 still serves and one at 900 does not.
    if (m_requestedTime == pts && m_fetchedWidth >= kSharpEnough * width)
        return;
    m_requestedTime = pts;
    m_requesting = true;
    // The opened flag is set before the host has answered, so a disposal in the meantime still
    // closes the clip.
    const bool open = !m_opened;
    if (open) {
        m_opened = true;
        m_openedGeneration = generation();
    }
    (void)fetch(host, *path, pts, width, open);
}

Task<> QuorlFootage::fetch(std::shared_ptr<QuorlFrameSourceInterface> host, QString path,
                           Duration pts, int width, bool open)
{
    if (open) {
        auto opening = m_lifetime.guard(host->open(path));
        // The outer optional belongs to the lifetime guard: when it is empty the coroutine leaves
        // without touching a member. The inner one is the host's answer, which is stored even when
        // empty, and the frame is still asked for.
        std::optional<std::optional<QuorlClipInfo>> clip = co_await std::move(opening);
        if (!clip)
            co_return;
        m_clip = *clip;
    }
    // Frames as pixels: this toolkit composites no external textures.
    auto reading = m_lifetime.guard(host->frameAt(path, pts, targetWidth()));
    std::optional<std::optional<QImage>> frame = co_await std::move(reading);
    if (!frame)
        co_return;
    // Cleared before the result is judged, so a missing frame does not block later requests.
    m_requesting = false;
    if (m_disposed || !*frame || (*frame)->isNull())
        co_return;
    m_image = std::move(**frame);
    m_shownTime = pts;
    m_fetchedWidth = width;
    needsPaint();
}

bool QuorlFootage::isFrameReady() const
{
    // With no frame source, no usable source or no live layer there is nothing to wait for, and
    // settle() returns at once.
    if (!QuorlRegister::hooks().frameSource || !src() || !isLiveNow())
        return true;
    if (m_shownTime != wantedPts())
        return false;
    const int width = targetWidth();
    return width <= 0 || m_fetchedWidth >= kSharpEnough * width;
}

Task<> QuorlFootage::settle(Duration timeout)
{
    const std::int64_t deadline = nowMicros() + timeout.microseconds;
    const LifetimeWatch alive = m_lifetime.watch();
    while (!isFrameReady() && nowMicros() < deadline) {
        // The wanted time or width may have moved while the last fetch ran, so a new request is
        // tried whenever none is under way.
        if (!m_requesting)
            request();
        if (isFrameReady())
            break;
        // The short delay hands control back so the fetch can finish. A false result means the
        // component is gone, and its members must not be read again.
        auto waiting = alive.guard(delay(Duration::fromMilliseconds(1)));
        if (!co_await std::move(waiting))
            co_return;
    }
}

void QuorlFootage::setExportHints(double scale, bool bytes)
{
    (void)bytes;
    m_exportScale = scale > 0 && std::isfinite(scale) ? scale : 1.0;
}

void QuorlFootage::closeClip()
{
    if (!m_opened)
        return;
    m_opened = false;
    m_clip.reset();
    const std::shared_ptr<QuorlFrameSourceInterface> host = QuorlRegister::hooks().frameSource;
    if (const std::optional<QString> path = framePath(); host && path)
        (void)host->close(*path);
}

void QuorlFootage::dispose()
{
    if (m_disposed)
        return;
    // Raised before anything is released, so a fetch still in flight discards its frame; it also
    // makes the destructor's call harmless after an explicit one.
    m_disposed = true;
    if (m_revisionListener)
        tk::ProjectImages::current().removeRevisionListener(*m_revisionListener);
    m_revisionListener.reset();
    closeClip();
    m_image = QImage();
}

void QuorlFootage::needsPaint() const
{
    if (m_onNeedsPaint)
        m_onNeedsPaint();
}

// ---- Animation, layout and paint

void QuorlFootage::publishResting()
{
    if (std::shared_ptr<QuorlSubscribeVariable> supported =
            quorlVariableOf(params()->rawValue(Value(u"supported"_qs))))
        supported->setValue(Value(QuorlRegister::hooks().frameSource != nullptr));
    request();
}

bool QuorlFootage::tick(double ms)
{
    (void)ms;
    request();
    return false;
}

std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
QuorlFootage::layout(const tk::BoxConstraints& constraints)
{
    return {std::nullopt, adaptivePrimitiveSize(constraints, -1, -1)};
}

void QuorlFootage::paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size)
{
    m_paintSize = size;
    const tk::Rect box = tk::Rect::fromLTWH(insets.left, insets.top, size.width, size.height);
    if (m_image.isNull()) {
        if (const std::optional<tk::Color> poster = params()->getColor(Value(u"poster"_qs))) {
            tk::Paint fill;
            fill.color = *poster;
            canvas.drawRect(box, fill);
        }
        return;
    }
    const tk::Size pixels{double(m_image.width()), double(m_image.height())};
    const tk::FittedSizes fitted = tk::applyBoxFit(fitOf(*params()), pixels, size);
    // The focus runs from 0 to 1 and the alignment from -1 to 1: 0.3 becomes -0.4 and 0.5 the
    // centre. The same alignment places the crop inside the frame and the fitted picture inside
    // the box.
    const tk::Alignment focus{2 * std::clamp(number(u"focusX", 0.5), 0.0, 1.0) - 1,
                              2 * std::clamp(number(u"focusY", 0.5), 0.0, 1.0) - 1};
    const tk::Rect source =
        focus.inscribe(fitted.source, tk::Rect::fromLTWH(0, 0, pixels.width, pixels.height));
    const tk::Rect destination = focus.inscribe(fitted.destination, box);
    tk::Paint paint;
    paint.filterQuality = tk::FilterQuality::medium;
    canvas.drawImageRect(m_image, source, destination, paint);
}

} // namespace quorl
