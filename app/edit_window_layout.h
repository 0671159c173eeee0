#pragma once

// EditWindowLayout: the window of "quorl edit". The code editor fills the left; a side column
// on the right shows the active file's outline, and below it the project search once the editor
// asks to find in files (Ctrl+Shift+F) until the search is closed; the problems strip opens below
// the editor when the problem counts of the editor's status row are tapped; the status bar runs
// along the bottom. The panels follow the editor's model (its active document
// and that document's latest analysis) and the window's diagnostics hub, and every place they
// name opens in the editor.
//
// The model, the hub and the controller belong to the command and outlive the view. Engine
// thread only.

#include "async/notifier.h"
#include "diagnostics/quorl_issue.h"

#include "toolkit/widgets/component.h"

#include <memory>
#include <vector>

namespace quorl {

class CodeEditorModel;
class DiagnosticsHub;
class EditorStateController;

// The problems panel's order: errors first, then warnings, infos and hints; within a severity by
// file key, then by line. Stable, so equal issues keep the hub's order.
[[nodiscard]] std::vector<QuorlIssue> problemsInPanelOrder(std::vector<QuorlIssue> issues);

class EditWindowLayout final : public tk::StatefulView {
public:
    static constexpr double kSideColumnWidth = 300;
    static constexpr double kProblemsHeight = 200;

    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<CodeEditorModel> model{};
        DiagnosticsHub* hub = nullptr;
        EditorStateController* controller = nullptr;
        // Counts the editor's find-in-files requests; each change opens the search.
        std::shared_ptr<ValueNotifier<int>> findInFilesRequests{};
    };
    TK_VIEW_CLASS(EditWindowLayout)
    explicit EditWindowLayout(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
