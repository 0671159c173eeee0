/*
 * Connects a native window to an engine that may run on another thread. Qt events arrive on the
 * main thread, are turned into plain values and are posted to the EngineConnection; the Sink sends
 * frame requests, finished frames and cursors back as queued calls. A frame goes round from
 * requestFrame through scheduleUpdate and the UpdateRequest event to beginFrame, then back through
 * present to showFrame, which acknowledges it. The connection is created and destroyed on the
 * engine's thread while the main thread waits, and posting is valid just between those two
 * moments.
 */
#include "toolkit/hosts/window_host.h"

#include "toolkit/hosts/cursor_shapes.h"
#include "toolkit/hosts/input_method_proxy.h"
#include "toolkit/hosts/input_order.h"
#include "toolkit/hosts/input_processed_signal.h"
#include "toolkit/hosts/portal_settings.h"
#include "toolkit/hosts/system_clipboard.h"
#include "toolkit/services/keyboard_state.h"
#include "toolkit/widgets/binding.h"

#include "engine/engine_context.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QCursor>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QLocale>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace tk {

// The frame sink the engine talks to: it forwards to the window on the main thread.
class WindowHost::Sink final : public FrameSink {
public:
    explicit Sink(WindowHost& window)
        : m_window(&window)
    {}
    // The engine calls this from its own thread, so the window's flags are touched in the queued
    // call, on the main thread.
    void requestFrame() override
    {
        QMetaObject::invokeMethod(
            m_window,
            [window = m_window] {
                // Set before scheduleUpdate, which does nothing while there is no platform window;
                // exposeEvent later finds the flag and asks again.
                window->m_frameWanted = true;
                window->scheduleUpdate();
            },
            Qt::QueuedConnection);
    }
    // The lambda holds its own QImage and QRegion, which share their data with the originals and
    // keep it alive until the main thread gets to it. Queued calls from one thread to one receiver
    // keep their order, which showFrame needs for its check of consecutive sequence numbers.
    void present(const QImage& frame, std::uint64_t sequence, const QRegion& damage) override
    {
        QMetaObject::invokeMethod(
            m_window,
            [window = m_window, frame, sequence, damage] {
                window->showFrame(frame, sequence, damage);
            },
            Qt::QueuedConnection);
    }
    // The QCursor is made inside the queued call because cursors belong to the GUI thread.
    void setCursor(MouseCursor cursor) override
    {
        QMetaObject::invokeMethod(
            m_window,
            [window = m_window, cursor] {
                if (window)
                    window->setCursor(QCursor(cursorShapeFor(cursor)));
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<WindowHost> m_window;
};

namespace {

// Runs `fn` on `thread` and waits for it (directly when that is this thread).
void runOn(QThread* thread, const std::function<void()>& fn)
{
    // A blocking queued call to the current thread would wait for itself forever, so that case
    // runs in place, as does a null thread. Another thread must already be running its event loop,
    // or the wait would not end.
    if (!thread || thread == QThread::currentThread()) {
        fn();
        return;
    }
    // The thread's event dispatcher is an object living there to post to.
    QMetaObject::invokeMethod(QAbstractEventDispatcher::instance(thread), fn,
                              Qt::BlockingQueuedConnection);
}

// The timer starts at the first call and is shared by all windows of the process, so their frame
// times have one origin. Nanoseconds are cut to whole microseconds: 16700900 becomes 16700.
quorl::Duration monotonicNow()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return {timer.nsecsElapsed() / 1000};
}

} // namespace

// The order matters: the connection must exist before the first settings, metrics, clipboard text
// and visibility are sent, since they all go through postToEngine. The callbacks handed to the
// members capture this window, which is why the destructor drops several of them explicitly.
WindowHost::WindowHost(quorl::EngineContext& engine, Options options)
    : m_engine(engine)
    , m_options(std::move(options))
    , m_sink(std::make_unique<Sink>(*this))
    , m_inputOrder(std::make_unique<InputOrder>(
          *this, *this,
          InputOrder::Sinks{.key = [this](const KeyEvent& key) { sendKey(key); },
                            .edit =
                                [this](const TextInputEdit& edit) {
                                    // Text edits settle frames first, just as sendKey does, so
                                    // that typed keys and input method text are handled alike.
                                    postToEngine([edit](EngineConnection& c) {
                                        c.settleFrames();
                                        c.handleTextInput(edit);
                                    });
                                }}))
    , m_inputMethod(std::make_unique<InputMethodProxy>(
          [this](const TextInputEdit& edit) { m_inputOrder->edit(edit); }))
    , m_clipboard(std::make_shared<SystemClipboard>(this))
    , m_backingStore(this)
{
    // The window is painted with QPainter through a QBackingStore, which needs a raster surface.
    setSurfaceType(QSurface::RasterSurface);
    setTitle(m_options.title);
    resize(int(m_options.size.width), int(m_options.size.height));
    // The main thread waits here, so the lambda may fill in m_connection without a lock and the
    // lines after it can use it at once.
    runOn(m_options.engineThread, [this] {
        quorl::EngineContext::Scope scope(m_engine);
        m_connection = std::make_unique<EngineConnection>(
            m_engine, *m_sink, EngineConnection::Options{.background = m_options.background});
        m_connection->binding().setClipboard(m_clipboard);
        // The focused field's state goes to the proxy on the main thread.
        m_connection->binding().setTextInputStateSink(
            [proxy = QPointer<InputMethodProxy>(m_inputMethod.get())](const TextInputState& state) {
                // The proxy lives on the main thread and may go away first, so it is checked
                // before posting and again when the queued call runs.
                if (!proxy)
                    return;
                QMetaObject::invokeMethod(
                    proxy.data(),
                    [proxy, state] {
                        if (proxy)
                            proxy->setState(state);
                    },
                    Qt::QueuedConnection);
            });
    });
    PlatformSettings settings;
    // The portal supplies the current settings now and reports later changes through the callback.
    // Without it the default PlatformSettings are sent, still by way of sendSettings, which adds
    // the locale.
    if (m_options.followDesktopSettings) {
        m_portal = std::make_unique<PortalSettings>(
            [this](const PlatformSettings& changed) { sendSettings(changed); });
        settings = m_portal->settings();
    }
    sendSettings(settings);
    sendMetrics();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &WindowHost::sendClipboardText);
    // dataChanged reports just later changes, so the text already on the clipboard is sent once
    // here.
    sendClipboardText();
    // The engine starts out hidden; exposeEvent tells it when the window can be seen.
    postToEngine([](EngineConnection& c) { c.setVisible(false); });
    m_processedSignal = std::make_unique<InputProcessedSignal>(
        *this, [this](std::uint32_t token) { answerPingWhenProcessed(token); });
}

// The objects whose callbacks lead into this window go first, then the connection. Waiting for the
// engine thread matters because the connection refers to m_sink, which is destroyed after this
// body.
WindowHost::~WindowHost()
{
    m_processedSignal.reset();
    m_inputOrder.reset();
    m_portal.reset();
    runOn(m_options.engineThread, [this] {
        {
            // The inner block leaves the engine context before the connection is destroyed, once
            // the binding has let go of the clipboard and the text input sink.
            quorl::EngineContext::Scope scope(m_engine);
            m_connection->binding().setClipboard({});
            m_connection->binding().setTextInputStateSink({});
        }
        m_connection.reset();
    });
}

// The call may run after the caller has returned, and on another thread, so lambdas passed here
// should capture values and not references to locals or to Qt events.
void WindowHost::postToEngine(std::function<void(EngineConnection&)> call)
{
    m_connection->post(std::move(call));
}

// Called from several events, so it sends just real changes. A window of 800 x 600 moved from
// ratio 1 to ratio 2 keeps its logical size, yet the differing ratio still gets it sent.
void WindowHost::sendMetrics()
{
    const Size size{double(width()), double(height())};
    const double dpr = devicePixelRatio();
    if (size == m_sentSize && dpr == m_sentDevicePixelRatio)
        return;
    m_sentSize = size;
    m_sentDevicePixelRatio = dpr;
    postToEngine([size, dpr](EngineConnection& c) { c.setMetrics(size, dpr); });
}

void WindowHost::sendSettings(const PlatformSettings& settings)
{
    PlatformSettings withLocale = settings;
    // The system locale replaces whatever the settings carried.
    withLocale.locale = QLocale::system().name();
    postToEngine([withLocale](EngineConnection& c) { c.setPlatformSettings(withLocale); });
}

void WindowHost::sendClipboardText()
{
    // QClipboard is read here on the main thread, and the engine side gets the text as a value.
    // The captured shared pointer keeps the clipboard object alive until the call has run.
    postToEngine([clipboard = m_clipboard, text = QGuiApplication::clipboard()->text()](
                     EngineConnection&) { clipboard->setKnownText(text); });
}

bool WindowHost::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::UpdateRequest: {
        // Both flags are cleared before beginFrame is posted, so a request the engine makes while
        // building this frame schedules another update and is not swallowed.
        m_updateRequested = false;
        m_frameWanted = false;
        // Moving to a screen of another pixel ratio sends no resize.
        sendMetrics();
        const quorl::Duration now = monotonicNow();
        postToEngine([now](EngineConnection& c) { c.beginFrame(now); });
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Local files may be dropped; what takes them is the engine's to decide.
        auto& drag = static_cast<QDropEvent&>(*event);
        // Missing mime data gives an empty list, which ends in ignore. One local file among other
        // links is enough to accept the drag.
        const QList<QUrl> urls = drag.mimeData() ? drag.mimeData()->urls() : QList<QUrl>();
        if (std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); }))
            drag.acceptProposedAction();
        else
            drag.ignore();
        return true;
    }
    case QEvent::Drop: {
        auto& drop = static_cast<QDropEvent&>(*event);
        QStringList paths;
        if (drop.mimeData()) {
            // Links that are not local files are left out: two files and one web link give two
            // paths.
            for (const QUrl& url : drop.mimeData()->urls()) {
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            }
        }
        if (paths.isEmpty()) {
            drop.ignore();
            return true;
        }
        // The position is copied now because the event is gone by the time the engine handles the
        // drop.
        const QPointF at = drop.position();
        postToEngine([paths, at](EngineConnection& c) {
            c.binding().handleFileDrop(paths, Offset{at.x(), at.y()});
        });
        drop.acceptProposedAction();
        return true;
    }
    case QEvent::Leave: {
        // A position outside the window keeps the removed pointer from lying over any view. This
        // case breaks instead of returning, so QWindow handles the event too.
        PointerEvent leave;
        leave.kind = PointerEventKind::remove;
        leave.position = {-1, -1};
        sendPointer(leave);
        break;
    }
    case QEvent::NativeGesture: {
        auto& gesture = static_cast<QNativeGestureEvent&>(*event);
        // A gesture that begins counts as a new pointer: with the id at 4 it becomes 5, and the
        // gesture's later events keep 5 unless a press or another gesture raises it.
        if (gesture.gestureType() == Qt::BeginNativeGesture)
            ++m_pointerId;
        // Not every native gesture event converts to a pointer event; one that does not is still
        // accepted, but nothing is sent.
        if (const std::optional<PointerEvent> e = m_trackpad.convert(gesture, m_pointerId)) {
            const PointerEvent converted = *e;
            postToEngine([converted](EngineConnection& c) { c.handlePointer(converted); });
        }
        event->accept();
        return true;
    }
    default:
        break;
    }
    return QWindow::event(event);
}

// Qt addresses input method queries and events to the window's focus object, so returning the
// proxy is what connects it to the input method.
QObject* WindowHost::focusObject() const
{
    return m_inputMethod.get();
}

// Qt drops an update request while the window has no platform window (before it is first
// shown): the frame the engine asked for then is asked for again once the window exists.
void WindowHost::scheduleUpdate()
{
    // One request stands for all that come before its UpdateRequest arrives: three calls in a row
    // lead to one beginFrame.
    if (m_updateRequested || !handle())
        return;
    m_updateRequested = true;
    requestUpdate();
}

// Qt also sends this when the window becomes hidden, so visibility is read from isExposed. Metrics
// go first so that the engine knows the size before it is told the window is visible.
void WindowHost::exposeEvent(QExposeEvent*)
{
    const bool visible = isExposed();
    sendMetrics();
    postToEngine([visible](EngineConnection& c) { c.setVisible(visible); });
    if (visible && m_frameWanted)
        scheduleUpdate();
    // Sequence 0 marks a repaint of a frame already shown: it is not acknowledged and is painted
    // whole.
    if (visible && !m_shownFrame.isNull())
        showFrame(m_shownFrame, 0, QRegion());
}

void WindowHost::resizeEvent(QResizeEvent*)
{
    sendMetrics();
}

// Damage comes in device pixels and can be used alone only if the backing store holds the directly
// preceding frame. With 7 stored, frame 8 paints its damage, while frame 9 arriving after 7 paints
// the whole window.
void WindowHost::showFrame(const QImage& frame, std::uint64_t sequence, const QRegion& damage)
{
    // exposeEvent passes m_shownFrame itself, so this can be a self-assignment, which leaves the
    // image unchanged.
    m_shownFrame = frame;
    // This comes before the exposure check, so frames that arrive while the window is hidden are
    // acknowledged as well.
    if (sequence > 0) {
        ++m_framesShown;
        postToEngine([sequence](EngineConnection& c) { c.acknowledgeFrame(sequence); });
    }
    if (!isExposed()) {
        // The frame was not painted, so the store is out of date; zero makes the next painted
        // frame a whole one.
        m_storedSequence = 0;
        return;
    }
    const QRect area(QPoint(0, 0), size());
    // Only the damage, when the backing store holds the frame before this one at this size.
    const bool whole = sequence == 0 || m_storedSequence == 0 || sequence != m_storedSequence + 1 ||
                       m_backingStore.size() != size();
    const double dpr = frame.devicePixelRatio() > 0 ? frame.devicePixelRatio() : 1.0;
    QRegion logicalDamage;
    for (const QRect& r : damage) {
        // Rounding outward covers pixels touched in part: at ratio 2, device x from 3 to 6 is
        // logical 1.5 to 3 and becomes 1 to 3.
        logicalDamage |= QRectF(r.left() / dpr, r.top() / dpr, r.width() / dpr, r.height() / dpr)
                             .toAlignedRect();
    }
    const QRegion paintArea = whole ? QRegion(area) : logicalDamage & area;
    // The resize must follow the size comparison above, which would otherwise find the sizes equal
    // and trust stale contents.
    m_backingStore.resize(size());
    // Empty damage paints nothing, but the sequence is still stored below, because the store
    // already shows that frame.
    if (!paintArea.isEmpty()) {
        m_backingStore.beginPaint(paintArea);
        if (QPaintDevice* device = m_backingStore.paintDevice()) {
            QPainter painter(device);
            painter.setClipRegion(paintArea);
            // Source mode replaces pixels, so a translucent frame or background does not blend
            // with what was there before.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            // The frame may be smaller than a window that has just grown; the background fills the
            // rest until a frame of the new size arrives.
            painter.fillRect(area, QColor::fromRgba(m_options.background.value()));
            painter.drawImage(QPointF(0, 0), frame);
        }
        m_backingStore.endPaint();
        m_backingStore.flush(paintArea);
    }
    // After a repaint with sequence 0 this stores 0, so the engine's next frame is painted whole
    // and damage is used again from the one after it.
    m_storedSequence = sequence;
}

void WindowHost::sendPointer(PointerEvent event)
{
    // The id set by the latest press or gesture replaces whatever the event carried, so callers
    // must raise m_pointerId before sending.
    event.pointer = m_pointerId;
    // Presses and releases are aimed at what the screen shows after the input before them;
    // moves come too often to wait for frames.
    const bool aimed = event.kind == PointerEventKind::down || event.kind == PointerEventKind::up;
    postToEngine([event, aimed](EngineConnection& c) {
        if (aimed)
            c.settleFrames();
        c.handlePointer(event);
    });
}

// The token travels from the main thread to the engine and back before it is answered, so the
// answer follows both the input that came before the ping and the frame that input led to.
void WindowHost::answerPingWhenProcessed(std::uint32_t token)
{
    // The ping is read from the X connection before Qt delivers the events read with it: a
    // queued call runs after them, and its message to the engine follows theirs.
    QMetaObject::invokeMethod(
        this,
        [this, token] {
            postToEngine([window = QPointer<WindowHost>(this), token](EngineConnection& c) {
                c.settleFrames();
                // Queued behind the frame just presented, which the window shows first.
                if (!window)
                    return;
                QMetaObject::invokeMethod(
                    window.data(),
                    [window, token] {
                        if (window && window->m_processedSignal)
                            window->m_processedSignal->answer(token);
                    },
                    Qt::QueuedConnection);
            });
        },
        Qt::QueuedConnection);
}

void WindowHost::mousePressEvent(QMouseEvent* event)
{
    // The first button down starts a new pointer; another button changes the buttons of the
    // pointer that is down (a move), as does releasing one of several.
    if (event->buttons() != event->button()) {
        sendPointer(pointerFromMouse(*event, PointerEventKind::move));
        return;
    }
    // Raised before sending because sendPointer stamps the current id. The moves and the release
    // that follow carry the same one.
    ++m_pointerId;
    sendPointer(pointerFromMouse(*event, PointerEventKind::down));
}

void WindowHost::mouseMoveEvent(QMouseEvent* event)
{
    const PointerEventKind kind =
        event->buttons() == Qt::NoButton ? PointerEventKind::hover : PointerEventKind::move;
    sendPointer(pointerFromMouse(*event, kind));
}

void WindowHost::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt leaves the released button out of buttons(): with left and right held, releasing right is
    // a move, and releasing left afterwards is the up.
    const PointerEventKind kind =
        event->buttons() == Qt::NoButton ? PointerEventKind::up : PointerEventKind::move;
    sendPointer(pointerFromMouse(*event, kind));
}

void WindowHost::wheelEvent(QWheelEvent* event)
{
    sendPointer(pointerFromWheel(*event));
}

void WindowHost::keyPressEvent(QKeyEvent* event)
{
    // Keys pass through InputOrder, which also receives the input method's edits, and reach the
    // engine when it calls sendKey.
    m_inputOrder->key(*event);
}

void WindowHost::keyReleaseEvent(QKeyEvent* event)
{
    m_inputOrder->key(*event);
}

void WindowHost::sendKey(const KeyEvent& event)
{
    // The event's own modifiers and text go with it: by the time the engine handles a key typed
    // ahead, the keyboard may be in another state.
    postToEngine([event](EngineConnection& c) {
        c.settleFrames();
        c.handleKey(event);
    });
}

void WindowHost::focusOutEvent(QFocusEvent*)
{
    // Keys released while another window has the focus are not reported here, so held keys are
    // forgotten or they would seem to stay down. Being posted, this follows the keys already sent.
    postToEngine([](EngineConnection& c) { c.binding().keyboard().clear(); });
}

} // namespace tk
