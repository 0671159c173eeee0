#pragma once

// The edit board as a panel shows it: the board of the edit host's artboards, each artboard with
// its own layout overlay whose intents run through the visual-edit actions, inside a focus area
// that takes the board's undo and redo keys (Ctrl or Meta with Z, Shift for redo). The live
// preview's edit mode and `quorl preview --board` both show it.
//
// The host, actions and selection belong to the caller and outlive the view. Engine thread only.

#include "visual_edit/layout_overlay_painter.h"

#include "toolkit/widgets/view.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace quorl {

class EditSelectionController;
class PreviewEditHost;
class VisualEditActions;

struct EditBoardViewConfig {
    PreviewEditHost* host = nullptr;
    VisualEditActions* actions = nullptr;
    EditSelectionController* selection = nullptr;
    OverlayPalette palette{};
    QSizeF artboardSize{393, 852};
    QString brightness = QStringLiteral("light");
    std::optional<QString> locale{};
};

// The board, or nothing while the host has no artboards.
[[nodiscard]] tk::ViewPtr editBoardView(const EditBoardViewConfig& config);

// Whether the host's artboards are the project's screens (routes and their variants) rather than
// the previewed file alone, which the live preview shows better.
[[nodiscard]] bool boardHasScreens(const PreviewEditHost& host);

} // namespace quorl
