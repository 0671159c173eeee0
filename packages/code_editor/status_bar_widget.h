#pragma once

// StatusBarWidget: the one-line status bar that the editor's screens place below the editor:
// the active file with its unsaved mark, the cursor position (or the number of cursors), the
// problem counts, the product name and the application's version. With onToggleProblems the
// problem counts are one tap target (a screen that shows this bar instead of the code editor's
// own status row, which is part of CodeEditorWidget); nothing else reacts to taps.
//
// Colours come from the editor theme, texts from the editor localisations. Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class StatusBarWidget final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        // 0-based.
        int line = 0;
        int column = 0;
        std::optional<QString> fileName{};
        bool dirty = false;
        // Above 1: the number of cursors is shown instead of the position.
        int cursorCount = 1;
        int errorCount = 0;
        int warningCount = 0;
        // A tap on the problem counts; none: they do not react.
        std::function<void()> onToggleProblems{};
        std::optional<QString> version{};
        std::optional<QString> buildNumber{};
    };
    TK_VIEW_CLASS(StatusBarWidget)
    TK_VIEW_FACTORY(StatusBarWidget)
    explicit StatusBarWidget(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
