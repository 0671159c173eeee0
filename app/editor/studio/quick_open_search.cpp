/*
 * Answers a query with rows and carries out the row that is picked. The query's first character
 * chooses between commands, a line number and files; file names are matched at once against a
 * listing loaded on first need, and lines inside files are added after a delay. Results pass
 * through publish, which replaces the rows, resets the highlight and notifies listeners. A
 * generation number, raised by each search, keeps a slow content search from overwriting the rows
 * of a newer query.
 */
#include "quick_open_search.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "code_editor/project_search.h"
#include "code_editor/text_search.h"
#include "editor_core/editor_file_system.h"
#include "fuzzy_score.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace quorl {

namespace {

// Files and folders whose names begin with a dot belong to tools (the editor's state, the agents'
// skills, git), not to what the person looks for.
bool isHiddenBelow(const QString& root, const QString& path)
{
    // Judged relative to the root, so a dot folder above the project hides nothing: below
    // "/a/.w/p", "src/x.cpp" shows and "src/.git/x" does not. A path outside the root begins with
    // ".." and counts as hidden.
    const QString relative = QDir(root).relativeFilePath(path);
    return relative.startsWith(u'.') || relative.contains(u"/.");
}

const QString kCommandPrefix = QStringLiteral("/");
const QString kLinePrefix = QStringLiteral(":");
// The action strings a search panel document sends; handleQuickOpenAction matches them exactly, so
// both sides must change together.
const QString kCloseAction = QStringLiteral("search:close");
const QString kSelectPrefix = QStringLiteral("search:select:");
const QString kDownAction = QStringLiteral("search:down");
const QString kUpAction = QStringLiteral("search:up");
const QString kOpenHighlightedAction = QStringLiteral("search:activate");

// Accepts only the digits 0 to 9 and refuses empty text, so signs and spaces never reach the
// number parsing, which would let some of them through.
bool isDigits(QStringView text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The line a ":" query asks for: a whole number of at least 1, clamped to the largest line.
std::optional<int> requestedLine(const QString& query)
{
    if (!query.startsWith(kLinePrefix))
        return std::nullopt;
    const QStringView digits = QStringView(query).sliced(1);
    if (!isDigits(digits))
        return std::nullopt;
    bool fits = false;
    const qlonglong value = digits.toLongLong(&fits);
    if (!fits)
        return INT_MAX; // all digits, too many for a 64-bit number
    if (value < 1)
        return std::nullopt;
    // ":3000000000" fits 64 bits but not an int, and becomes INT_MAX rather than wrapping to a
    // negative line.
    return int(std::min<qlonglong>(value, INT_MAX));
}

} // namespace

// Lists no files yet; that waits for the first query that needs them.
QuickOpenSearch::QuickOpenSearch(EditorFileSystem& fileSystem,
                                 std::vector<QuickOpenCommand> commands, Callbacks callbacks,
                                 std::optional<QString> projectRoot, ContentSearch contentSearch)
    : m_fileSystem(fileSystem)
    , m_commands(std::move(commands))
    , m_callbacks(std::move(callbacks))
    , m_projectRoot(std::move(projectRoot))
    , m_contentSearch(std::move(contentSearch))
{}

QuickOpenSearch::~QuickOpenSearch() = default;

// Commands and lines are answered at once and need no listing. A ":" without a valid number, as in
// ":" or ":0", goes on to the file search as plain text.
void QuickOpenSearch::search(const QString& query)
{
    m_query = query.left(kMaxQueryLength);
    // Raised for queries that need no files too, so content matches still on their way for the
    // older text are dropped.
    const std::uint64_t generation = ++m_generation;
    m_contentTimer.cancel();
    if (m_query.isEmpty()) {
        publish({});
        return;
    }
    if (m_query.startsWith(kCommandPrefix)) {
        publish(commandRows(m_query.sliced(1).trimmed()));
        return;
    }
    if (const std::optional<int> line = requestedLine(m_query)) {
        Row row{{QStringLiteral("line"), QString::number(*line), {}}, {}};
        row.target.line = *line;
        row.target.goesToLine = true;
        publish({std::move(row)});
        return;
    }
    if (m_files) {
        searchFiles(generation);
        return;
    }
    // One listing runs at a time. Text typed meanwhile stays in m_query, and loadFiles searches
    // the latest of it when the listing arrives.
    if (!m_loadingFiles) {
        auto loading = loadFiles();
    }
}

void QuickOpenSearch::moveHighlight(int rows)
{
    // The inner max keeps the upper bound at 0 when there are no rows, since std::clamp needs its
    // bounds in order.
    const int moved = std::clamp(m_highlighted + rows, 0, std::max(int(m_rows.size()) - 1, 0));
    if (moved == m_highlighted)
        return;
    m_highlighted = moved;
    notifyListeners();
}

// An index out of range does nothing and leaves the overlay open.
void QuickOpenSearch::select(int index)
{
    if (index < 0 || std::size_t(index) >= m_fullRows.size())
        return;
    // The overlay closes first and may take this controller with it.
    const Target target = m_fullRows[std::size_t(index)].target;
    // Copied, like the target, because no member may be used after close() has run.
    const Callbacks callbacks = m_callbacks;
    if (callbacks.close)
        callbacks.close();
    if (target.command) {
        if (callbacks.runCommand)
            callbacks.runCommand(*target.command);
    } else if (target.goesToLine) {
        if (callbacks.goToLine)
            callbacks.goToLine(target.line);
    } else if (target.path && callbacks.openFileAtLine) {
        callbacks.openFileAtLine(*target.path, target.line);
    }
}

void QuickOpenSearch::close()
{
    if (m_callbacks.close)
        m_callbacks.close();
}

QuickOpenSearch::ContentSearch QuickOpenSearch::projectContentSearch()
{
    // Captures nothing on purpose of lifetime: a coroutine's parameters are kept in its frame, but
    // a lambda's captures stay in the lambda object, which could go while the search is suspended.
    return [](QString root, QString query) -> Task<std::vector<QuickOpenContentMatch>> {
        Result<CompiledSearch> compiled = compileSearch(query, false, false);
        // Text that does not compile to a search gives no matches rather than an error.
        if (!compiled)
            co_return std::vector<QuickOpenContentMatch>{};
        auto searching =
            runOnWorker(fileWorker(), [root = std::move(root), search = std::move(*compiled)] {
                return searchProjectFiles(root, std::nullopt, search);
            });
        const ProjectSearchOutcome outcome = co_await std::move(searching);
        std::vector<QuickOpenContentMatch> matches;
        for (const FileSearchResult& file : outcome.files) {
            for (const FileSearchMatch& match : file.matches) {
                // The limit counts matches over the files together, so one file full of matches
                // can use it up.
                if (matches.size() >= std::size_t(kMaxContentRows))
                    co_return matches;
                matches.push_back({file.path, match.line, shownSearchLine(match).text});
            }
        }
        co_return matches;
    };
}

void QuickOpenSearch::publish(std::vector<Row> rows)
{
    // Empty to empty is no change, so listeners are not woken.
    if (rows.empty() && m_fullRows.empty())
        return;
    m_fullRows = std::move(rows);
    m_highlighted = 0;
    // m_rows repeats the shown part of m_fullRows index for index; that is why a highlighted or
    // tapped index can be given to select.
    m_rows.clear();
    m_rows.reserve(m_fullRows.size());
    for (const Row& row : m_fullRows)
        m_rows.push_back(row.shown);
    notifyListeners();
}

std::vector<QuickOpenSearch::Row> QuickOpenSearch::commandRows(const QString& text) const
{
    std::vector<Row> rows;
    for (const QuickOpenCommand& command : m_commands) {
        // Empty text is contained in every label, so a bare "/" lists the commands in full.
        if (!command.label.contains(text, Qt::CaseInsensitive))
            continue;
        Row row{{QStringLiteral("command"), command.label, command.keyLabel}, {}};
        row.target.command = command.action;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Needs m_files to be loaded. The query is scored against the file name alone, not its folders.
std::vector<QuickOpenSearch::Row> QuickOpenSearch::fileRows(const QString& query) const
{
    struct Scored {
        int score;
        qsizetype nameLength;
        // Points into m_files, which does not change while this method runs.
        const QString* path;
        QString name;
    };
    std::vector<Scored> scored;
    for (const QString& path : *m_files) {
        const qsizetype slash = path.lastIndexOf(u'/');
        // Without a slash lastIndexOf gives -1, and the slice from 0 is the whole path.
        const QStringView name = QStringView(path).sliced(slash + 1);
        const int score = fuzzyScore(query, name);
        if (score > 0)
            scored.push_back({score, name.size(), &path, name.toString()});
    }
    // Best first; among equals the shorter name, then the listing's order.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.nameLength < b.nameLength;
    });
    std::vector<Row> rows;
    for (const Scored& file : scored) {
        if (rows.size() >= std::size_t(kMaxFileRows))
            break;
        Row row{{QStringLiteral("file"), file.name, shownPath(*file.path)}, {}};
        row.target.path = *file.path;
        rows.push_back(std::move(row));
    }
    return rows;
}

QString QuickOpenSearch::shownPath(const QString& path) const
{
    if (m_projectRoot) {
        // The closing slash keeps "/p/app2/x" from passing as a file below "/p/app".
        const QString prefix = QDir::cleanPath(*m_projectRoot) + QLatin1Char('/');
        if (path.startsWith(prefix))
            return path.sliced(prefix.size());
    }
    return QFileInfo(path).fileName();
}

// Publishes the file matches now and hands a copy of them to the timer, so the content rows can
// later be put below the same list.
void QuickOpenSearch::searchFiles(std::uint64_t generation)
{
    std::vector<Row> rows = fileRows(m_query);
    publish(rows);
    if (!m_projectRoot || !m_contentSearch)
        return;
    m_contentTimer = Timer::singleShot(
        kContentDelay, m_lifetime.bind([this, generation, rows = std::move(rows)]() mutable {
            // m_query still belongs to this generation here, as a newer search would have
            // cancelled the timer.
            auto searching = searchContent(m_query, generation, std::move(rows));
        }));
}

Task<> QuickOpenSearch::loadFiles()
{
    if (!m_projectRoot) {
        // An empty list, unlike an unset one, counts as loaded, so later queries do not come here
        // again.
        m_files = QStringList();
        searchFiles(m_generation);
        co_return;
    }
    m_loadingFiles = true;
    auto listing = m_lifetime.guard(m_fileSystem.listFilesRecursive(*m_projectRoot));
    std::optional<std::vector<QString>> files = co_await std::move(listing);
    if (!files)
        co_return;
    m_loadingFiles = false;
    QStringList shown;
    for (const QString& file : *files) {
        if (!isHiddenBelow(*m_projectRoot, file))
            shown.push_back(file);
    }
    m_files = std::move(shown);
    // Whatever was typed meanwhile is searched now, unless it needs no files.
    const QString& query = m_query;
    // Mirrors the branches of search: a query answered without files must not have its rows
    // replaced by file rows.
    if (!query.isEmpty() && !query.startsWith(kCommandPrefix) && !requestedLine(query))
        searchFiles(m_generation);
}

Task<> QuickOpenSearch::searchContent(QString query, std::uint64_t generation,
                                      std::vector<Row> fileRows)
{
    auto searching = m_lifetime.guard(m_contentSearch(*m_projectRoot, query));
    std::optional<std::vector<QuickOpenContentMatch>> matches = co_await std::move(searching);
    // Checked after the wait, since the query may have changed during it.
    if (!matches || generation != m_generation)
        co_return;
    std::vector<Row> rows = std::move(fileRows);
    int contentRows = 0;
    for (QuickOpenContentMatch& match : *matches) {
        // Skipped before counting, so hidden files take none of the row limit here.
        if (isHiddenBelow(*m_projectRoot, match.path))
            continue;
        if (contentRows++ >= kMaxContentRows)
            break;
        const QString where =
            shownPath(match.path) + QLatin1Char(':') + QString::number(match.line + 1);
        Row row{{QStringLiteral("content"), match.lineText, where}, {}};
        row.target.path = match.path;
        row.target.line = match.line + 1;
        rows.push_back(std::move(row));
    }
    // Publishing moves the highlight back to the first row, so when there is nothing to add the
    // rows and the highlight are left as they are.
    if (contentRows > 0)
        publish(std::move(rows));
}

// True means the action belonged to the search, even if it changed nothing; false leaves it to the
// caller.
bool handleQuickOpenAction(QuickOpenSearch& search, const QString& action)
{
    if (action == kCloseAction) {
        search.close();
        return true;
    }
    if (action == kDownAction || action == kUpAction) {
        search.moveHighlight(action == kDownAction ? 1 : -1);
        return true;
    }
    if (action == kOpenHighlightedAction) {
        search.select(search.highlighted());
        return true;
    }
    if (!action.startsWith(kSelectPrefix))
        return false;
    const QStringView index = QStringView(action).sliced(kSelectPrefix.size());
    bool valid = false;
    // A number too large for an int leaves valid false, so the action is taken but no row is
    // selected.
    const int row = isDigits(index) ? index.toInt(&valid) : -1;
    if (valid)
        search.select(row);
    return true;
}

} // namespace quorl
