#include "toolkit/hosts/offscreen_host.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include "engine/clock.h"
#include "engine/engine_context.h"

#include <QImageWriter>

#include <cstring>

namespace tk {

OffscreenHost::OffscreenHost(quorl::EngineContext& engine, Options options)
    : m_engine(engine)
    , m_connection(std::make_unique<EngineConnection>(
          engine, *this, EngineConnection::Options{.background = options.background}))
{
    m_connection->setPlatformSettings(options.settings);
    m_connection->setMetrics(options.size, options.devicePixelRatio);
}

OffscreenHost::~OffscreenHost() = default;

void OffscreenHost::resize(Size size, double devicePixelRatio)
{
    m_connection->setMetrics(size, devicePixelRatio);
}

bool OffscreenHost::renderFrame()
{
    Scheduler& scheduler = binding().scheduler();
    if (!scheduler.shouldDrawFrame())
        return false;
    m_frameRequested = false;
    m_connection->beginFrame(quorl::Duration{m_engine.clock().monotonicMicros()});
    return true;
}

void OffscreenHost::present(const QImage& frame, std::uint64_t sequence, const QRegion& damage)
{
    // A copy: the connection draws the next frame into its own buffers. Only the damage changed
    // since the frame kept here.
    if (m_frame.size() != frame.size() || m_frame.format() != frame.format()) {
        m_frame = frame.copy();
    } else {
        const int bytesPerPixel = frame.depth() / 8;
        for (const QRect& r : damage& QRect(QPoint(0, 0), frame.size())) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memcpy(m_frame.scanLine(y) + qsizetype(r.left()) * bytesPerPixel,
                            frame.constScanLine(y) + qsizetype(r.left()) * bytesPerPixel,
                            std::size_t(r.width()) * std::size_t(bytesPerPixel));
        }
    }
    m_frame.setDevicePixelRatio(frame.devicePixelRatio());
    m_connection->acknowledgeFrame(sequence);
}

quorl::Result<void> OffscreenHost::savePng(const QString& path) const
{
    if (m_frame.isNull())
        return quorl::fail(QStringLiteral("render"), QStringLiteral("No frame has been rendered"));
    QImageWriter writer(path, "png");
    if (!writer.write(m_frame))
        return quorl::fail(QStringLiteral("render"),
                           u"Cannot write " + path + u": " + writer.errorString());
    return {};
}

} // namespace tk
