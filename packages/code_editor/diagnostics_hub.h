#pragma once

// DiagnosticsHub: the window's issues by origin (analyzer, runtime, screen, advisory, model) and
// file key. Publishing a list drops the issues that the file's ignore comments silence, ignores a
// list with the same keys as the stored one, and drops the file's entry for an empty list. The
// deduplicated list walks the origins in that order and keeps an issue unless an earlier origin
// already gave one with the same file, start line and code; all() is that list sorted by
// severity, file and start line, with ties in that walk's order.
//
// One per window; used on its engine's thread.

#include "async/notifier.h"
#include "base/value.h"
#include "diagnostics/quorl_issue.h"

#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class DiagnosticsHub : public ChangeNotifier {
public:
    // The current source of a file key, for its ignore comments; none when unknown.
    using SourceOf = std::function<std::optional<QString>(const QString& fileKey)>;
    explicit DiagnosticsHub(SourceOf sourceOf = {});

    void publish(IssueOrigin origin, const QString& fileKey, std::vector<QuorlIssue> issues);
    // Drops every file of the origin whose key is not in `except`; notifies only when one went.
    void clearOrigin(IssueOrigin origin, const QSet<QString>& except = {});
    // Every origin's issues, deduplicated, origins in order, files in key order.
    [[nodiscard]] std::vector<QuorlIssue> deduplicated() const;
    // The deduplicated issues, errors first, then by file key and start line; kept until the next
    // change.
    [[nodiscard]] const std::vector<QuorlIssue>& all() const;
    // The entries of all() of this file.
    [[nodiscard]] std::vector<QuorlIssue> forFile(const QString& fileKey) const;
    [[nodiscard]] int errorCount() const;
    [[nodiscard]] int warningCount() const;
    // Every issue of the file at or below the 0-based line moves one line down.
    void lineInserted(const QString& fileKey, int line);
    void reapplySuppressions();

private:
    [[nodiscard]] std::vector<QuorlIssue> unsuppressed(const QString& fileKey,
                                                       std::vector<QuorlIssue> issues) const;

    // The stored issues changed: what was worked out from them goes, the listeners hear of it.
    void issuesChanged();
    [[nodiscard]] const std::vector<QuorlIssue>& deduplicatedCache() const;

    SourceOf m_sourceOf;
    std::array<std::map<QString, std::vector<QuorlIssue>>, 5> m_byOrigin;
    // Worked out on first use after a change: the counts are read on every caret move.
    mutable std::optional<std::vector<QuorlIssue>> m_deduplicated;
    mutable std::optional<std::vector<QuorlIssue>> m_sorted;
    mutable std::optional<std::pair<int, int>> m_counts;
};

// The agents' form of the issues, in the order given: {"file", "line", "column" (both from 1),
// "code", "severity", "origin", "message", "fixable", "fixes"?} each.
[[nodiscard]] ValueList diagnosticsSnapshotIssues(const std::vector<QuorlIssue>& issues);

} // namespace quorl
