#pragma once

// Quick open's search: the rows for what the user types into the quick-open overlay.
//
//   ""            no rows
//   "/" and text  the editor commands whose label contains the text, ignoring case (kind
//                 "command": the label over its key label)
//   ":" and n     one row of kind "line" that jumps to line n, for a whole number n of at least 1
//                 (a number past the largest line clamps to it)
//   anything else the project's files whose base name matches by the fuzzy score, best first, at
//                 most 20 (kind "file": the base name over the path in the project), and then,
//                 once the content search comes back, those rows followed by at most 100 lines
//                 that contain the query (kind "content")
//
// Queries are cut at 256 characters. The file list is read once, on the first file query. A
// query's rows land only while it is still the current query, so a stale file list or content
// search never replaces newer rows. Publishing no rows over no rows notifies nobody.
//
// Owned by the quick-open overlay; engine thread only.

#include "async/lifetime.h"
#include "async/task.h"
#include "editor_builders/services/search_panel.h"
#include "engine/timer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class EditorFileSystem;

struct QuickOpenCommand {
    QString label;
    // The key that runs it, as shown ("Ctrl+S"); may be empty.
    QString keyLabel;
    // The command's id, handed back to run it.
    QString action;
};

// One line of a project file that contains the query.
struct QuickOpenContentMatch {
    QString path;
    // Zero-based.
    int line = 0;
    QString lineText;
};

class QuickOpenSearch final : public SearchPanelController {
public:
    static constexpr qsizetype kMaxQueryLength = 256;
    static constexpr int kMaxFileRows = 20;
    static constexpr int kMaxContentRows = 100;
    // The quiet time before the content search starts, so typing does not read the project on
    // every key.
    static constexpr Duration kContentDelay = Duration::fromMilliseconds(150);

    struct Callbacks {
        // Closes the overlay.
        std::function<void()> close;
        std::function<void(const QString& action)> runCommand;
        // Opens a project file at a one-based line; 0 opens it where it was.
        std::function<void(const QString& path, int line)> openFileAtLine;
        // Moves the caret of the open file to a one-based line.
        std::function<void(int line)> goToLine;
    };
    // The lines under the root that contain the query, ignoring case.
    using ContentSearch =
        std::function<Task<std::vector<QuickOpenContentMatch>>(QString root, QString query)>;

    QuickOpenSearch(EditorFileSystem& fileSystem, std::vector<QuickOpenCommand> commands,
                    Callbacks callbacks, std::optional<QString> projectRoot,
                    ContentSearch contentSearch = projectContentSearch());
    ~QuickOpenSearch() override;

    void search(const QString& query) override;
    [[nodiscard]] const std::vector<SearchPanelRow>& rows() const override { return m_rows; }
    [[nodiscard]] bool offersCommands() const override { return !m_commands.empty(); }
    [[nodiscard]] const QString& query() const { return m_query; }
    // The highlighted row: the first whenever the rows change.
    [[nodiscard]] int highlighted() const override { return m_highlighted; }
    // Moves the highlight by `rows`, within the rows; notifies when it moved.
    void moveHighlight(int rows);

    // Closes the overlay and runs the row's action, or opens the row's file at its line; an index
    // out of range is ignored.
    void select(int index);
    // Closes the overlay.
    void close();

    // Searches the project's files on the file worker, skipping what the tree skips.
    [[nodiscard]] static ContentSearch projectContentSearch();

private:
    struct Target {
        std::optional<QString> command;
        std::optional<QString> path;
        // One-based; 0 for none.
        int line = 0;
        bool goesToLine = false;
    };
    struct Row {
        SearchPanelRow shown;
        Target target;
    };

    void publish(std::vector<Row> rows);
    [[nodiscard]] std::vector<Row> commandRows(const QString& text) const;
    [[nodiscard]] std::vector<Row> fileRows(const QString& query) const;
    [[nodiscard]] QString shownPath(const QString& path) const;
    void searchFiles(std::uint64_t generation);
    [[nodiscard]] Task<> loadFiles();
    [[nodiscard]] Task<> searchContent(QString query, std::uint64_t generation,
                                       std::vector<Row> fileRows);

    EditorFileSystem& m_fileSystem;
    std::vector<QuickOpenCommand> m_commands;
    Callbacks m_callbacks;
    std::optional<QString> m_projectRoot;
    ContentSearch m_contentSearch;
    QString m_query;
    std::uint64_t m_generation = 0;
    std::vector<Row> m_fullRows;
    std::vector<SearchPanelRow> m_rows;
    int m_highlighted = 0;
    std::optional<QStringList> m_files;
    bool m_loadingFiles = false;
    Timer m_contentTimer;
    LifetimeToken m_lifetime;
};

// Routes an action of the quick-open overlay: "search:close" closes it, "search:select:" and a
// whole number selects that row (any other text after the prefix is ignored), "search:down" and
// "search:up" move the highlight, "search:activate" selects the highlighted row. Answers whether
// the action was the overlay's.
[[nodiscard]] bool handleQuickOpenAction(QuickOpenSearch& search, const QString& action);

} // namespace quorl
