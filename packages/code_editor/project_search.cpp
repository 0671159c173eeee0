/*
 * Walks a project folder, reads the accepted files and gathers their matches, then runs that work
 * in the background for a panel. The free functions hold no state and block, so ProjectSearch::run
 * hands searchProjectFiles to a worker and awaits its outcome. Edits wait for a timer and option
 * flips skip it, but both end in searchNow, which raises m_generation; run publishes its outcome
 * only while that number is still its own.
 */
#include "code_editor/project_search.h"

#include "async/file_tasks.h"
#include "async/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace quorl {

namespace {

bool isLeftOutOfSearch(const QString& name)
{
    static const QStringList kLeftOut{u".git"_qs, u".quorl"_qs, u".idea"_qs, u".vscode"_qs,
                                      u".DS_Store"_qs};
    return kLeftOut.contains(name);
}

QStringList filterEndings(const std::optional<QString>& filter)
{
    QStringList endings;
    if (!filter)
        return endings;
    // An empty item must be dropped, as any name ends with an empty string: ".cpp, ,.h" gives
    // ".cpp" and ".h". An empty list means no filtering.
    for (const QString& item : filter->split(u','))
        if (const QString trimmed = item.trimmed(); !trimmed.isEmpty())
            endings << trimmed;
    return endings;
}

// The files of one folder's tree in search order; `endings` empty: every file.
void collectSearchFiles(const QString& folder, const QStringList& endings, QStringList& out)
{
    QDir dir(folder);
    const QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks;
    QStringList folders = dir.entryList(QDir::Dirs | filters, QDir::NoSort);
    QStringList files = dir.entryList(QDir::Files | filters, QDir::NoSort);
    // Code-unit order, not the locale's.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (const QString& name : folders)
        if (!isLeftOutOfSearch(name))
            collectSearchFiles(dir.filePath(name), endings, out);
    for (const QString& name : files) {
        if (isLeftOutOfSearch(name))
            continue;
        if (!endings.isEmpty() &&
            std::none_of(endings.begin(), endings.end(),
                         [&name](const QString& ending) { return name.endsWith(ending); }))
            continue;
        out << dir.filePath(name);
    }
}

// The file's text, or none for a file too large, unreadable, binary or not UTF-8.
std::optional<QString> searchableText(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (file.size() > maxBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte over the limit catches a file that grew after the size check: with a
    // limit of 8, nine bytes read mean too large.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes || bytes.contains('\0'))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the file an error instead of input kept for
    // a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens as the result converts to QString, so hasError() is meaningful only after
    // this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QStringList projectSearchFiles(const QString& root, const std::optional<QString>& filter)
{
    QStringList files;
    if (QFileInfo(root).isDir())
        collectSearchFiles(root, filterEndings(filter), files);
    return files;
}

ProjectSearchOutcome searchProjectFiles(const QString& root, const std::optional<QString>& filter,
                                        const CompiledSearch& search, qint64 maxFileBytes)
{
    ProjectSearchOutcome outcome;
    for (const QString& path : projectSearchFiles(root, filter)) {
        const std::optional<QString> text = searchableText(path, maxFileBytes);
        if (!text)
            continue;
        const QStringList lines = text->split(u'\n');
        FileSearchResult result{.path = path, .matches = {}};
        search.forEachHit(lines, [&](const SearchHit& hit) {
            result.matches.push_back({.line = hit.line,
                                      .start = hit.start,
                                      .end = hit.end,
                                      .lineText = lines[hit.line]});
            return true;
        });
        if (result.matches.empty())
            continue;
        outcome.total += int(result.matches.size());
        outcome.files.push_back(std::move(result));
    }
    return outcome;
}

ShownSearchLine shownSearchLine(const FileSearchMatch& match)
{
    // With "    int x" and a match at 8 to 9, four blanks go and the span becomes 4 to 5. A match
    // inside the blanks, at 1 to 3, clamps to 0 to 0.
    int removed = 0;
    while (removed < match.lineText.size() && match.lineText[removed].isSpace())
        ++removed;
    const QString text = match.lineText.mid(removed);
    const auto clampToLine = [&text](int offset) {
        return std::clamp(offset, 0, int(text.size()));
    };
    return {.text = text,
            .start = clampToLine(match.start - removed),
            .end = clampToLine(match.end - removed)};
}

// ---- ProjectSearch

ProjectSearch::ProjectSearch(std::optional<QString> rootPath, std::optional<QString> filter)
    : m_root(std::move(rootPath))
    , m_filter(std::move(filter))
{}

void ProjectSearch::editQuery(const QString& query)
{
    m_query = query;
    // An edit restarts the wait, so quick typing starts one search, not one per letter.
    m_debounce.cancel();
    if (query.isEmpty()) {
        // A search still running for an older query must not fill the list again.
        ++m_generation;
        m_outcome = {};
        m_error.reset();
        m_searching = false;
        notifyListeners();
        return;
    }
    m_debounce = Timer::singleShot(kDebounce, m_lifetime.bind([this] { searchNow(); }));
}

void ProjectSearch::toggleMatchCase()
{
    m_matchCase = !m_matchCase;
    // An empty query has nothing to search; the flipped option is kept for the next one.
    if (!m_query.isEmpty()) {
        m_debounce.cancel();
        searchNow();
    }
    notifyListeners();
}

void ProjectSearch::toggleRegex()
{
    m_regex = !m_regex;
    if (!m_query.isEmpty()) {
        m_debounce.cancel();
        searchNow();
    }
    notifyListeners();
}

void ProjectSearch::searchNow()
{
    if (!m_root)
        return;
    // Raised before the query is compiled, so even an invalid expression makes a search still
    // running out of date.
    const std::uint64_t generation = ++m_generation;
    Result<CompiledSearch> compiled = compileSearch(m_query, m_matchCase, m_regex);
    if (!compiled) {
        m_error = compiled.error().message;
        m_outcome = {};
        m_searching = false;
        notifyListeners();
        return;
    }
    m_searching = true;
    ++m_searchesStarted;
    notifyListeners();
    (void)run(std::move(*compiled), generation);
}

Task<> ProjectSearch::run(CompiledSearch search, std::uint64_t generation)
{
    // The worker gets its own copies of root, filter and search and touches no member. searchNow
    // has already checked that m_root is set.
    auto searching = m_lifetime.guard(
        runOnWorker(fileWorker(), [root = *m_root, filter = m_filter, search = std::move(search)] {
            return searchProjectFiles(root, filter, search);
        }));
    std::optional<ProjectSearchOutcome> outcome = co_await std::move(searching);
    // A missing outcome ends here before a member is read. If search 4 finishes when m_generation
    // is 5, it leaves m_searching alone, since whatever raised the number settles it.
    if (!outcome || generation != m_generation)
        co_return;
    m_outcome = std::move(*outcome);
    m_error.reset();
    m_searching = false;
    notifyListeners();
}

} // namespace quorl
