#pragma once

// BoardPreview: the edit board of one markup file, as `quorl preview --board` shows it: one
// in-process artboard per route screen and variant of the file's app, each editable with the
// layout overlay. Edits are written to the project's files through the edit controller (one undo
// step each; Ctrl+Z and Ctrl+Shift+Z on the board), and a failed edit is shown under the board.
//
// Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <optional>

namespace quorl {

class BoardPreview final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // The previewed file (absolute) and the file's text as last read.
        QString path{};
        QString text{};
        std::optional<QString> projectRoot{};
    };
    TK_VIEW_CLASS(BoardPreview)
    TK_VIEW_FACTORY(BoardPreview)
    explicit BoardPreview(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
