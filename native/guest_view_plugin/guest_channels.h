#pragma once

// The channels and transport names of the guest engine plug-in.
//
//   "guest_view"          program <-> host plug-in: create, drive and end guests; events back.
//   "guest_view_bridge"   guest application <-> its plug-in: the preview commands and answers,
//                         relayed over the bridge to the host and back.
//   "guest_view_surface"  the guest's frame sink <-> its plug-in: the transport's own messages
//                         (frames, surfaces, input, size, visibility), all named "__...".
//
// Names that begin with "__" belong to the transport: the guest application and the program can
// neither send nor receive them on the other channels.

#include <QStringView>

namespace quorl {

inline constexpr QStringView kGuestViewChannelName = u"guest_view";
inline constexpr QStringView kGuestBridgeChannelName = u"guest_view_bridge";
inline constexpr QStringView kGuestSurfaceChannelName = u"guest_view_surface";

// Guest to host.
inline constexpr QStringView kSurfaceMessage = u"__surface";
inline constexpr QStringView kFrameMessage = u"__frame";
// Host to guest.
inline constexpr QStringView kPointerMessage = u"__pointer";
inline constexpr QStringView kKeyMessage = u"__key";
inline constexpr QStringView kResizeMessage = u"__resize";
inline constexpr QStringView kVisibleMessage = u"__visible";
inline constexpr QStringView kResendSurfaceMessage = u"__resendSurface";

[[nodiscard]] inline bool isTransportName(QStringView method)
{
    return method.startsWith(u"__");
}

} // namespace quorl
