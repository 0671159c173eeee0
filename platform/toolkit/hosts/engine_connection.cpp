#include "toolkit/hosts/engine_connection.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/hosts/frame_sink.h"
#include "toolkit/images/image_cache.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/qt_conversions.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include "engine/engine_context.h"
#include "engine/microtask_queue.h"

#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tk {

namespace {

// Decoding is short and bursty (a page's pictures at once); two threads keep the engine free
// without taking the machine from the other engines.
constexpr int kDecodeThreads = 2;

// Copies the pixels of `area` from one frame buffer to another of the same format (within both).
void copyBufferPixels(const QImage& from, QImage& to, const QRegion& area)
{
    const int bytesPerPixel = from.depth() / 8;
    for (const QRect& r : area & QRect(QPoint(0, 0), from.size().boundedTo(to.size()))) {
        const qsizetype offset = qsizetype(r.left()) * bytesPerPixel;
        const std::size_t bytes = std::size_t(r.width()) * std::size_t(bytesPerPixel);
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(to.scanLine(y) + offset, from.constScanLine(y) + offset, bytes);
    }
}

} // namespace

FrameSink::~FrameSink() = default;

EngineConnection::EngineConnection(quorl::EngineContext& engine, FrameSink& sink, Options options)
    : m_engine(engine)
    , m_sink(sink)
    , m_options(options)
    , m_receiver(std::make_unique<QObject>())
{
    ImageCache& images = ImageCache::current();
    if (!images.services().decodePool) {
        m_decodePool = std::make_unique<QThreadPool>();
        m_decodePool->setMaxThreadCount(std::min(kDecodeThreads, QThread::idealThreadCount()));
        ImageServices services = images.services();
        services.decodePool = m_decodePool.get();
        images.setServices(std::move(services));
    }
    Binding& b = binding();
    b.scheduler().setFrameRequestHandler([this] { m_sink.requestFrame(); });
    b.setFrameSink([this](const std::shared_ptr<const DisplayList>& scene,
                          const ViewConfiguration& configuration) {
        present(scene, configuration.logicalSize, configuration.devicePixelRatio);
    });
    b.setCursorHandler([this](MouseCursor cursor) { m_sink.setCursor(cursor); });
    // A frame asked for before the sink was connected (the first one) still needs showing.
    if (b.scheduler().hasScheduledFrame())
        m_sink.requestFrame();
}

EngineConnection::~EngineConnection()
{
    quorl::EngineContext::Scope scope(m_engine);
    Binding& b = binding();
    b.scheduler().setFrameRequestHandler({});
    b.setFrameSink({});
    b.setCursorHandler({});
    if (m_decodePool) {
        // Decodes under way finish first; their results reach the cache on the engine's loop.
        ImageCache& images = ImageCache::current();
        if (images.services().decodePool == m_decodePool.get()) {
            ImageServices services = images.services();
            services.decodePool = nullptr;
            images.setServices(std::move(services));
        }
        m_decodePool->waitForDone();
    }
}

Binding& EngineConnection::binding() const
{
    return m_engine.slot<Binding>();
}

void EngineConnection::post(std::function<void(EngineConnection&)> call)
{
    QMetaObject::invokeMethod(
        m_receiver.get(),
        [this, call = std::move(call)] {
            quorl::EngineContext::Scope scope(m_engine);
            guarded(QStringLiteral("a host message"), [&] { call(*this); });
            m_engine.microtasks().drain();
        },
        Qt::QueuedConnection);
}

void EngineConnection::setMetrics(Size logicalSize, double devicePixelRatio)
{
    const double dpr =
        devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    binding().setViewConfiguration({logicalSize, dpr});
}

void EngineConnection::setVisible(bool visible)
{
    Scheduler& scheduler = binding().scheduler();
    scheduler.setFramesEnabled(visible);
    if (visible && scheduler.hasScheduledFrame())
        m_sink.requestFrame();
}

void EngineConnection::setPlatformSettings(const PlatformSettings& settings)
{
    binding().setPlatformSettings(settings);
}

void EngineConnection::beginFrame(quorl::Duration timeStamp)
{
    Scheduler& scheduler = binding().scheduler();
    if (scheduler.shouldDrawFrame())
        scheduler.drawFrame(timeStamp);
}

void EngineConnection::settleFrames()
{
    constexpr int kMostFrames = 3;
    Scheduler& scheduler = binding().scheduler();
    for (int i = 0; i < kMostFrames && scheduler.phase() == SchedulerPhase::idle &&
                    scheduler.shouldDrawFrame();
         ++i) {
        scheduler.drawFrame(scheduler.currentFrameTimeStamp());
        m_engine.microtasks().drain();
    }
}

void EngineConnection::handlePointer(const PointerEvent& event)
{
    binding().handlePointer(event);
}

void EngineConnection::handleKey(const KeyEvent& event)
{
    const bool handled = binding().handleKey(event);
    // Typed text no key handler consumed goes to the focused field, once (not on release).
    const bool printable = !event.character.isEmpty() && event.character.at(0).isPrint();
    if (!handled && event.kind != KeyEventKind::up && printable &&
        !(event.modifiers & (kControlModifier | kAltModifier | kMetaModifier)))
        binding().handleTextInput(TextInputEdit{.commit = event.character});
}

void EngineConnection::handleTextInput(const TextInputEdit& edit)
{
    binding().handleTextInput(edit);
}

void EngineConnection::acknowledgeFrame(std::uint64_t sequence)
{
    m_acknowledged = std::max(m_acknowledged, sequence);
}

QRegion EngineConnection::redrawFor(const Buffer& buffer, std::uint64_t frame,
                                    const QRegion& damage, const QRect& full) const
{
    if (buffer.frame == 0)
        return full;
    QRegion redraw = damage;
    std::uint64_t covered = frame;
    for (auto it = m_damageHistory.rbegin(); it != m_damageHistory.rend(); ++it) {
        if (it->first <= buffer.frame)
            break;
        redraw |= it->second;
        covered = it->first;
    }
    // Frames the history no longer knows: draw everything.
    if (covered > buffer.frame + 1)
        return full;
    return redraw;
}

void EngineConnection::present(const std::shared_ptr<const DisplayList>& root, Size logicalSize,
                               double devicePixelRatio)
{
    if (!root)
        return;
    const QSize physical(std::max(1, int(std::ceil(logicalSize.width * devicePixelRatio))),
                         std::max(1, int(std::ceil(logicalSize.height * devicePixelRatio))));
    const QRect full(QPoint(0, 0), physical);
    Scene scene = Scene::capture(root, m_lastScene.layerCount());
    const bool sameScale = !m_lastScene.isEmpty() && devicePixelRatio == m_lastDevicePixelRatio;
    const bool sameGeometry = sameScale && physical == m_lastSize;
    const QRegion damage =
        sameGeometry ? sceneDamage(m_lastScene, scene, devicePixelRatio, physical) : QRegion(full);
    const std::uint64_t frame = m_sequence + 1;

    // The buffer not shown last; drawn into again unless the sink still holds it (then a new
    // one is made rather than detaching a copy under the sink's feet).
    Buffer& buffer = m_buffers[frame % 2];
    if (!sameGeometry || buffer.image.size() != physical || !buffer.image.isDetached()) {
        buffer.image = QImage(physical, QImage::Format_ARGB32_Premultiplied);
        buffer.frame = 0;
    }
    QRegion redraw = redrawFor(buffer, frame, damage, full);
    // What this buffer missed of the frames before is on the buffer shown last, which holds
    // the previous frame whole: copied from there rather than drawn again.
    const Buffer& shown = m_buffers[(frame + 1) % 2];
    const bool shownIsLast = shown.frame != 0 && shown.frame == m_sequence &&
                             shown.image.size() == m_lastSize &&
                             shown.image.format() == buffer.image.format();
    if (sameGeometry && shownIsLast) {
        copyBufferPixels(shown.image, buffer.image, redraw - damage);
        redraw = damage;
    } else if (sameScale && shownIsLast && !m_lastScene.readsDestination() &&
               !scene.readsDestination()) {
        // The window was resized at the same scale: where both frames lie, a pixel shows what
        // it showed unless the scenes differ there (the pictures draw in the same device
        // pixels whatever the window's size), so only the changed pixels and those the window
        // gained are drawn. Backdrops blur what lies around them, which the new edge changes.
        const QRect common(QPoint(0, 0), physical.boundedTo(m_lastSize));
        const QRegion changed = sceneDamage(m_lastScene, scene, devicePixelRatio, common.size()) |
                                (QRegion(full) - common);
        copyBufferPixels(shown.image, buffer.image, QRegion(common) - changed);
        redraw = changed;
    }
    if (!redraw.isEmpty()) {
        RasterCache& cache = RasterCache::current();
        cache.beginFrame();
        buffer.image.setDevicePixelRatio(1.0);
        RasterOptions options{.devicePixelRatio = devicePixelRatio,
                              .background = m_options.background,
                              .cache = &cache,
                              .scene = &scene};
        if (redraw != QRegion(full))
            options.damage = redraw;
        rasterizeInto(buffer.image, *root, options);
    }
    buffer.image.setDevicePixelRatio(devicePixelRatio);
    buffer.frame = frame;

    m_damageHistory.emplace_back(frame, damage);
    while (m_damageHistory.size() > 4)
        m_damageHistory.pop_front();
    m_lastScene = std::move(scene);
    m_lastSize = physical;
    m_lastDevicePixelRatio = devicePixelRatio;
    m_lastDamage = damage;
    m_lastRedrawn = redraw;
    m_sequence = frame;
    m_sink.present(buffer.image, frame, damage);
}

} // namespace tk
