/*
 * Runs frames when the caller asks and keeps the last result in memory. renderFrame() starts a
 * frame on the connection, which hands the finished image to present(); savePng() then writes that
 * image.
 */
#include "toolkit/hosts/offscreen_host.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include "engine/clock.h"
#include "engine/engine_context.h"

#include <QImageWriter>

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
    // The scheduler decides whether a frame runs. m_frameRequested only records for the caller
    // that one was asked for.
    Scheduler& scheduler = binding().scheduler();
    if (!scheduler.shouldDrawFrame())
        return false;
    // Cleared before the frame runs, so that a request made during it still stands afterwards.
    m_frameRequested = false;
    m_connection->beginFrame(quorl::Duration{m_engine.clock().monotonicMicros()});
    return true;
}

void OffscreenHost::present(const QImage& frame, std::uint64_t sequence, const QRegion& damage)
{
    (void)damage;
    // Shared, not copied: the connection never draws into a buffer a sink still holds (it makes
    // a new one instead), so the frame kept here stays as it was presented.
    m_frame = frame;
    // No display has to show the image first, so the frame is acknowledged as soon as it is
    // stored.
    m_connection->acknowledgeFrame(sequence);
}

quorl::Result<void> OffscreenHost::savePng(const QString& path) const
{
    if (m_frame.isNull())
        return quorl::fail(QStringLiteral("render"), QStringLiteral("No frame has been rendered"));
    QImageWriter writer(path, "png");
    // The format was given explicitly, so the file is a PNG whatever its name ends in.
    if (!writer.write(m_frame))
        return quorl::fail(QStringLiteral("render"),
                           u"Cannot write " + path + u": " + writer.errorString());
    return {};
}

} // namespace tk
