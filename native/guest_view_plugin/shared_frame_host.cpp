/*
 * Carries the preview engine's frames to the editor through shared memory, and the editor's input
 * back into the engine. requestFrame arms a timer that holds the frame rate, beginFrame starts the
 * engine's frame, and the finished image comes back through present, which publishes it,
 * acknowledges it and announces it. Messages from the editor enter through handleTransport, which
 * can change the size or the visibility that this loop reads. A segment is announced before any
 * frame message that names its generation.
 */
#include "guest_view_plugin/shared_frame_host.h"

#include "guest_view_plugin/guest_arguments.h"
#include "guest_view_plugin/guest_channels.h"
#include "guest_view_plugin/preview_journal.h"

#include "engine_host/engine_messenger.h"

#include "toolkit/hosts/engine_connection.h"
#include "toolkit/widgets/binding.h"

#include "base/value_map.h"
#include "engine/clock.h"
#include "engine/engine_context.h"

#include <QTimer>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace quorl {

namespace {

Value fields(std::initializer_list<std::pair<QStringView, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key.toString()), value);
    return map;
}

// The engine lays out in logical units: 1600 x 1200 pixels at a ratio of 2.0 are 800 x 600. The
// ratio must not be zero, which the constructor and the resize message see to.
tk::Size logicalSize(int widthPx, int heightPx, double dpr)
{
    return tk::Size{widthPx / dpr, heightPx / dpr};
}

} // namespace

SharedFrameHost::SharedFrameHost(EngineContext& engine, Options options)
    : m_engine(engine)
    , m_options(options)
    , m_pacer(std::make_unique<QTimer>())
{
    // Written as a negation so that NaN is caught along with zero and negative values.
    if (!(m_options.devicePixelRatio > 0))
        m_options.devicePixelRatio = 1.0;
    m_pacer->setSingleShot(true);
    m_pacer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_pacer.get(), &QTimer::timeout, [this] { beginFrame(); });
    // Started here because requestFrame reads the elapsed time before any frame has begun.
    m_sinceFrame.start();
    m_connection =
        std::make_unique<tk::EngineConnection>(engine, *this, tk::EngineConnection::Options{});
    m_connection->setMetrics(
        logicalSize(m_options.widthPx, m_options.heightPx, m_options.devicePixelRatio),
        m_options.devicePixelRatio);
    EngineMessenger::current().setMethodCallHandler(
        kGuestSurfaceChannelName.toString(), [this](const MethodCall& call, MethodReply reply) {
            // Answered before the message is handled, so the editor learns only that it arrived,
            // not what came of it.
            reply.success();
            handleTransport(call.method, call.arguments);
        });
}

SharedFrameHost::~SharedFrameHost()
{
    // The handler holds a bare pointer to this object, so it has to be removed before the members
    // go.
    EngineMessenger::current().setMethodCallHandler(kGuestSurfaceChannelName.toString(), {});
}

void SharedFrameHost::requestFrame()
{
    // Remembered even while hidden, so that the request is taken up when the preview is shown
    // again. A timer that is already running covers further requests, which merge into one frame.
    m_frameWanted = true;
    if (!m_visible || m_pacer->isActive())
        return;
    // Waits only for what is left of the interval. At 60 frames per second it is 16 ms in whole
    // numbers: 5 ms after the last frame the timer gets 11, and after 40 ms it gets 0. The max
    // keeps a rate of zero from dividing by zero.
    const qint64 interval = 1000 / std::max(1, m_options.framesPerSecond);
    m_pacer->start(int(std::max<qint64>(0, interval - m_sinceFrame.elapsed())));
}

void SharedFrameHost::beginFrame()
{
    // The preview may have been hidden after the timer was started. The wish then stays set, and
    // the visible message asks for the frame again.
    if (!m_visible || !m_frameWanted)
        return;
    // Cleared before the engine runs, so that a request made during the frame counts for the next
    // one.
    m_frameWanted = false;
    m_sinceFrame.restart();
    m_connection->beginFrame(Duration{m_engine.clock().monotonicMicros()});
}

void SharedFrameHost::present(const QImage& frame, std::uint64_t sequence, const QRegion& damage)
{
    const int width = frame.width();
    const int height = frame.height();
    // The segment is reused as long as the frame fits it; otherwise a new one is made with the
    // next generation number. A failed attempt uses up a number too, so generations rise but may
    // have gaps.
    if (!m_writer || !m_writer->fits(width, height)) {
        Result<SurfaceWriter> made =
            SurfaceWriter::create(width, height, frame.devicePixelRatio(), ++m_generation);
        if (!made) {
            m_writer.reset();
            // Written once per run of failures, since each later frame tries again and would
            // repeat the line. A success resets the flag.
            if (!m_surfaceFailed)
                journalLine(u"surface: REFUSED, "_qs + made.error().message);
            m_surfaceFailed = true;
            // The frame is acknowledged although it was not shown, so that the engine is not left
            // waiting for it.
            m_connection->acknowledgeFrame(sequence);
            return;
        }
        m_surfaceFailed = false;
        m_writer = std::make_unique<SurfaceWriter>(std::move(*made));
        announceSurface();
    }
    // The pixels are in the segment before the message goes out, so the editor does not hear of a
    // frame that is not there yet.
    m_writer->publish(frame, sequence, damage);
    m_connection->acknowledgeFrame(sequence);
    sendToEditor(kFrameMessage, fields({{u"generation", Value(m_writer->info().generation)},
                                        {u"sequence", Value(std::int64_t(sequence))},
                                        {u"widthPx", Value(std::int64_t(width))},
                                        {u"heightPx", Value(std::int64_t(height))}}));
}

void SharedFrameHost::announceSurface()
{
    const SurfaceInfo& info = m_writer->info();
    // The plug-in takes this copy of the descriptor over (and closes it once sent).
    const int fd = ::fcntl(m_writer->fd(), F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        return;
    sendToEditor(kSurfaceMessage, fields({{u"generation", Value(info.generation)},
                                          {u"widthPx", Value(std::int64_t(info.widthPx))},
                                          {u"heightPx", Value(std::int64_t(info.heightPx))},
                                          {u"stride", Value(std::int64_t(info.stride))},
                                          {u"dpr", Value(info.dpr)},
                                          {u"fd", Value(std::int64_t(fd))}}));
}

void SharedFrameHost::handleTransport(const QString& method, const Value& arguments)
{
    if (method == kResizeMessage) {
        const int width = ReadIntegerArgument(arguments, u"widthPx").value_or(0);
        const int height = ReadIntegerArgument(arguments, u"heightPx").value_or(0);
        double dpr = ReadRealArgument(arguments, u"dpr").value_or(1.0);
        if (!(dpr > 0) || !std::isfinite(dpr))
            dpr = 1.0;
        // An unusable size drops the whole message, its pixel ratio included, and the old metrics
        // stay in force.
        if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
            return;
        m_options.widthPx = width;
        m_options.heightPx = height;
        m_options.devicePixelRatio = dpr;
        m_connection->setMetrics(logicalSize(width, height, dpr), dpr);
    } else if (method == kVisibleMessage) {
        m_visible = ReadBoolArgument(arguments, u"visible").value_or(true);
        m_connection->setVisible(m_visible);
        // Takes up a frame that was asked for while the preview was hidden; without this the
        // preview would stay still until the engine asked again.
        if (m_visible && m_frameWanted)
            requestFrame();
    } else if (method == kPointerMessage) {
        if (auto event = m_pointer.pointerEvent(arguments, m_options.devicePixelRatio)) {
            // Stamped with this engine's own clock, the same one that beginFrame uses, so that
            // input and frames share a time base.
            event->timeStamp = Duration{m_engine.clock().monotonicMicros()};
            m_connection->handlePointer(*event);
        }
    } else if (method == kKeyMessage) {
        GuestKeyInput input = keyInput(arguments);
        // Text wins over the key: input that carries both is committed as text and no key event
        // follows.
        if (!input.text.isEmpty()) {
            m_connection->handleTextInput(tk::TextInputEdit{.commit = input.text});
        } else if (input.key) {
            input.key->timeStamp = Duration{m_engine.clock().monotonicMicros()};
            m_connection->handleKey(*input.key);
        }
    } else if (method == kResendSurfaceMessage) {
        // The editor could not use the segment: make a new one with the last frame in it.
        if (!m_writer)
            return;
        const QImage last = m_writer->lastPublished();
        if (last.isNull())
            return;
        Result<SurfaceWriter> made = SurfaceWriter::create(last.width(), last.height(),
                                                           m_writer->info().dpr, ++m_generation);
        // On failure the old segment and its writer stay in use.
        if (!made)
            return;
        auto next = std::make_unique<SurfaceWriter>(std::move(*made));
        // The new segment is filled before it replaces the old one and is announced. The whole
        // picture counts as damaged because the segment holds nothing yet, and its sequence starts
        // at 1.
        next->publish(last, 1, QRegion(last.rect()));
        m_writer = std::move(next);
        announceSurface();
        // Sent by hand because this picture does not pass through present, and an idle engine
        // might not draw another for a long time.
        sendToEditor(kFrameMessage, fields({{u"generation", Value(m_writer->info().generation)},
                                            {u"sequence", Value(std::int64_t(1))},
                                            {u"widthPx", Value(std::int64_t(last.width()))},
                                            {u"heightPx", Value(std::int64_t(last.height()))}}));
    }
}

void SharedFrameHost::sendToEditor(QStringView method, Value arguments)
{
    EngineMessenger::current().invokeMethod(kGuestSurfaceChannelName.toString(), method.toString(),
                                            arguments);
}

} // namespace quorl
