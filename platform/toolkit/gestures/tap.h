#pragma once

// Taps with the primary or the secondary button. The down is reported once the tap wins its arena
// or after a short delay (pressTimeout), whichever comes first; the up, and the tap itself, once
// it has won and the pointer is up. Moving farther than the touch slop, changing buttons or a
// cancel ends the tap (reported as cancelled when its down was reported).

#include "toolkit/gestures/gesture_details.h"
#include "toolkit/gestures/recognizer.h"

namespace tk {

class TapGestureRecognizer final : public PrimaryPointerGestureRecognizer {
public:
    struct Callbacks {
        std::function<void(const TapDownDetails&)> onTapDown{};
        std::function<void(const TapUpDetails&)> onTapUp{};
        std::function<void()> onTap{};
        std::function<void()> onTapCancel{};
        std::function<void(const TapDownDetails&)> onSecondaryTapDown{};
        std::function<void(const TapUpDetails&)> onSecondaryTapUp{};
        std::function<void()> onSecondaryTap{};
        std::function<void()> onSecondaryTapCancel{};
    };

    explicit TapGestureRecognizer(GestureBinding& binding)
        : TapGestureRecognizer(binding, Callbacks())
    {}
    TapGestureRecognizer(GestureBinding& binding, Callbacks callbacks);

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    bool isPointerAllowed(const PointerEvent& down) const override;
    void acceptGesture(int pointer) override;
    void rejectGesture(int pointer) override;
    QString debugName() const override { return QStringLiteral("tap"); }

protected:
    void addAllowedPointer(const PointerEvent& down, const Matrix4& transform) override;
    void handlePrimaryPointer(const PointerEvent& event) override;
    void didExceedDeadline() override { checkDown(); }
    void resolve(GestureDisposition disposition) override;

private:
    void checkDown();
    void checkUp();
    void checkCancel();
    void reset();

    Callbacks m_callbacks;
    std::optional<PointerEvent> m_down;
    std::optional<PointerEvent> m_up;
    Offset m_downLocal;
    Offset m_upLocal;
    bool m_sentTapDown = false;
    bool m_wonArena = false;
};

} // namespace tk
