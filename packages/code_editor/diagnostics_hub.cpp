/*
 * Stores issue lists per origin and file key and derives the merged views from them. Each write
 * filters or shifts the stored lists and, when something changed, goes through issuesChanged(),
 * which empties the caches and tells the listeners. Reads rebuild the caches on demand: first the
 * deduplicated list, then the sorted list or the counts from it. The const getters therefore write
 * to mutable members, and a reference returned by all() holds only until the next change.
 */
#include "code_editor/diagnostics_hub.h"

#include "analyzer/diagnostic_suppressions.h"
#include "base/value_map.h"
#include "diagnostics/diagnostic_catalogue.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace quorl {

namespace {

// What makes two lists "the same": the issues' files, ranges, codes and severities in order.
bool sameKeys(const std::vector<QuorlIssue>& a, const std::vector<QuorlIssue>& b)
{
    // Equal sizes make the indexing of b below valid. The message counts too, so a reworded issue
    // with the same code and range is still published.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].file != b[i].file || !(a[i].range == b[i].range) || a[i].code != b[i].code ||
            a[i].severity != b[i].severity || a[i].message != b[i].message)
            return false;
    }
    return true;
}

} // namespace

DiagnosticsHub::DiagnosticsHub(SourceOf sourceOf)
    : m_sourceOf(std::move(sourceOf))
{}

std::vector<QuorlIssue> DiagnosticsHub::unsuppressed(const QString& fileKey,
                                                     std::vector<QuorlIssue> issues) const
{
    // A missing callback and an unknown file are treated alike: without source text there are no
    // ignore comments to apply, and the issues pass unfiltered.
    const std::optional<QString> source = m_sourceOf ? m_sourceOf(fileKey) : std::nullopt;
    if (!source)
        return issues;
    const DiagnosticSuppressions suppressions = DiagnosticSuppressions::parse(*source);
    std::erase_if(issues, [&](const QuorlIssue& issue) {
        return suppressions.suppresses(wireCode(issue.code), issue.range.start.line);
    });
    return issues;
}

void DiagnosticsHub::publish(IssueOrigin origin, const QString& fileKey,
                             std::vector<QuorlIssue> issues)
{
    // The origin's enum value is the index into the five-element array, so a new origin needs a
    // larger array. The value also sets the rank in deduplication, lower first.
    auto& files = m_byOrigin[std::size_t(origin)];
    // Overwrites whatever origin the caller had set, so that the field agrees with the slot the
    // issue is stored in.
    for (QuorlIssue& issue : issues)
        issue.origin = origin;
    // Must come before the comparison below, because the stored list is already filtered. It also
    // means that a list whose issues are all silenced is handled as an empty one.
    issues = unsuppressed(fileKey, std::move(issues));
    const auto stored = files.find(fileKey);
    if (issues.empty()) {
        // Nothing was stored and nothing came in, so the listeners are not woken.
        if (stored == files.end())
            return;
        files.erase(stored);
        issuesChanged();
        return;
    }
    if (stored != files.end() && sameKeys(stored->second, issues))
        return;
    files[fileKey] = std::move(issues);
    issuesChanged();
}

void DiagnosticsHub::clearOrigin(IssueOrigin origin, const QSet<QString>& except)
{
    auto& files = m_byOrigin[std::size_t(origin)];
    const std::size_t dropped =
        std::erase_if(files, [&](const auto& entry) { return !except.contains(entry.first); });
    if (dropped > 0)
        issuesChanged();
}

void DiagnosticsHub::issuesChanged()
{
    // The caches go before the listeners are called; a listener that reads the hub in its callback
    // would otherwise get the old lists.
    m_deduplicated.reset();
    m_sorted.reset();
    m_counts.reset();
    notifyListeners();
}

std::vector<QuorlIssue> DiagnosticsHub::deduplicated() const
{
    return deduplicatedCache();
}

const std::vector<QuorlIssue>& DiagnosticsHub::deduplicatedCache() const
{
    if (m_deduplicated)
        return *m_deduplicated;
    std::vector<QuorlIssue>& all = m_deduplicated.emplace();
    std::set<std::tuple<QString, int, int>> seen;
    for (const auto& files : m_byOrigin) {
        // Keys of the current origin are collected apart and merged into `seen` after its walk.
        // Two analyzer issues with the same file, line and code thus both stay, while a runtime
        // issue with that key is dropped.
        std::set<std::tuple<QString, int, int>> fromThisOrigin;
        for (const auto& [file, issues] : files) {
            for (const QuorlIssue& issue : issues) {
                const auto key =
                    std::make_tuple(issue.file, issue.range.start.line, int(issue.code));
                if (seen.contains(key))
                    continue;
                fromThisOrigin.insert(key);
                all.push_back(issue);
            }
        }
        seen.insert(fromThisOrigin.begin(), fromThisOrigin.end());
    }
    return all;
}

const std::vector<QuorlIssue>& DiagnosticsHub::all() const
{
    if (m_sorted)
        return *m_sorted;
    // Sorts a copy, since the deduplicated cache has to keep the order of the walk.
    std::vector<QuorlIssue>& sorted = m_sorted.emplace(deduplicatedCache());
    // Stable, so that issues equal on the three keys keep the walk's order and every reader sees
    // the same list.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QuorlIssue& a, const QuorlIssue& b) {
        if (a.severity != b.severity)
            return int(a.severity) < int(b.severity);
        if (a.file != b.file)
            return a.file < b.file;
        return a.range.start.line < b.range.start.line;
    });
    return sorted;
}

std::vector<QuorlIssue> DiagnosticsHub::forFile(const QString& fileKey) const
{
    std::vector<QuorlIssue> issues;
    for (const QuorlIssue& issue : all()) {
        // Matches the issue's own file field, not the key it was published under.
        if (issue.file == fileKey)
            issues.push_back(issue);
    }
    return issues;
}

int DiagnosticsHub::errorCount() const
{
    if (!m_counts) {
        // One pass fills both numbers, errors first and warnings second. They count deduplicated
        // issues and so agree with all().
        std::pair<int, int>& counts = m_counts.emplace(0, 0);
        for (const QuorlIssue& issue : deduplicatedCache()) {
            counts.first += issue.severity == DiagnosticSeverity::error ? 1 : 0;
            counts.second += issue.severity == DiagnosticSeverity::warning ? 1 : 0;
        }
    }
    return m_counts->first;
}

int DiagnosticsHub::warningCount() const
{
    if (!m_counts)
        (void)errorCount();
    return m_counts->second;
}

void DiagnosticsHub::lineInserted(const QString& fileKey, int line)
{
    bool changed = false;
    for (auto& files : m_byOrigin) {
        const auto found = files.find(fileKey);
        if (found == files.end())
            continue;
        for (QuorlIssue& issue : found->second) {
            if (issue.range.start.line < line)
                continue;
            ++issue.range.start.line;
            ++issue.range.end.line;
            changed = true;
        }
    }
    if (changed)
        issuesChanged();
    // Checks the shifted lines against the text the source callback gives now, so that text should
    // already contain the inserted line. Listeners may hear a second time if this drops issues.
    reapplySuppressions();
}

void DiagnosticsHub::reapplySuppressions()
{
    bool changed = false;
    for (auto& files : m_byOrigin) {
        for (auto it = files.begin(); it != files.end();) {
            // Filters a copy of what is stored. Issues dropped earlier are not kept anywhere, so
            // removing an ignore comment brings them back only with the next publish.
            std::vector<QuorlIssue> kept = unsuppressed(it->first, it->second);
            if (kept.size() != it->second.size()) {
                changed = true;
                if (kept.empty()) {
                    // erase() returns the following entry, so the increment below must be skipped.
                    it = files.erase(it);
                    continue;
                }
                it->second = std::move(kept);
            }
            ++it;
        }
    }
    if (changed)
        issuesChanged();
}

ValueList diagnosticsSnapshotIssues(const std::vector<QuorlIssue>& issues)
{
    ValueList entries;
    entries.reserve(issues.size());
    for (const QuorlIssue& issue : issues) {
        Value entry = Value::map();
        ValueMap& map = *entry.toMap();
        map.insert(Value(u"file"_qs), Value(issue.file));
        map.insert(Value(u"line"_qs), Value(std::int64_t(issue.range.start.line) + 1));
        map.insert(Value(u"column"_qs), Value(std::int64_t(issue.range.start.column) + 1));
        map.insert(Value(u"code"_qs), Value(wireCode(issue.code)));
        map.insert(Value(u"severity"_qs), Value(severityName(issue.severity)));
        map.insert(Value(u"origin"_qs), Value(issueOriginName(issue.origin)));
        map.insert(Value(u"message"_qs), Value(issue.message));
        map.insert(Value(u"fixable"_qs), Value(diagnosticSpecFor(issue.code).autofixable));
        if (!issue.fixes.empty()) {
            ValueList titles;
            for (const IssueFix& fix : issue.fixes)
                titles.emplace_back(fix.label);
            map.insert(Value(u"fixes"_qs), Value::list(std::move(titles)));
        }
        // `map` refers into `entry`, so the move has to come after the last insert.
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace quorl
