#pragma once

// The route board: which artboards the edit board shows. From the project's main markup file it
// finds the app's routes (the "AppRoute" children of its "AppMainBuilder"), reads each route's
// screen file and expands every screen that holds variant containers into one artboard per
// variant. Route screen files resolve inside the project: a route that leads out of it is
// skipped. Runs on the calling engine's thread.

#include "async/task.h"
#include "visual_edit/screen_variants.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// One artboard of the edit board.
struct ArtboardSpec {
    // The route path, or the route path with a variant suffix ("/home#sw0v1").
    QString id;
    QString source;
    // The markup file's path (imports and the overlay's source positions).
    QString path;
    QString title;
    // The route it belongs to; artboards of one group are variants of one screen.
    int group = 0;
    // Its place within the group.
    int order = 0;
    std::optional<ArtboardPin> pin;
    friend bool operator==(const ArtboardSpec&, const ArtboardSpec&) = default;
};

// Reads a file's text; nothing when it cannot.
using BoardFileReader = std::function<Task<std::optional<QString>>(QString path)>;

// The artboards of every route whose screen file can be read; the main file alone when it does
// not parse, has no routes or none of its route files can be read. With a project root, screen
// files outside it are skipped unread.
[[nodiscard]] Task<std::vector<ArtboardSpec>>
buildRouteBoard(QString mainSource, QString mainPath, BoardFileReader readFile,
                std::optional<QString> projectRoot = std::nullopt);

// The artboards of one screen: one, or one per variant of each container.
[[nodiscard]] std::vector<ArtboardSpec> routeSpecs(const QString& source, const QString& id,
                                                   const QString& title, const QString& path,
                                                   int group);

// The route's screen file relative to its folder ("/users/:id/profile" gives
// "users/profile.quorl"); nothing when no segment is left.
[[nodiscard]] std::optional<QString> routeViewFile(const QString& route);

} // namespace quorl
