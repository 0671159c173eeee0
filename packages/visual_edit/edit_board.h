#pragma once

// EditBoard: the preview panel's board mode. Instead of one live app it shows the project's
// screens side by side, one in-process artboard per route screen and per screen variant, each
// with its own layout overlay, on a board fitted once per artboard list into the view; the
// wheel pans it and Ctrl with the wheel zooms it (10 % to 800 %). It pushes the board's
// brightness and locale into the renderer's controllers.
//
// Built by the preview panel in edit mode from the edit host's specs; engine thread only.

#include "editing/inspector_records.h"
#include "visual_edit/route_board.h"

#include "toolkit/widgets/component.h"

#include <QSizeF>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class EditBoard final : public tk::StatefulView {
public:
    using OverlayBuilder = std::function<tk::ViewPtr(
        const QString& artboardId, std::vector<InspectorTreeNode> nodes, QSizeF screenSize,
        QSizeF viewSize)>;

    struct Props {
        tk::KeyPtr key{};
        std::vector<ArtboardSpec> artboards{};
        // The artboard whose source is replaced while a board edit is previewed, and that text.
        std::optional<QString> transientId{};
        std::optional<QString> transientSource{};
        QSizeF artboardSize{393, 852};
        QString brightness = QStringLiteral("light");
        std::optional<QString> locale{};
        BoardFileReader fileReader{};
        OverlayBuilder overlayBuilder{};
    };
    TK_VIEW_CLASS(EditBoard)
    TK_VIEW_FACTORY(EditBoard)
    explicit EditBoard(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
