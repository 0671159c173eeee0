#pragma once

// QuorlToast: a short message that floats near the bottom of the window for a moment and fades
// away without taking input (the confirmation after a copy, the application's own notices).
//
//   QuorlToast::show(context, u"Copied"_qs, {.icon = u"check"_qs});
//
// The toast goes on the root overlay above `context` (nothing happens without one). It fades in
// over 160 ms, stays `duration`, and fades out over 160 ms; pointer events pass through it to the
// views below. At most one toast shows per engine: a new one removes the one showing at once,
// without a fade, and a toast removed early never clears its successor's place.
//
// The current toast lives in the engine's context; engine thread only.

#include "base/value.h"

#include <QString>

#include <optional>

namespace tk {
class BuildContext;
}

namespace quorl {

class QuorlToast {
public:
    static constexpr Duration kFadeDuration = Duration::fromMilliseconds(160);

    struct Options {
        // How long the toast stays fully shown once it has appeared.
        Duration duration = Duration::fromMilliseconds(2000);
        // An icon of an icon font; none when empty.
        QString icon{};
        // The icon font's registered name; the default font when absent.
        std::optional<QString> iconFont{};
    };

    static void show(tk::BuildContext& context, const QString& message, Options options);
    static void show(tk::BuildContext& context, const QString& message)
    {
        show(context, message, Options());
    }
    // Whether a toast is showing in the current engine.
    [[nodiscard]] static bool isShowing();
    // A place in the current engine's window below its root overlay, for a toast that answers
    // something with no view of its own (a link, a desktop action); null while the window has
    // no overlay.
    [[nodiscard]] static tk::BuildContext* windowContext();
};

} // namespace quorl
