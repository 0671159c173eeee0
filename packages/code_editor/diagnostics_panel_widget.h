#pragma once

// DiagnosticsPanelWidget: the "Problems" panel. It lists every issue its host hands it, grouped
// by file key, with per-severity count badges that double as filters, a fix-all button, and per
// issue: open its place, fix it, reveal its data, or ignore it with a reason asked in a dialog.
// Fix, fix-all and Data are offered only when the host gives their action: a host without
// an autofix engine or a data view shows no button that could do nothing.
//
// The panel owns no issue and edits nothing itself: the host passes the list (already
// deduplicated and sorted) and the actions; the panel keeps only the severity filter, which
// survives rebuilds with new lists, and the busy marks of running actions. An action that fails
// clears its busy mark and is logged ("[Problems] ..."); a tile that left the screen while its
// action ran is not touched afterwards.
//
// Colours come from the editor theme, texts from the editor localisations. Engine thread only.

#include "async/task.h"
#include "base/result.h"
#include "diagnostics/quorl_issue.h"

#include "toolkit/widgets/component.h"

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// Which issues the panel shows: all, or one severity (info also shows hints).
enum class ProblemsFilter { none, error, warning, info };

// The issues that pass the filter, in the order given.
[[nodiscard]] std::vector<QuorlIssue> filterIssues(const std::vector<QuorlIssue>& issues,
                                                   ProblemsFilter filter);
// The issues grouped by file key; the keys in code-unit order, each group in the order given.
[[nodiscard]] std::vector<std::pair<QString, std::vector<QuorlIssue>>>
groupIssuesByFile(const std::vector<QuorlIssue>& issues);
// How many of the issues the autofix engine can repair (their catalogue row says so).
[[nodiscard]] int fixableIssueCount(const std::vector<QuorlIssue>& issues);
// "Ln " + (start line + 1) + "  [" + wire code + "]".
[[nodiscard]] QString issueLocationText(const QuorlIssue& issue);

class DiagnosticsPanelWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::vector<QuorlIssue> issues{};
        std::function<void(const QuorlIssue&)> onOpenIssue{};
        std::function<void()> onClose{};
        std::function<Task<Result<void>>(QuorlIssue)> onFix{};
        // Gets the whole list, also while a filter hides some of it.
        std::function<Task<Result<void>>(std::vector<QuorlIssue>)> onFixAll{};
        // The reason is trimmed; empty for "No reason".
        std::function<Task<Result<void>>(QuorlIssue, QString reason)> onIgnore{};
        std::function<void(const QuorlIssue&)> onRevealData{};
    };
    TK_VIEW_CLASS(DiagnosticsPanelWidget)
    TK_VIEW_FACTORY(DiagnosticsPanelWidget)
    explicit DiagnosticsPanelWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
