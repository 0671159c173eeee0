/*
 * Keeps, per device, the list of regions under it and compares that list with a new one whenever
 * an event arrives or a frame ends. Both routes reduce a hit-test path to its live, valid regions
 * and hand it to update(), which sends exits and enters and then settles the cursor. Handlers may
 * destroy regions or remove devices while this runs, so lifetimes and map entries are checked
 * again after each chance for that.
 */
#include "toolkit/rendering/mouse_tracker.h"

#include "toolkit/foundation/issues.h"

#include <algorithm>

namespace tk {

MouseTrackerAnnotation::~MouseTrackerAnnotation() = default;

namespace {

bool contains(const auto& list, const MouseTrackerAnnotation* annotation)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& t) { return t.annotation == annotation; });
}

PointerEvent localTo(const PointerEvent& event, const Matrix4& transform)
{
    PointerEvent local = event;
    local.localPosition = transform.transformPoint(event.position);
    return local;
}

} // namespace

bool MouseTracker::tracks(PointerDeviceKind kind)
{
    return kind == PointerDeviceKind::mouse || kind == PointerDeviceKind::stylus;
}

std::vector<MouseTracker::Tracked>
MouseTracker::annotationsOf(const std::vector<HitTestEntry>& path)
{
    std::vector<Tracked> out;
    for (const HitTestEntry& entry : path) {
        // Must come before the cast, which reads the target object.
        if (!entry.targetLifetime.alive())
            continue;
        auto* annotation = dynamic_cast<MouseTrackerAnnotation*>(entry.target);
        // A region found twice in the path is kept once, with the transform of its first entry.
        if (annotation && annotation->validForMouseTracker() && !contains(out, annotation))
            out.push_back({annotation, entry.targetLifetime, entry.transform});
    }
    return out;
}

void MouseTracker::updateWithEvent(const PointerEvent& event, const std::vector<HitTestEntry>& path)
{
    // A scroll returns before anything is stored, so the device's last event and regions stay as
    // they were.
    if (!tracks(event.deviceKind) || event.kind == PointerEventKind::scroll)
        return;
    if (event.kind == PointerEventKind::remove) {
        auto it = m_devices.find(event.device);
        if (it == m_devices.end())
            return;
        // The empty list makes each live region the device was over hear an exit.
        update(it->second, event.device, event, {});
        // Erased by id rather than through the iterator, because a handler may already have
        // removed the entry; erasing a missing key does nothing.
        m_devices.erase(event.device);
        return;
    }
    Device& device = m_devices[event.device];
    update(device, event.device, event, annotationsOf(path));
}

void MouseTracker::updateAllDevices(const HitTester& hitTester)
{
    // Copied: an enter or exit handler may remove devices (it cannot add any).
    std::vector<int> ids;
    for (const auto& [id, device] : m_devices)
        ids.push_back(id);
    for (int id : ids) {
        auto it = m_devices.find(id);
        if (it == m_devices.end())
            continue;
        // A copy, since update() overwrites lastEvent and its handlers may erase the device that
        // holds it.
        const PointerEvent last = it->second.lastEvent;
        update(it->second, id, last, annotationsOf(hitTester(last.position)));
    }
}

void MouseTracker::update(Device& device, int deviceId, const PointerEvent& event,
                          std::vector<Tracked> next)
{
    device.lastEvent = event;
    // The new list is stored before any handler runs, so a nested update compares against it. The
    // loops below walk local lists, which stay valid even if the device goes. With previous A, B
    // and next C, B, A hears an exit, C an enter and B nothing.
    const std::vector<Tracked> previous = std::move(device.annotations);
    device.annotations = next;
    // Exits, innermost first (the path's order), for regions still alive.
    for (const Tracked& t : previous) {
        if (!t.lifetime.alive() || contains(next, t.annotation))
            continue;
        guarded(QStringLiteral("a mouse region's exit handler"),
                [&] { t.annotation->onMouseExit(localTo(event, t.transform)); });
    }
    // Enters, outermost first.
    for (auto it = next.rbegin(); it != next.rend(); ++it) {
        if (!it->lifetime.alive() || contains(previous, it->annotation))
            continue;
        guarded(QStringLiteral("a mouse region's enter handler"),
                [&] { it->annotation->onMouseEnter(localTo(event, it->transform)); });
    }
    MouseCursor cursor = MouseCursor::basic;
    for (const Tracked& t : next) {
        if (!t.lifetime.alive())
            continue;
        const MouseCursor wanted = t.annotation->mouseCursor();
        if (wanted != MouseCursor::defer) {
            cursor = wanted;
            break;
        }
    }
    // The stored cursor is left alone too, so the next region that chooses one is compared with
    // the cursor last handed out.
    if (cursor == MouseCursor::uncontrolled)
        return;
    // The handlers above may have ended this device.
    auto it = m_devices.find(deviceId);
    if (it == m_devices.end() || &it->second != &device)
        return;
    if (device.cursor != cursor) {
        // Stored before the handler is called, so cursorOf() already answers with the new cursor
        // inside it.
        device.cursor = cursor;
        if (m_cursorHandler)
            guarded(QStringLiteral("the cursor handler"),
                    [&] { m_cursorHandler(deviceId, cursor); });
    }
}

MouseCursor MouseTracker::cursorOf(int device) const
{
    auto it = m_devices.find(device);
    return it == m_devices.end() ? MouseCursor::basic : it->second.cursor;
}

} // namespace tk
