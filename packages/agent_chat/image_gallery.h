#pragma once

// The modal viewer of pictures from the chat: one or more pictures with captions, zoom and pan,
// arrow keys and chevrons to step (wrapping), Escape and a close button, a tap on the dark margin
// around the picture to close, and a save button where the host can save a PNG. Engine thread
// only.

#include "async/task.h"
#include "base/result.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/widgets/component.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace quorl {

struct GalleryImage {
    QByteArray bytes;
    QString caption;
    // The file name suggested when it is saved.
    QString saveName = QStringLiteral("quorl-screenshot.png");
};

// Saves the bytes under a name the person chooses; answers the path, or none when cancelled, or
// an error (savePngToDisk, screenshot_saver.h).
using GallerySaver =
    std::function<Task<Result<std::optional<QString>>>(QByteArray bytes, QString suggestedName)>;

// Where the gallery's parts go in a box of `box` for a picture of `picture` pixels (none while
// unmeasured): the picture's rectangle, the chevrons' distance from the sides, the caption
// pill's distance from the bottom, the buttons' distance from the right and the close button's
// top.
struct GalleryLayout {
    tk::Rect picture;
    double chevronInset = 0;
    double pillBottom = 0;
    double buttonsRight = 0;
    double closeTop = 0;
};
[[nodiscard]] GalleryLayout galleryLayout(tk::Size box, std::optional<tk::Size> picture);

// The caption and, with more than one picture, "i / n", joined by "  ·  ".
[[nodiscard]] QString galleryCaption(const QString& caption, int index, int count);
[[nodiscard]] int clampGalleryStart(int start, int count);
[[nodiscard]] int stepGallery(int index, int delta, int count);

// The action of a chat image ("chat:image:" + url): its url; none for any other action.
[[nodiscard]] std::optional<QString> chatImagePathFromAction(const QString& action);

// Shows the pictures with bytes, from `start` (clamped); nothing when none has bytes.
void showImageGallery(tk::BuildContext& context, std::vector<GalleryImage> images, int start,
                      GallerySaver saver = {});

} // namespace quorl
