#pragma once

// Synthetic mouse input: taps, hovers, wheel scrolls and drags sent to the window's raw pointer
// entry point. Taps and scrolls take their pointer ids from a counter of the engine (ids no real
// device uses); a hover uses its own fixed id; a drag and a scroll signal use id 0. Used on the
// window's event loop only.

namespace quorl {

class SyntheticInputTarget;

struct InputPoint {
    double x = 0;
    double y = 0;
};

// A hover, a primary-button down, and in a microtask the up; then a frame is requested.
void injectTap(SyntheticInputTarget& target, InputPoint position);
// A hover at the position (at (-1, -1) it leaves every view); then a frame is requested.
void injectHover(SyntheticInputTarget& target, InputPoint position);
// A hover where the wheel turns, then the scroll signal; then a frame is requested.
void injectScroll(SyntheticInputTarget& target, InputPoint position, InputPoint delta);
// A drag in `steps` moves (2 to 60), one per frame after the down: the down goes out at once, each
// move and finally the up at the end point go out from post-frame callbacks. The target must
// outlive the drag.
void startDrag(SyntheticInputTarget& target, InputPoint from, InputPoint to, int steps);

} // namespace quorl
