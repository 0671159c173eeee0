#pragma once

// A parsed markup document as a page: the view of its first top-level element that is neither a
// macro definition nor an import, and that page rendered to a PNG image without a window (the
// "quorl render" command, fixtures).
//
// Call on the engine's thread while the engine is current.

#include "base/result.h"
#include "base/value.h"

#include "toolkit/foundation/geometry.h"
#include "toolkit/widgets/view.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace quorl {

class QuorlRootElement;

// The page's view, built through the pipeline inside a build (failures reach the toolkit there);
// an empty box when the document has nothing to render.
[[nodiscard]] tk::ViewPtr quorlDocumentView(const std::shared_ptr<QuorlRootElement>& root);

// The page on the page colour of the theme in effect (its scaffold background: the theme's
// "backgroundPage", else its surface), as a shown page and the web page's body are.
[[nodiscard]] tk::ViewPtr quorlOnThemePage(tk::ViewPtr page);

struct QuorlSnapshotOptions {
    tk::Size size{390, 844};
    double devicePixelRatio = 1.0;
    // Shows the page in the theme of the engine's default ambient scope (the ambient theme view),
    // on the theme's page colour.
    bool ambientTheme = false;
    // How long to wait, in all, for images that are still loading (network pictures) before
    // the frame is taken; zero takes the frame as soon as the page has settled.
    Duration imageWait{};
    // The language of the page's app root (a BCP 47 tag); the desktop's when absent.
    std::optional<QString> locale{};
};

// Renders the page under an app root (media query, locale, reading direction) until no frame is
// pending (at most a few frames), serving the event loop while images load (up to imageWait), and
// answers the last frame as PNG bytes.
[[nodiscard]] Result<QByteArray>
renderQuorlDocumentToPng(const std::shared_ptr<QuorlRootElement>& root,
                         const QuorlSnapshotOptions& options);

} // namespace quorl
