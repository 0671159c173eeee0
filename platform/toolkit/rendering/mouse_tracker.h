#pragma once

// Which mouse regions each mouse device is over, and the cursor it shows.
//
// After every event of a mouse-like device (hover, down, move, up, removal) and after every frame
// (the layout may have moved regions under a resting pointer), the regions under the device's
// position are compared with those it was over: exits go out first, innermost region first, then
// enters, outermost first. The cursor is that of the innermost region that does not defer
// (`basic` when none chooses); a region asking for `uncontrolled` leaves it alone. A region that
// was destroyed while hovered hears nothing more.
//
// Hover events themselves travel along the hit-test path like every pointer event, so a region
// hears hovers only while no button is held. Touch pointers do not hover and are not tracked.
//
// Owned by the Binding; engine thread only.

#include "toolkit/gestures/hit_test.h"
#include "toolkit/gestures/mouse_cursor.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tk {

// What a mouse region offers the tracker; implemented by render objects.
class MouseTrackerAnnotation {
public:
    virtual ~MouseTrackerAnnotation();
    virtual void onMouseEnter(const PointerEvent& event) { (void)event; }
    virtual void onMouseExit(const PointerEvent& event) { (void)event; }
    virtual MouseCursor mouseCursor() const { return MouseCursor::defer; }
    // A region may be present in the tree but not want to be tracked (not yet laid out).
    virtual bool validForMouseTracker() const { return true; }
};

class MouseTracker {
public:
    using HitTester = std::function<std::vector<HitTestEntry>(Offset position)>;
    // Called with the cursor a device should show whenever it changes.
    using CursorHandler = std::function<void(int device, MouseCursor cursor)>;

    void setCursorHandler(CursorHandler handler) { m_cursorHandler = std::move(handler); }

    // Whether the tracker follows events of this device kind.
    [[nodiscard]] static bool tracks(PointerDeviceKind kind);
    // After an event of a tracked device: `path` is the hit-test path at its position.
    void updateWithEvent(const PointerEvent& event, const std::vector<HitTestEntry>& path);
    // After a frame: hit tests each device's last position again.
    void updateAllDevices(const HitTester& hitTester);

    bool mouseIsConnected() const { return !m_devices.empty(); }
    // The cursor a device shows (basic for an unknown device).
    MouseCursor cursorOf(int device) const;

private:
    struct Tracked {
        MouseTrackerAnnotation* annotation;
        quorl::LifetimeWatch lifetime;
        Matrix4 transform;
    };
    struct Device {
        PointerEvent lastEvent;
        std::vector<Tracked> annotations;
        MouseCursor cursor = MouseCursor::basic;
    };

    static std::vector<Tracked> annotationsOf(const std::vector<HitTestEntry>& path);
    void update(Device& device, int deviceId, const PointerEvent& event, std::vector<Tracked> next);

    std::map<int, Device> m_devices;
    CursorHandler m_cursorHandler;
};

} // namespace tk
