#pragma once

// Searching every file under a project folder, for the "Search across files" panel.
//
// The files: the folder's tree without ".git", ".quorl", ".idea", ".vscode" and ".DS_Store" (at
// any depth), without symbolic links (a link could lead out of the folder), and, with a filter,
// only files whose names end with one of its comma-separated items; at each level the files of
// the folders (by name) come before the level's own files (by name). A file is read whole as
// UTF-8 and split on "\n"; a file over the size limit, one that is not valid UTF-8 or holds a
// NUL byte (a binary file) is skipped.
//
// ProjectSearch runs a query 300 ms after its last edit (at once when an option flips), reads
// the files on the engine's file worker and publishes the outcome of the newest query only: a
// search that finishes after a newer one started is dropped. One per panel; engine thread.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/task.h"
#include "code_editor/text_search.h"
#include "engine/timer.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

struct FileSearchMatch {
    int line = 0;
    // The half-open span of the match in the line.
    int start = 0;
    int end = 0;
    QString lineText;
    friend bool operator==(const FileSearchMatch&, const FileSearchMatch&) = default;
};

struct FileSearchResult {
    QString path;
    std::vector<FileSearchMatch> matches;
};

struct ProjectSearchOutcome {
    std::vector<FileSearchResult> files;
    int total = 0;
};

// Larger files are not searched.
inline constexpr qint64 kMaxSearchedFileBytes = 8 * 1024 * 1024;

// The files searched under `root`, in the order above.
[[nodiscard]] QStringList projectSearchFiles(const QString& root,
                                             const std::optional<QString>& filter);
// Blocking: the matches of every file under `root`.
[[nodiscard]] ProjectSearchOutcome searchProjectFiles(const QString& root,
                                                      const std::optional<QString>& filter,
                                                      const CompiledSearch& search,
                                                      qint64 maxFileBytes = kMaxSearchedFileBytes);
// The line as shown: its leading white space removed and the match moved left as far, clamped
// to the line.
struct ShownSearchLine {
    QString text;
    int start = 0;
    int end = 0;
};
[[nodiscard]] ShownSearchLine shownSearchLine(const FileSearchMatch& match);

class ProjectSearch : public ChangeNotifier {
public:
    static constexpr Duration kDebounce = Duration::fromMilliseconds(300);

    ProjectSearch(std::optional<QString> rootPath, std::optional<QString> filter);

    void editQuery(const QString& query);
    void toggleMatchCase();
    void toggleRegex();

    [[nodiscard]] const QString& query() const { return m_query; }
    [[nodiscard]] bool matchCase() const { return m_matchCase; }
    [[nodiscard]] bool regex() const { return m_regex; }
    [[nodiscard]] bool searching() const { return m_searching; }
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    [[nodiscard]] const ProjectSearchOutcome& outcome() const { return m_outcome; }
    // How many searches ran (for tests and benchmarks).
    [[nodiscard]] int searchesStarted() const { return m_searchesStarted; }

private:
    void searchNow();
    [[nodiscard]] Task<> run(CompiledSearch search, std::uint64_t generation);

    std::optional<QString> m_root;
    std::optional<QString> m_filter;
    QString m_query;
    bool m_matchCase = true;
    bool m_regex = false;
    bool m_searching = false;
    std::optional<QString> m_error;
    ProjectSearchOutcome m_outcome;
    Timer m_debounce;
    std::uint64_t m_generation = 0;
    int m_searchesStarted = 0;
    LifetimeToken m_lifetime;
};

} // namespace quorl
