#pragma once

// The code pane's editor with the problems strip under it. The strip lists the window's problems
// (errors first, then warnings, infos and hints; by file, then line) and follows the diagnostics
// hub on its own, so a new problem rebuilds the strip alone and not the editor. Its height is the
// window's stored preference, clamped again to the room the pane has at every layout: never
// under 120, never over two thirds of the pane. The person drags the line above the strip to
// change it; the new height goes to `onHeightChanged` when the drag ends.
//
// Used by the studio's code pane and by the "quorl edit" window. Engine thread only.

#include "async/task.h"
#include "base/result.h"
#include "diagnostics/quorl_issue.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <functional>
#include <vector>

namespace quorl {

class DiagnosticsHub;

// The problems in the strip's order; stable, so equal problems keep the hub's order.
[[nodiscard]] std::vector<QuorlIssue> problemsInPanelOrder(std::vector<QuorlIssue> issues);

class CodeWithProblems final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::ViewPtr code{};
        // None: the strip never shows.
        DiagnosticsHub* hub = nullptr;
        bool problemsOpen = false;
        // The stored height; clamped at every layout.
        double problemsHeight = 200;
        std::function<void(double height)> onHeightChanged{};
        std::function<void(const QuorlIssue& issue)> onOpenIssue{};
        // The issue's Data button: what its catalogue row reveals.
        std::function<void(const QuorlIssue& issue)> onRevealData{};
        std::function<void()> onClose{};
        std::function<Task<Result<void>>(QuorlIssue, QString reason)> onIgnore{};
        // Fix and Fix all show only where an autofix engine runs.
        std::function<Task<Result<void>>(QuorlIssue)> onFix{};
        std::function<Task<Result<void>>(std::vector<QuorlIssue>)> onFixAll{};
        // The strip's views sit under this node when given: the window moves the focus to the
        // strip as to a pane of its own.
        tk::FocusNodePtr problemsFocus{};
    };
    TK_VIEW_CLASS(CodeWithProblems)
    explicit CodeWithProblems(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
