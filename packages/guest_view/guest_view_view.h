#pragma once

// GuestViewView: shows one guest engine inside the editor's layout. In texture mode it draws the
// external texture the guest's frames arrive in and relays pointer and key input to the guest;
// when the guest shows as a native window of its own it keeps that window's place, size and
// visibility in step with its layout; without a surface it says so.
//
// The engine belongs to the caller and outlives the view. Engine thread only.

#include "guest_view/guest_view_engine.h"

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/widgets/component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tk {
struct KeyEvent;
}

namespace quorl {

enum class EmbeddedSurface { platformView, nativeChild, texture, unsupported };

// The surface an engine shows through now.
[[nodiscard]] EmbeddedSurface embeddedSurfaceOf(const GuestViewEngine& engine);

// A logical rectangle of the editor's view in physical pixels, rounded outwards; a ratio that is
// not a positive number counts as 1.
[[nodiscard]] GuestWindowRect guestWindowRect(tk::Size size, tk::Offset offset,
                                              double devicePixelRatio);
[[nodiscard]] bool guestShouldBeVisible(bool hidden, const GuestWindowRect& rect);
// The Windows virtual-key code the guest understands for a key; 0 when it has none. `physical`
// tells the left and right modifier keys apart.
[[nodiscard]] int windowsVirtualKey(std::uint64_t logical, std::uint64_t physical = 0);

// What `relayKey` sends for a key event, if anything (texture mode).
struct RelayedKey {
    QString type;
    int virtualKey = 0;
    std::optional<QString> character;
};
[[nodiscard]] std::optional<RelayedKey> relayedKeyOf(const tk::KeyEvent& event);

class GuestViewView final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<GuestViewEngine> engine;
        // Taps while the guest is not drawn as a texture.
        std::function<void(tk::Offset localPosition)> onTap{};
        // Keeps a native-window guest invisible (something covers the preview).
        bool hidden = false;
        // A native-window guest was made visible again.
        std::function<void()> onRevealed{};
        // The ring drawn over the guest while it holds the keys after Tab reached it; none: no ring.
        std::optional<tk::Color> focusRingColor{};
    };
    TK_VIEW_CLASS(GuestViewView)
    TK_VIEW_FACTORY(GuestViewView)
    explicit GuestViewView(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
