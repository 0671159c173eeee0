/*
 * Checks the layer that joins the engine to Qt, from single event conversions up to real windows
 * on a second thread. The conversion tests feed hand-made Qt events or values through functions
 * and compare the results with tables. The offscreen tests enter an engine's scope, attach a root
 * view and pump renderFrame by hand, while the window tests pass work to the engine with
 * postToEngine and spin Qt's event loop in waitFor until the effect shows. Drawing is judged by
 * comparing pixels with a second, fresh engine that renders the same final tree in one go. An
 * engine is set up before the host that borrows its context and outlives it.
 */
#include "sample_screen.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/hosts/cursor_shapes.h"
#include "toolkit/hosts/input_conversion.h"
#include "toolkit/hosts/input_method_proxy.h"
#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/hosts/portal_settings.h"
#include "toolkit/hosts/window_host.h"
#include "toolkit/images/image_cache.h"
#include "toolkit/images/image_provider.h"
#include "toolkit/images/image_stream.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/scaffold.h"
#include "toolkit/material/tabs.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/image_compare.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/services/clipboard.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/shortcuts.h"
#include "toolkit/widgets/text_editing_controller.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine/microtask_queue.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>

namespace tk {
namespace {

using testing::sampleScreen;
using testing::ScreenCounters;

// Processes events until `done` holds; false after five seconds.
bool waitFor(const std::function<bool()>& done)
{
    // The condition is tested before the deadline, so one that holds already returns at once, and
    // one that comes true during the last round of events still counts.
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Posted calls, paints and timers are delivered here; without it a condition that depends
        // on them could not change. The 20 ms is an upper limit on handling pending events, not a
        // sleep: with nothing pending the call returns and the loop tests again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs one QKeyEvent per row through keyFromQt. The physical key must follow from the native scan
// code and stay the same under modifiers, while the logical key names what the key means. The scan
// codes are X key codes, eight above the evdev codes that usbHidFromEvdev takes: Q is 16 at the
// end of the test and would be 24 in a row.
TEST(InputConversion, KeysCarryTheirUsbUsageAndLogicalKey)
{
    struct Case {
        const char* name;
        QKeyEvent event;
        // Zero where the scan code maps to no key, as in the F24 row.
        std::uint64_t physical;
        // A printing key is its unshifted character, so A with and without shift gives u'a'. A key
        // without a character is its Qt key combined with a plane, and the two enter keys differ
        // by that plane. A keypad digit still counts as its character.
        std::uint64_t logical;
        // Qt reports a held key as further presses with the auto-repeat flag set; the conversion
        // turns that flag into a kind of its own.
        KeyEventKind kind;
    };
    // The event's text cannot simply be taken as the logical key: with control held, K types \x0b
    // and slash types \x1f, yet the rows expect u'k' and u'/'.
    const Case cases[] = {
        {"letter", QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0, 0, u"a"_qs),
         0x70004, u'a', KeyEventKind::down},
        {"shifted letter is the same key",
         QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, 38, 0, 0, u"A"_qs), 0x70004,
         u'a', KeyEventKind::down},
        {"repeat", QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0, 0, u"a"_qs, true),
         0x70004, u'a', KeyEventKind::repeat},
        {"release", QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 38, 0, 0, u"a"_qs),
         0x70004, u'a', KeyEventKind::up},
        {"main enter",
         QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 36, 0, 0, u"\r"_qs), 0x70028,
         kPlatformKeyPlane | Qt::Key_Return, KeyEventKind::down},
        {"numpad enter",
         QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, 104, 0, 0, u"\r"_qs),
         0x70058, kNumpadKeyPlane | Qt::Key_Enter, KeyEventKind::down},
        {"unknown scan code", QKeyEvent(QEvent::KeyPress, Qt::Key_F24, Qt::NoModifier, 0, 0, 0), 0,
         kPlatformKeyPlane | Qt::Key_F24, KeyEventKind::down},
        {"a letter with control is still the letter key",
         QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, 45, 0, 0, u"\x0b"_qs), 0x7000E,
         u'k', KeyEventKind::down},
        {"a symbol with control is still the symbol key, not the control code it types",
         QKeyEvent(QEvent::KeyPress, Qt::Key_Slash, Qt::ControlModifier, 61, 0, 0, u"\x1f"_qs),
         0x70038, u'/', KeyEventKind::down},
        {"shift and tab arrive as backtab and are the tab key",
         QKeyEvent(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier, 23, 0, 0), 0x7002B,
         LogicalKeyboardKey::tab, KeyEventKind::down},
        {"space", QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, 65, 0, 0, u" "_qs),
         0x7002C, LogicalKeyboardKey::space, KeyEventKind::down},
        {"a keypad digit types its digit",
         QKeyEvent(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, 79, 0, 0, u"7"_qs), 0x7005F,
         u'7', KeyEventKind::down},
    };
    for (const Case& c : cases) {
        // The three checks below are the same lines for each row, so a failure needs the row's
        // name to tell which one broke.
        SCOPED_TRACE(c.name);
        const KeyEvent key = keyFromQt(c.event);
        EXPECT_EQ(key.physical, c.physical);
        EXPECT_EQ(key.logical, c.logical);
        EXPECT_EQ(key.kind, c.kind);
    }
    // Code 0 stands for no key and must give 0, not the usage of some neighbouring entry.
    EXPECT_EQ(usbHidFromEvdev(0), 0u);
    EXPECT_EQ(usbHidFromEvdev(16), 0x70014u) << "Q";
}

TEST(InputConversion, PointerWheelAndInputMethodEvents)
{
    // The local and global positions differ on purpose, (10.5, 20) against (110, 120), so a
    // conversion that took the global one would fail.
    const QMouseEvent press(QEvent::MouseButtonPress, QPointF(10.5, 20), QPointF(110, 120),
                            Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    const PointerEvent down = pointerFromMouse(press, PointerEventKind::down);
    EXPECT_EQ(down.position, (Offset{10.5, 20}));
    EXPECT_EQ(down.buttons, kPrimaryButton);
    EXPECT_EQ(down.modifiers, kShiftModifier);
    // By the time of a release Qt's set of held buttons no longer has the released one, here
    // NoButton. The expected secondary button therefore has to come from the button that changed.
    const QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 2), QPointF(1, 2),
                              Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(pointerFromMouse(release, PointerEventKind::up).buttons, kSecondaryButton);

    // Qt counts wheel turns in eighths of a degree, 120 to a usual notch, positive away from the
    // user. The result has the opposite sign, so -120 becomes one notch of positive, downward
    // scroll.
    const QWheelEvent notch(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_EQ(pointerFromWheel(notch).scrollDelta, (Offset{0, kPixelsPerWheelNotch}))
        << "turned towards the user: scroll down";
    // When an event has both deltas the pixel delta wins: (3, 7) becomes (-3, -7), and the 120 of
    // the angle delta leaves no trace.
    const QWheelEvent pixels(QPointF(5, 5), QPointF(5, 5), QPoint(3, 7), QPoint(0, 120),
                             Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
    EXPECT_EQ(pointerFromWheel(pixels).scrollDelta, (Offset{-3, -7}));

    // The cursor attribute's start, 1, becomes the cursor's place within the preedit text, between
    // the two letters.
    QInputMethodEvent compose(u"ni"_qs,
                              {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 1, 1)});
    EXPECT_EQ(textInputFromQt(compose), (TextInputEdit{.preedit = u"ni"_qs, .preeditCursor = 1}));
    QInputMethodEvent commit;
    // Qt describes the replaced text as a start relative to the cursor and a length, the edit as a
    // start and an end. From -1 with length 1 this gives -1 and -1 + 1 = 0: the one character
    // before the cursor.
    commit.setCommitString(u"你"_qs, -1, 1);
    EXPECT_EQ(textInputFromQt(commit),
              (TextInputEdit{.commit = u"你"_qs, .replacement = std::make_pair(-1, 0)}));
}

// Plays one gesture through a single converter: a zoom before any beginning, then begin, two
// zooms, a pan, the end, and a rotation after it. The converter keeps state between calls, so the
// order of the calls matters.
TEST(InputConversion, TrackpadPinchesBecomePanZoomEventsWithAccumulatedScale)
{
    const QPointingDevice* pad = QPointingDevice::primaryPointingDevice();
    // A zoom or rotation carries its amount in `value`; a pan has 0 there and its movement in
    // `delta`.
    auto gesture = [&](Qt::NativeGestureType type, double value, QPointF delta = {}) {
        return QNativeGestureEvent(type, pad, 2, QPointF(30, 40), QPointF(30, 40), QPointF(30, 40),
                                   value, delta);
    };
    TrackpadGestures trackpad;
    EXPECT_FALSE(trackpad.convert(gesture(Qt::ZoomNativeGesture, 0.1), 5)) << "no gesture began";
    const auto begin = trackpad.convert(gesture(Qt::BeginNativeGesture, 0), 5);
    ASSERT_TRUE(begin);
    EXPECT_EQ(begin->kind, PointerEventKind::panZoomStart);
    EXPECT_EQ(begin->deviceKind, PointerDeviceKind::trackpad);
    EXPECT_EQ(begin->position, (Offset{30, 40}));
    (void)trackpad.convert(gesture(Qt::ZoomNativeGesture, 0.5), 6);
    // Qt reports each zoom as a change relative to the one before, while the event holds the scale
    // since the beginning. The steps multiply: 1 + 0.5 and then 1 + 0.2 give 1.8, where adding
    // them up would give 1.7.
    const auto zoom = trackpad.convert(gesture(Qt::ZoomNativeGesture, 0.2), 6);
    ASSERT_TRUE(zoom);
    EXPECT_DOUBLE_EQ(zoom->scale, 1.5 * 1.2);
    EXPECT_EQ(zoom->pointer, 5) << "the pointer of the gesture's beginning";
    const auto pan = trackpad.convert(gesture(Qt::PanNativeGesture, 0, QPointF(4, -2)), 6);
    ASSERT_TRUE(pan);
    EXPECT_EQ(pan->pan, (Offset{4, -2}));
    const auto end = trackpad.convert(gesture(Qt::EndNativeGesture, 0), 6);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->kind, PointerEventKind::panZoomEnd);
    // The end closed the gesture, so a late rotation yields nothing, just as the zoom before the
    // beginning did.
    EXPECT_FALSE(trackpad.convert(gesture(Qt::RotateNativeGesture, 10), 7));
}

// The table pins chosen pairs, among them cursors for which Qt has no shape of its own: the
// context menu falls back to the arrow, vertical text to the I-beam and zooming in to the cross.
// The loop after it covers the names of the whole enumeration.
TEST(CursorShapes, EachCursorHasAShapeTheNearestWhereQtHasNone)
{
    struct Case {
        MouseCursor cursor;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {MouseCursor::basic, Qt::ArrowCursor},
        {MouseCursor::click, Qt::PointingHandCursor},
        {MouseCursor::text, Qt::IBeamCursor},
        {MouseCursor::none, Qt::BlankCursor},
        {MouseCursor::grabbing, Qt::ClosedHandCursor},
        {MouseCursor::resizeUpLeftDownRight, Qt::SizeFDiagCursor},
        {MouseCursor::resizeColumn, Qt::SplitHCursor},
        {MouseCursor::contextMenu, Qt::ArrowCursor},
        {MouseCursor::verticalText, Qt::IBeamCursor},
        {MouseCursor::zoomIn, Qt::CrossCursor},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cursorShapeFor(c.cursor), c.shape) << qPrintable(mouseCursorName(c.cursor));
    // Walks the values from 0 to kMouseCursorCount - 1, so the enumeration has to stay without
    // gaps and the count in step with it. Two cursors sharing a name would fail here, since the
    // name could lead back to only one of them.
    for (int i = 0; i < kMouseCursorCount; ++i) {
        const auto cursor = MouseCursor(i);
        EXPECT_EQ(mouseCursorNamed(mouseCursorName(cursor)), cursor);
    }
    // An unknown name gives no cursor at all instead of a default one, so a caller can tell the
    // two apart.
    EXPECT_EQ(mouseCursorNamed(u"pointer"_qs), std::nullopt);
}

// Feeds single settings to applyPortalSetting, starting from the defaults each time, so no row
// depends on an earlier one. Then it builds a PortalSettings on a connection that leads nowhere.
TEST(PortalSettings, MapsDesktopSettingsAndIgnoresOthers)
{
    struct Case {
        const char* name;
        QString nameSpace;
        QString key;
        // The portal hands values over inside QDBusVariant, at times in more than one layer. The
        // row wrapped twice needs both layers taken off before the number 1 can be read.
        QVariant value;
        // An empty `{}` means the defaults. It is expected both where the value was refused and
        // where it asks for what the defaults hold anyway, as with the light scheme.
        PlatformSettings expected;
    };
    const QString appearance = u"org.freedesktop.appearance"_qs;
    const QString interface = u"org.gnome.desktop.interface"_qs;
    const Case cases[] = {
        {"prefers dark",
         appearance,
         u"color-scheme"_qs,
         QVariant(1u),
         {.platformBrightness = Brightness::dark}},
        {"prefers light", appearance, u"color-scheme"_qs, QVariant(2u), {}},
        {"wrapped twice",
         appearance,
         u"color-scheme"_qs,
         QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u))))),
         {.platformBrightness = Brightness::dark}},
        {"animations off",
         interface,
         u"enable-animations"_qs,
         QVariant(false),
         {.reducedMotion = true}},
        {"text scaling",
         interface,
         u"text-scaling-factor"_qs,
         QVariant(1.25),
         {.textScaleFactor = 1.25}},
        {"absurd scaling ignored", interface, u"text-scaling-factor"_qs, QVariant(-3.0), {}},
        {"wrong type ignored", interface, u"enable-animations"_qs, QVariant(u"no"_qs), {}},
        {"other setting", interface, u"cursor-size"_qs, QVariant(48), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applyPortalSetting({}, c.nameSpace, c.key, c.value), c.expected);
    }
    // No session bus (as in tests): defaults, and nothing reported.
    PortalSettings portal({}, QDBusConnection(u"no such bus"_qs));
    // A QDBusConnection made from a name that was never registered is a valid object but is not
    // connected, so this does not depend on whether the machine running the test has a session
    // bus.
    EXPECT_FALSE(portal.available());
    EXPECT_EQ(portal.settings(), PlatformSettings{});
}

// An engine with a fake clock on this thread, its issues collected.
struct Engine {
    // Shared with the context, so a test that advances the clock through this pointer moves the
    // engine's time.
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    // Members are initialised in the order they are declared, so `clock` has to stay above this
    // line, which reads it.
    quorl::EngineContext context{{clock, u"host test"_qs}};
    std::vector<Issue> issues;
    Engine()
    {
        quorl::EngineContext::Scope scope(context);
        // The hook keeps `this`, so an Engine has to stay at the address where it was made. The
        // tests create it in place or on the heap and do not move it.
        context.slot<IssueSink>().setHook([this](const Issue& i) { issues.push_back(i); });
    }
};

TEST(OffscreenHost, RendersAScreenAndWritesAPng)
{
    Engine engine;
    quorl::EngineContext::Scope scope(engine.context);
    ScreenCounters counters;
    // The size is logical and the ratio scales it to pixels: the views lay out in 480 by 360, the
    // frame holds 960 by 720.
    OffscreenHost host(engine.context, {.size = {480, 360}, .devicePixelRatio = 2});
    host.binding().attachRootView(sampleScreen(counters));
    EXPECT_TRUE(host.frameRequested());
    // The result tells whether a frame was drawn. Attaching the root view asked for this one; the
    // second call further down finds no request and returns false.
    ASSERT_TRUE(host.renderFrame());
    EXPECT_EQ(host.frame().size(), QSize(960, 720));
    EXPECT_EQ(host.frame().devicePixelRatio(), 2);
    EXPECT_EQ(counters.seenSize, (Size{480, 360}));
    EXPECT_FALSE(host.frameRequested());
    EXPECT_FALSE(host.renderFrame()) << "a frame asks for no further frame by itself";
    QTemporaryDir dir;
    const QString path = dir.filePath(u"screen.png"_qs);
    ASSERT_TRUE(host.savePng(path));
    EXPECT_EQ(QImage(path).size(), QSize(960, 720));
    // The message is evaluated only if the check fails, that is when there is an issue, so front()
    // is not called on an empty list.
    EXPECT_TRUE(engine.issues.empty()) << qPrintable(engine.issues.front().message);
}

// While a host shows an engine, the engine's pictures decode on the host's pool: the load is
// still pending when resolve returns and arrives through the engine's event loop.
TEST(OffscreenHost, ImagesDecodeOnTheHostsPoolWhileItLives)
{
    Engine engine;
    quorl::EngineContext::Scope scope(engine.context);
    // Finds the cache of the engine whose scope was entered above. The reference stays good after
    // the host is gone, which the last check relies on.
    ImageCache& images = ImageCache::current();
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    {
        // The inner block ends the host's life before the test does, so that the cache can be
        // looked at afterwards.
        OffscreenHost host(engine.context, {.size = {100, 100}});
        ASSERT_TRUE(images.services().decodePool);
        const ImageProviderPtr picture = MemoryImage::make(std::make_shared<const QByteArray>(png));
        const std::shared_ptr<ImageStream> stream = images.resolve(picture);
        // Runs the engine's microtasks, so a decode done there would show in the next check. A
        // picture decoded on the pool cannot be here yet, even if the pool has finished: no Qt
        // event was processed since resolve, and the result is delivered through one.
        engine.context.microtasks().drain();
        EXPECT_FALSE(stream->currentImage()) << "not decoded on the engine's thread";
        const QDeadlineTimer deadline(10'000);
        // Two queues need pumping: Qt's, which brings the result over from the pool, and the
        // engine's microtasks, which may carry it on. waitFor pumps just the first, hence a loop
        // of its own.
        while (!stream->isComplete() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            engine.context.microtasks().drain();
        }
        // The loop also ends at the deadline or when the load completes without a picture, so this
        // has to hold before the image is read below.
        ASSERT_TRUE(stream->currentImage());
        EXPECT_EQ(stream->currentImage()->image.pixel(1, 1), qRgb(255, 0, 0));
    }
    EXPECT_FALSE(images.services().decodePool) << "the pool goes with the host";
}

// A row of tiles, each a repaint boundary; `changed` tile shows another colour.
ViewPtr tiles(int changed, Color color)
{
    // Calls differ in nothing but one tile's colour, so attaching a new row repaints at most the
    // tiles whose colour changed. An index that matches no tile, such as -1, leaves all six the
    // same grey.
    std::vector<ViewPtr> children;
    for (int i = 0; i < 6; ++i) {
        children.push_back(make<SizedBox>(
            {.width = 40.0,
             .height = 40.0,
             .child = make<RepaintBoundary>(
                 {.child = make<Padding>(
                      {.padding = EdgeInsets::all(4),
                       .child = make<ColoredBox>(
                           {.color = i == changed ? color : Color(0xFF607D8B)})})})}));
    }
    // Top left alignment and the row's minimal size put tile i at logical x = 40 * i, y = 0. The
    // damage rectangles the tests expect rest on this.
    return make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<Row>({.mainAxisSize = MainAxisSize::min, .children = std::move(children)})});
}

// The host draws into two buffers in turn, so the one about to be drawn into is a frame behind the
// one shown. lastDamage is what changed since the frame before, lastRedrawn what was painted anew;
// the areas the buffer missed are copied over. The steps below tell the two regions apart, and the
// last one compares the outcome with a full drawing.
TEST(OffscreenHost, FramesDrawOnlyWhatChangedAndMatchAFullRaster)
{
    Engine engine;
    quorl::EngineContext::Scope scope(engine.context);
    OffscreenHost host(engine.context, {.size = {300, 100}, .devicePixelRatio = 2});
    host.binding().attachRootView(tiles(-1, {}));
    ASSERT_TRUE(host.renderFrame());
    EXPECT_EQ(host.connection().lastRedrawn().boundingRect(), QRect(0, 0, 600, 200))
        << "the first frame is drawn whole";

    // The padding of 4 leaves colour on logical 84 to 116 across and 4 to 36 down, at ratio 2 the
    // pixels 168 to 231 and 8 to 71. One more pixel on each side gives the corners (167, 7) and
    // (232, 72) expected below; QRect counts both corners as inside.
    host.binding().attachRootView(tiles(2, Color(0xFFE91E63)));
    ASSERT_TRUE(host.renderFrame());
    // Tile 2 spans x 80..120 logical: 160..240 device, a pixel of slack either side.
    EXPECT_EQ(host.connection().lastDamage().boundingRect(),
              QRect(QPoint(167, 7), QPoint(232, 72)));
    EXPECT_EQ(host.connection().lastRedrawn(), host.connection().lastDamage())
        << "the other buffer was never drawn: the rest is copied from the one shown";

    host.binding().attachRootView(tiles(2, Color(0xFF4CAF50)));
    ASSERT_TRUE(host.renderFrame());
    EXPECT_EQ(host.connection().lastRedrawn().boundingRect(),
              host.connection().lastDamage().boundingRect())
        << "only this frame's change is drawn";

    // Attaching a root asks for a frame even if the new tree looks the same, so renderFrame still
    // returns true and just the damage is empty.
    host.binding().attachRootView(tiles(2, Color(0xFF4CAF50)));
    ASSERT_TRUE(host.renderFrame());
    EXPECT_TRUE(host.connection().lastDamage().isEmpty()) << "nothing changed";

    // Tile 2 changes back and tile 4 changes; the frame after draws nothing and takes both
    // changes, which the buffer it draws into missed, from the buffer shown.
    host.binding().attachRootView(tiles(4, Color(0xFF4CAF50)));
    ASSERT_TRUE(host.renderFrame());
    host.binding().attachRootView(tiles(4, Color(0xFF4CAF50)));
    ASSERT_TRUE(host.renderFrame());
    EXPECT_TRUE(host.connection().lastRedrawn().isEmpty());

    // What the damaged frames built matches one drawn from scratch.
    Engine fresh;
    // Makes the second engine the current one until the test ends. The first host is not rendered
    // again after this; its finished frame is merely read.
    quorl::EngineContext::Scope freshScope(fresh.context);
    OffscreenHost reference(fresh.context, {.size = {300, 100}, .devicePixelRatio = 2});
    reference.binding().attachRootView(tiles(4, Color(0xFF4CAF50)));
    ASSERT_TRUE(reference.renderFrame());
    EXPECT_EQ(compareImages(host.frame(), reference.frame(), 0).differingPixels, 0);
}

// Two tab pages; the first has a button at its top right corner.
ViewPtr tabPages(int initialIndex)
{
    // Both the bar and the pages follow the controller around them. `initialIndex` lets a
    // reference start on the page that the test reaches by a click, with no animation run before
    // it.
    return make<MaterialApp>(
        {.home = make<DefaultTabController>(
             {.length = 2,
              .initialIndex = initialIndex,
              .child = make<Scaffold>(
                  {.body =
                       make<Column>({.children = {
                                         make<TabBar>({.tabs = {make<Tab>({.text = u"One"_qs}),
                                                                make<Tab>({.text = u"Two"_qs})}}),
                                         make<Expanded>({.child = make<TabBarView>({.children =
                                                                                        {
                                                                                            make<Align>({.alignment =
                                                                                                             Alignment::topRight(),
                                                                                                         .child = make<
                                                                                                             TextButton>({
                                                                                                             .onPressed = [] {},
                                                                                                             .child = make<
                                                                                                                 Text>({.data = u"ftp"_qs}),
                                                                                                         })}),
                                                                                            make<Center>({.child =
                                                                                                              make<
                                                                                                                  Text>({.data = u"two"_qs})}),
                                                                                        }})}),
                                     }})})})});
}

// A hovered button's highlight grows its boundary's picture (its parent records the draw of it
// again with the new bounds); when the pointer leaves for the other tab, the highlight fades while
// its page slides away. What the damaged frames show then matches a screen drawn from scratch: no
// highlight left behind.
TEST(OffscreenHost, AHighlightThatSlidesAwayWithItsPageLeavesNothingBehind)
{
    Engine engine;
    quorl::EngineContext::Scope scope(engine.context);
    OffscreenHost host(engine.context, {.size = {390, 300}});
    host.binding().attachRootView(tabPages(0));
    // Time passes for the engine in these 16 ms steps alone, so an animation advances by the same
    // amounts on any machine, however slow.
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            engine.clock->advance(quorl::Duration::fromMilliseconds(16));
            // The result is dropped on purpose: once the animations have settled nothing asks for
            // a frame, and false is then the normal answer.
            host.renderFrame();
        }
    };
    const auto send = [&](PointerEventKind kind, Offset at, int buttons = 0) {
        PointerEvent event;
        event.kind = kind;
        // The same number for hover, down and up, so the engine sees one pointer moving about and
        // the press belongs to the pointer that hovered.
        event.pointer = 1;
        event.position = at;
        event.buttons = buttons;
        // Taken from the fake clock, so that the event times agree with the frames drawn around
        // them.
        event.timeStamp = quorl::Duration{engine.clock->monotonicMicros()};
        host.binding().handlePointer(event);
    };
    frames(2);
    // Over the button, which sits at the right edge below the tab bar. The 40 frames that follow
    // give its highlight 640 ms to grow in.
    send(PointerEventKind::hover, {370, 70});
    frames(40);
    // The bar is 390 wide and holds two tabs, so x = 290 lies in the right half, on the second
    // tab.
    send(PointerEventKind::hover, {290, 24});
    send(PointerEventKind::down, {290, 24}, kPrimaryButton);
    send(PointerEventKind::up, {290, 24});
    // Then off the bar, so that the tab it pressed shows no hover highlight of its own.
    send(PointerEventKind::hover, {100, 280});
    // 80 frames are 1280 ms, time for the slide and the fades to end. The reference has no
    // animation under way, so a comparison made in mid-movement would fail.
    frames(80);

    Engine fresh;
    quorl::EngineContext::Scope freshScope(fresh.context);
    OffscreenHost reference(fresh.context, {.size = {390, 300}});
    reference.binding().attachRootView(tabPages(1));
    ASSERT_TRUE(reference.renderFrame());
    EXPECT_EQ(compareImages(host.frame(), reference.frame(), 0).differingPixels, 0);
}

// Follows two paths through the host's connection: a key goes to the focused views first and
// becomes text only if none of them takes it, and a pointer's position yields the cursor that the
// host is told to show.
TEST(OffscreenHost, KeysReachHandlersBeforeTextInputAndTheCursorReachesTheHost)
{
    Engine engine;
    quorl::EngineContext::Scope scope(engine.context);
    OffscreenHost host(engine.context, {.size = {200, 100}});
    // Shortcut and text input write to the same list, so one comparison proves what ran, in which
    // order, and that nothing ran twice.
    QStringList log;
    host.binding().setTextInputHandler(
        [&](const TextInputEdit& edit) { log << u"text " + edit.commit; });
    const auto field = std::make_shared<FocusNode>();
    host.binding().attachRootView(make<CallbackShortcuts>(
        {.bindings = {{SingleActivator(u'a'), [&] { log << u"shortcut a"_qs; }}},
         .child = make<MouseRegion>(
             {.cursor = MouseCursor::text,
              .child = make<Focus>({.child = SizedBox::expand(), .focusNode = field})})}));
    host.renderFrame();
    field->requestFocus();
    engine.clock->flush();

    auto type = [&](Qt::Key key, int scanCode, const QString& text) {
        host.connection().handleKey(keyFromQt(
            QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, quint32(scanCode), 0, 0, text)));
        host.connection().handleKey(keyFromQt(
            QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, quint32(scanCode), 0, 0, text)));
    };
    // The shortcut takes the a, so no text follows from it. The b has no binding and comes out as
    // committed text. The two releases add nothing to the log.
    type(Qt::Key_A, 38, u"a"_qs);
    type(Qt::Key_B, 56, u"b"_qs);
    EXPECT_EQ(log, QStringList({u"shortcut a"_qs, u"text b"_qs}));

    host.connection().handlePointer({.kind = PointerEventKind::hover, .position = {50, 50}});
    EXPECT_EQ(host.cursor(), MouseCursor::text);
    EXPECT_TRUE(engine.issues.empty());
}

// The engine is a member, so it outlives the windows that the test bodies create as locals.
class WindowHostTest : public ::testing::Test {
protected:
    // Runs after the test body, when its window is already destroyed, so issues reported during
    // that teardown fail the test too.
    void TearDown() override
    {
        for (const Issue& issue : engine.issues)
            ADD_FAILURE() << qPrintable(issue.message);
    }
    Engine engine;
};

TEST_F(WindowHostTest, AResizeChangesTheMediaQueryAndRebuildsOnlyItsDependants)
{
    // Declared before the window because the posted function and the views built from it keep a
    // reference to it.
    ScreenCounters counters;
    // Following the desktop is off, so a dark scheme or a text scale set on the machine cannot
    // change what the sample screen builds.
    WindowHost window(engine.context, {.size = {480, 360}, .followDesktopSettings = false});
    window.postToEngine(
        [&](EngineConnection& c) { c.binding().attachRootView(sampleScreen(counters)); });
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.framesShown() >= 1; }));
    EXPECT_EQ(counters.seenSize, (Size{480, 360}));
    EXPECT_EQ(window.shownFrame().size(), QSize(480, 360) * window.devicePixelRatio());
    // Taken after the first frame, so the checks at the end count just the rebuilds that the
    // resize caused.
    const int sizeBuilds = counters.sizeBuilds;
    const int labelBuilds = counters.labelBuilds;

    window.resize(640, 400);
    // The size is seen while the views build, before their frame reaches the window. The second
    // wait is for that frame, 640 logical pixels times the window's ratio wide.
    ASSERT_TRUE(waitFor([&] { return counters.seenSize == Size{640, 400}; }));
    ASSERT_TRUE(waitFor(
        [&] { return window.shownFrame().width() == int(640 * window.devicePixelRatio()); }));
    EXPECT_EQ(counters.sizeBuilds, sizeBuilds + 1);
    EXPECT_EQ(counters.labelBuilds, labelBuilds) << "the label does not read the size";
}

// A window shown only after the engine asked for frames (a page whose data loaded first) still
// draws: a request made before the window had a platform window is not lost.
TEST_F(WindowHostTest, AFrameAskedForBeforeTheWindowIsShownIsDrawnOnceItShows)
{
    ScreenCounters counters;
    WindowHost window(engine.context, {.size = {480, 360}, .followDesktopSettings = false});
    window.postToEngine(
        [&](EngineConnection& c) { c.binding().attachRootView(sampleScreen(counters)); });
    QElapsedTimer waited;
    waited.start();
    // waitFor cannot prove that something does not happen, so this runs the event loop for a fixed
    // 200 ms, in which the posted function and its request for a frame can go through.
    while (waited.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(window.framesShown(), 0u);
    window.show();
    // The test attaches nothing and asks for nothing after show, so this frame can only come from
    // the earlier request.
    ASSERT_TRUE(waitFor([&] { return window.framesShown() >= 1; }));
}

TEST_F(WindowHostTest, TheWindowShowsWhatTheOffscreenHostRenders)
{
    ScreenCounters windowCounters;
    WindowHost window(engine.context, {.size = {480, 360}, .followDesktopSettings = false});
    window.postToEngine([&](EngineConnection& c) {
        c.binding().attachRootView(sampleScreen(windowCounters, Brightness::dark));
    });
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.framesShown() >= 1; }));
    // The window's ratio depends on the screen, and the offscreen host takes it over; otherwise
    // the two frames would differ in size.
    const double dpr = window.devicePixelRatio();

    Engine offscreenEngine;
    quorl::EngineContext::Scope scope(offscreenEngine.context);
    ScreenCounters counters;
    OffscreenHost host(offscreenEngine.context, {.size = {480, 360}, .devicePixelRatio = dpr});
    host.binding().attachRootView(sampleScreen(counters, Brightness::dark));
    ASSERT_TRUE(host.renderFrame());

    const ImageDifference frames = compareImages(window.shownFrame(), host.frame(), 0);
    EXPECT_FALSE(frames.sizeMismatch);
    EXPECT_EQ(frames.differingPixels, 0);
    // And the window's surface holds that frame.
    const QImage onScreen = window.screen()
                                ->grabWindow(window.winId())
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The frames above have to match exactly. This picture went through the screen, a pixmap and a
    // format conversion, so a difference of 1 is let pass.
    const ImageDifference surface = compareImages(onScreen, host.frame(), 1);
    EXPECT_FALSE(surface.sizeMismatch);
    EXPECT_EQ(surface.differingPixels, 0);
}

TEST_F(WindowHostTest, ChangedFramesCopyOnlyTheirDamageAndStayCorrect)
{
    WindowHost window(engine.context, {.size = {300, 100}, .followDesktopSettings = false});
    window.postToEngine([](EngineConnection& c) { c.binding().attachRootView(tiles(-1, {})); });
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.framesShown() >= 1; }));
    // The coloured tile moves from 0 to 1 to 2, so from the second round on a frame has two
    // changes: one tile turns grey again and another takes the colour.
    for (int i = 0; i < 3; ++i) {
        // Read before the new tree is posted, so its frame is sure to raise the count above this
        // value. Waiting in each round keeps the three changes from merging into a single frame.
        const std::uint64_t shown = window.framesShown();
        window.postToEngine(
            [i](EngineConnection& c) { c.binding().attachRootView(tiles(i, Color(0xFFE91E63))); });
        ASSERT_TRUE(waitFor([&] { return window.framesShown() > shown; }));
    }
    const double dpr = window.devicePixelRatio();
    Engine offscreenEngine;
    quorl::EngineContext::Scope scope(offscreenEngine.context);
    OffscreenHost host(offscreenEngine.context, {.size = {300, 100}, .devicePixelRatio = dpr});
    // The last round's tree. A tile left over from an earlier round would show as differing
    // pixels.
    host.binding().attachRootView(tiles(2, Color(0xFFE91E63)));
    ASSERT_TRUE(host.renderFrame());
    const QImage onScreen = window.screen()
                                ->grabWindow(window.winId())
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const ImageDifference surface = compareImages(onScreen, host.frame(), 1);
    EXPECT_FALSE(surface.sizeMismatch);
    EXPECT_EQ(surface.differingPixels, 0);
}

TEST(WindowHostThreads, AnEngineOnItsOwnThreadDrawsIntoTheWindow)
{
    QThread engineThread;
    QObject onThread;
    // Calls queued to an object run on the thread it belongs to, so this one serves as the door to
    // the engine's thread.
    onThread.moveToThread(&engineThread);
    engineThread.start();
    // The engine is made, used and destroyed on its thread.
    std::unique_ptr<Engine> engine;
    auto onEngineThread = [&](const std::function<void()>& fn) {
        // Blocks until `fn` has run over there, which makes it fine for `fn` to refer to locals
        // here. Calling it from the engine's thread would deadlock, as that thread would wait for
        // itself.
        QMetaObject::invokeMethod(&onThread, fn, Qt::BlockingQueuedConnection);
    };
    onEngineThread([&] { engine = std::make_unique<Engine>(); });
    {
        WindowHost window(
            engine->context,
            {.size = {320, 240}, .engineThread = &engineThread, .followDesktopSettings = false});
        // Written on the engine's thread and read on this one.
        std::atomic<bool> builtOnEngineThread = false;
        window.postToEngine([&](EngineConnection& c) {
            builtOnEngineThread = QThread::currentThread() == &engineThread;
            c.binding().attachRootView(make<ColoredBox>({.color = Color(0xFF2E7D32)}));
        });
        window.show();
        ASSERT_TRUE(waitFor([&] { return window.framesShown() >= 1; }));
        EXPECT_TRUE(builtOnEngineThread);
        const QImage frame = window.shownFrame();
        EXPECT_EQ(frame.pixelColor(10, 10), QColor(0x2E, 0x7D, 0x32));
    }
    // The window was destroyed at the end of the block above, so nothing uses the engine's context
    // any more. The move has to run over there too: an object can be pushed to another thread only
    // from the one it belongs to.
    onEngineThread([&] {
        engine.reset();
        // Back to this thread, so it is destroyed where it lives.
        onThread.moveToThread(QCoreApplication::instance()->thread());
    });
    engineThread.quit();
    // quit merely asks the event loop to end. The thread must have finished before its QThread is
    // destroyed at the end of the test.
    engineThread.wait();
}

TEST_F(WindowHostTest, TheEngineCopiesToTheSystemClipboardAndReadsItsChanges)
{
    WindowHost window(engine.context, {.size = {200, 100}, .followDesktopSettings = false});
    window.postToEngine([](EngineConnection& c) {
        ASSERT_NE(c.binding().clipboard(), nullptr);
        c.binding().clipboard()->setText(u"from the engine"_qs);
    });
    // The engine's write is posted to the window's thread, so it reaches the system clipboard only
    // once events are processed.
    EXPECT_TRUE(
        waitFor([] { return QGuiApplication::clipboard()->text() == u"from the engine"_qs; }));

    QGuiApplication::clipboard()->setText(u"from the desktop"_qs);
    QString seen;
    // The change comes back through the window's report, and the engine answers with the last text
    // reported to it. Each try posts another read, and `seen` may hold the answer to an earlier
    // one, so the loop goes on until the new text arrives.
    EXPECT_TRUE(waitFor([&] {
        window.postToEngine(
            [&seen](EngineConnection& c) { seen = c.binding().clipboard()->text(); });
        return seen == u"from the desktop"_qs;
    }));
}

TEST_F(WindowHostTest, TypedAndInputMethodTextReachTheFocusedField)
{
    // Declared before the window, whose views let go of them when it goes.
    TextEditingController controller;
    const auto node = std::make_shared<FocusNode>();
    std::vector<QString> changes;
    WindowHost window(engine.context, {.size = {200, 100}, .followDesktopSettings = false});
    window.postToEngine([&](EngineConnection& c) {
        c.binding().attachRootView(make<EditableText>(
            {.controller = &controller,
             .focusNode = node,
             .style = TextStyle{.fontFamily = kInterFamily, .fontSize = 16},
             .onChanged = [&](const QString& text) { changes.push_back(text); }}));
    });
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.framesShown() >= 1; }));
    QObject* focus = window.focusObject();
    ASSERT_TRUE(focus);
    // sendEvent delivers at once, so the answer is in the query when it returns. It comes from
    // what the window's side knows at that moment, which is why checks that follow a change on the
    // engine wait for it.
    auto ask = [focus](Qt::InputMethodQuery which) {
        QInputMethodQueryEvent query(which);
        QCoreApplication::sendEvent(focus, &query);
        return query.value(which);
    };
    EXPECT_FALSE(ask(Qt::ImEnabled).toBool()) << "no field has focus yet";
    window.postToEngine([&](EngineConnection&) { node->requestFocus(); });
    ASSERT_TRUE(waitFor([&] { return ask(Qt::ImEnabled).toBool(); }));

    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0, 0, u"a"_qs);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 38, 0, 0, u"a"_qs);
    // Control with C carries text as well, the control code \x03, which must not end up in the
    // field.
    QKeyEvent shortcut(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, 54, 0, 0, u"\x03"_qs);
    QCoreApplication::sendEvent(&window, &press);
    QCoreApplication::sendEvent(&window, &release);
    QCoreApplication::sendEvent(&window, &shortcut);
    QInputMethodEvent preedit(u"при"_qs, {});
    QCoreApplication::sendEvent(focus, &preedit);
    ASSERT_TRUE(waitFor([&] { return controller.text() == u"aпри"; }));
    // The a that was typed takes index 0, so the three composed letters span 1 to 4, the end being
    // exclusive.
    EXPECT_EQ(controller.value().composingStart, 1);
    EXPECT_EQ(controller.value().composingEnd, 4);
    QInputMethodEvent commit;
    commit.setCommitString(u"привет"_qs);
    // The committed word takes the place of the composed letters instead of following them.
    QCoreApplication::sendEvent(focus, &commit);
    ASSERT_TRUE(waitFor([&] { return ask(Qt::ImSurroundingText).toString() == u"aпривет"; }))
        << "the proxy answers from the state the field pushed";
    EXPECT_EQ(controller.value().composingStart, -1);
    // One typed letter and six committed ones, with the cursor after the last.
    EXPECT_EQ(ask(Qt::ImCursorPosition).toInt(), 7);
    EXPECT_EQ(changes, (std::vector<QString>{u"a"_qs, u"aпри"_qs, u"aпривет"_qs}))
        << "the typed key inserted once; the release and the shortcut nothing";
    const QRectF caret = ask(Qt::ImCursorRectangle).toRectF();
    EXPECT_GT(caret.left(), 0);
    EXPECT_GT(caret.height(), 0);
}

// Keys that come faster than frames (a busy engine) each meet the screen the keys before them
// produced: the key after one that moves the focus once a frame is built goes to the new focus.
TEST_F(WindowHostTest, AKeyTypedBeforeAFrameIsDrawnGoesWhereThatFrameMovesTheFocus)
{
    TextEditingController controller;
    const auto field = std::make_shared<FocusNode>();
    const auto outer = std::make_shared<FocusNode>();
    WindowHost window(engine.context, {.size = {200, 100}, .followDesktopSettings = false});
    window.postToEngine([&](EngineConnection& c) {
        // Ctrl+F asks for the field's focus at the end of the next frame, as a bar that opens
        // takes the focus once it is built.
        const auto onKey = [&c, field](FocusNode&, const KeyEvent& event) {
            // Takes just the first press of Ctrl+F. Repeats, releases and other keys are ignored,
            // so they can go on to become text.
            if (event.kind != KeyEventKind::down || event.logical != u'f' ||
                !(event.modifiers & kControlModifier))
                return KeyEventResult::ignored;
            Scheduler& scheduler = c.binding().scheduler();
            scheduler.addPostFrameCallback([field](Duration) { field->requestFocus(); });
            // The callback above runs after a frame, so one has to be asked for; without it the
            // focus would stay where it is.
            scheduler.scheduleFrame();
            return KeyEventResult::handled;
        };
        c.binding().attachRootView(
            make<Focus>({.child = make<EditableText>(
                             {.controller = &controller,
                              .focusNode = field,
                              .style = TextStyle{.fontFamily = kInterFamily, .fontSize = 16}}),
                         .focusNode = outer,
                         .onKeyEvent = onKey}));
    });
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.framesShown() >= 1; }));
    window.postToEngine([&](EngineConnection&) { outer->requestFocus(); });
    // The keys must start at the outer node: its handler is what Ctrl+F has to reach, and the
    // field must not have the focus yet.
    ASSERT_TRUE(waitFor([&] { return outer->hasPrimaryFocus(); }));

    // Sent together: the engine reads all three before the window could ask for a frame.
    QKeyEvent find(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier, 41, 0, 0, u"\x06"_qs);
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, 53, 0, 0, u"x"_qs);
    QKeyEvent parenthesis(QEvent::KeyPress, Qt::Key_ParenLeft, Qt::ShiftModifier, 18, 0, 0,
                          u"("_qs);
    // sendEvent does not run the event loop, so no paint or timer can come in between these three
    // keys.
    QCoreApplication::sendEvent(&window, &find);
    QCoreApplication::sendEvent(&window, &x);
    QCoreApplication::sendEvent(&window, &parenthesis);
    // Had the x been handled before the focus moved, it would have gone to the outer node and be
    // missing here.
    EXPECT_TRUE(waitFor([&] { return controller.text() == u"x("; }))
        << qPrintable(controller.text());
}

// Drives the proxy without a window or an engine: edits come out through the callback, and queries
// are answered from whatever setState stored last.
TEST(InputMethodProxyTest, AnswersFromItsStateAndNeverHandsOutObscuredText)
{
    std::vector<TextInputEdit> edits;
    InputMethodProxy proxy([&](const TextInputEdit& edit) { edits.push_back(edit); });
    // The state here can be behind the engine, whose field may have taken the focus since: the
    // edit goes on for the engine to give to the field focused when it comes.
    QInputMethodEvent early(u"x"_qs, {});
    QCoreApplication::sendEvent(&proxy, &early);
    ASSERT_EQ(edits.size(), 1u) << "no field is active here yet";
    EXPECT_EQ(edits.front().preedit, u"x");

    proxy.setState({.active = true,
                    .value = {.text = u"secret"_qs, .selectionBase = 1, .selectionExtent = 4},
                    .multiline = true});
    // The selection runs from 1 up to but not including 4, the letters e, c and r of the text.
    EXPECT_EQ(proxy.query(Qt::ImCurrentSelection).toString(), u"ecr");
    EXPECT_EQ(proxy.query(Qt::ImAnchorPosition).toInt(), 1);
    EXPECT_TRUE(proxy.query(Qt::ImHints).toInt() & Qt::ImhMultiLine);

    // Same text and selection as before, so the empty answers below are due to the obscured flag
    // alone.
    proxy.setState({.active = true,
                    .value = {.text = u"secret"_qs, .selectionBase = 1, .selectionExtent = 4},
                    .obscured = true});
    EXPECT_EQ(proxy.query(Qt::ImSurroundingText).toString(), u"");
    EXPECT_EQ(proxy.query(Qt::ImCurrentSelection).toString(), u"");
    EXPECT_TRUE(proxy.query(Qt::ImHints).toInt() & Qt::ImhHiddenText);

    QInputMethodEvent cancel;
    QCoreApplication::sendEvent(&proxy, &cancel);
    ASSERT_EQ(edits.size(), 2u) << "an empty event ends a composition and is passed on";
    EXPECT_TRUE(edits.back().isEmpty());
}

// Qt's mouse events carry no number for the single press, so the host has to tell two clicks apart
// itself. The test sends two and expects one double tap, then a leave event and one exit.
TEST_F(WindowHostTest, EachMousePressIsANewPointerSoTwoClicksAreADoubleTap)
{
    WindowHost window(engine.context, {.size = {200, 100}, .followDesktopSettings = false});
    std::atomic<int> doubleTaps = 0;
    std::atomic<int> exits = 0;
    window.postToEngine([&](EngineConnection& c) {
        c.binding().attachRootView(make<MouseRegion>(
            {.onExit = [&](const PointerEvent&) { ++exits; },
             .child =
                 make<GestureDetector>({.child = make<ColoredBox>({.color = Color(0xFF000000)}),
                                        .onDoubleTap = [&] { ++doubleTaps; }})}));
    });
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.framesShown() >= 1; }));
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(20, 20),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
        QCoreApplication::sendEvent(&window, &release);
    };
    click();
    // Lets the first click reach the engine before its clock moves on, so that the two taps are
    // 100 ms apart in engine time. Real time spent here does not count.
    QCoreApplication::processEvents();
    engine.clock->advanceMillis(100);
    click();
    ASSERT_TRUE(waitFor([&] { return doubleTaps == 1; }));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&window, &leave);
    ASSERT_TRUE(waitFor([&] { return exits == 1; })) << "leaving the window exits its regions";
}

} // namespace
} // namespace tk
