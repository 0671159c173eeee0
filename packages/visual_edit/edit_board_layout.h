#pragma once

// The edit board's arrangement: artboards grouped into rows (single screens packed into a
// near-square grid, each screen with variants on a row of its own), the board's content size,
// its first fit into the view, and where an artboard's imports are looked up. Pure functions
// apart from the import loader, which asks the board's file reader.

#include "async/task.h"
#include "visual_edit/route_board.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace quorl {

using BoardRows = std::vector<std::vector<ArtboardSpec>>;

[[nodiscard]] BoardRows layoutBoardRows(const std::vector<ArtboardSpec>& artboards);

// Padding around the rows, the gap after each cell and after each row, the caption's line.
inline constexpr double kBoardPadding = 48;
inline constexpr double kBoardCellGap = 40;
inline constexpr double kBoardRowGap = 48;
inline constexpr double kBoardCaptionHeight = 24;

[[nodiscard]] QSizeF boardContentSize(const BoardRows& rows, QSizeF artboardSize);

// The transform of a fitted board: a translation by (dx, dy), then a uniform scale.
struct BoardFit {
    double scale = 1;
    double dx = 0;
    double dy = 0;
};

// Fits the content into the viewport at 95 %, never below 10 % nor above 100 %, centred;
// nothing when either size is empty.
[[nodiscard]] std::optional<BoardFit> fitBoard(QSizeF viewport, QSizeF content);

// The key of an artboard list: a fit is made once per key.
[[nodiscard]] std::size_t boardFitKey(const std::vector<ArtboardSpec>& artboards);

// The text before the last "/" unless that "/" is the first character; else "".
[[nodiscard]] QString boardDirname(const QString& path);

// Where an import named `name` of an artboard in `dir` is looked up, in order.
[[nodiscard]] QStringList importLookupPaths(const QString& dir, const QString& name);

// Resolves an import name to markup text through `readFile`, trying importLookupPaths in order;
// nothing when none gives text.
[[nodiscard]] Task<std::optional<QString>> loadBoardImport(QString dir, QString name,
                                                           BoardFileReader readFile);

} // namespace quorl
