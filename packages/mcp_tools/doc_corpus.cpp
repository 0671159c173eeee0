/*
 * Serves documents by path from disk, from a hash in memory, or from several corpora chained
 * together. The file corpus does its work in list(), which resolves the root, walks the folders
 * and drops what leads outside; read() goes through the same listing, so it opens nothing that
 * documents() would not name. The merged corpus adds the mount name to paths on the way out and
 * cuts it off on the way in. Listings are sorted, and the file corpus depends on that when it
 * looks a path up.
 */
#include "mcp_tools/doc_corpus.h"

#include "base/json.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "mcp_tools/project_files.h"

#include <QDir>

#include <algorithm>

namespace quorl {

DocCorpus::~DocCorpus() = default;

FileDocCorpus::FileDocCorpus(QString root, QStringList folders, Log log)
    : m_root(std::move(root))
    , m_folders(std::move(folders))
    , m_log(std::move(log))
{}

namespace {

bool isMarkdown(const QString& path)
{
    return path.toLower().endsWith(u".md");
}

// The path below the root, with "/" separators and no leading "./".
QString relativeTo(const QString& root, const QString& file)
{
    QString path = file;
    // The slash is part of the prefix so that a root /work/app does not match /work/app2/a.md.
    // With that root, /work/app/docs/a.md becomes docs/a.md; a file that lacks the prefix is made
    // relative by QDir.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    if (path.startsWith(prefix))
        path = path.mid(prefix.size());
    else
        path = QDir(root).relativeFilePath(file);
    path.replace(u'\\', u'/');
    while (path.startsWith(u"./"))
        path = path.mid(2);
    return path;
}

} // namespace

void FileDocCorpus::report(const QString& entry, const QString& line) const
{
    // Keyed by the entry and remembered across calls: list() runs for each documents() and each
    // read(), and would otherwise repeat the same line every time.
    if (m_reported.contains(entry))
        return;
    m_reported.insert(entry);
    if (m_log)
        m_log(line);
    else
        qInfo("%s", qPrintable(line));
}

std::optional<std::pair<QString, QStringList>> FileDocCorpus::list() const
{
    // An unresolvable root gives nullopt, which is distinct from a root that merely holds no
    // documents.
    const Result<ResolvedFolder> root = resolveFolder(m_root);
    if (!root)
        return std::nullopt;
    QStringList paths;
    const auto take = [&](const QString& file) {
        // A file that is a link out of the project is no document of it.
        if (!resolveInside(*root, file)) {
            report(file, u"[knowledge] "_qs + file +
                             u" leads outside the project; it is left out of the documentation");
            return;
        }
        // Made relative to the resolved root, the one list() hands back, so that read() can join
        // the two parts into the same file again.
        paths.append(relativeTo(root->resolved, file));
    };
    for (const QString& folder : m_folders) {
        const Result<QString> resolved = resolveInside(*root, folder);
        if (!resolved) {
            // Just the outside case is logged; a folder that fails to resolve for another reason
            // is skipped silently.
            if (resolved.error().kind == u"fs.outside")
                report(folder, u"[knowledge] the documentation folder \""_qs + folder +
                                   u"\" is outside the project; it is skipped");
            continue;
        }
        const QFileInfo info(*resolved);
        if (info.isDir()) {
            // On Unix a directory needs read permission to list its names and execute permission
            // to reach the entries, so both are tested.
            if (!info.isReadable() || !info.isExecutable()) {
                report(folder, u"[knowledge] the documentation folder \""_qs + folder +
                                   u"\" cannot be listed; it is skipped");
                continue;
            }
            for (const QString& file : walkFiles(*resolved)) {
                if (isMarkdown(file))
                    take(file);
            }
        } else if (info.isFile() && isMarkdown(*resolved)) {
            take(*resolved);
        }
    }
    // Overlapping entries such as "docs" and "docs/guide" find the same file twice. unique removes
    // neighbours alone, so the sort must come first, and the binary search in read() needs the
    // order too.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return std::make_pair(root->resolved, paths);
}

QStringList FileDocCorpus::documents() const
{
    std::optional<std::pair<QString, QStringList>> listed = list();
    return listed ? listed->second : QStringList();
}

std::optional<QString> FileDocCorpus::read(const QString& path) const
{
    // The folders are walked anew for each read, and the path must equal a listed one exactly:
    // "./docs/a.md" is not found where "docs/a.md" is, because listed paths have lost that prefix.
    const std::optional<std::pair<QString, QStringList>> listed = list();
    if (!listed || !std::binary_search(listed->second.begin(), listed->second.end(), path))
        return std::nullopt;
    Result<QString> text = readTextFile(listed->first + u'/' + path, kMaxDocumentBytes);
    if (!text)
        return std::nullopt;
    return *text;
}

InMemoryDocCorpus::InMemoryDocCorpus(QHash<QString, QString> documents)
    : m_documents(std::move(documents))
{}

Result<std::shared_ptr<InMemoryDocCorpus>> InMemoryDocCorpus::fromPacked(const QString& text)
{
    Result<Value> decoded = decodeJson(text);
    if (!decoded)
        return tl::unexpected(decoded.error());
    if (!decoded->isMap())
        return fail(u"format"_qs, u"packed corpus: root is not an object"_qs);
    QHash<QString, QString> documents;
    for (const auto& [key, value] : *decoded->toMap()) {
        // Keys and values that are not strings are stored as their text instead of being refused.
        // If two keys end up as the same text, the later one replaces the earlier.
        documents.insert(key.isString() ? key.toString() : valueToText(key),
                         value.isString() ? value.toString() : valueToText(value));
    }
    return std::make_shared<InMemoryDocCorpus>(std::move(documents));
}

QStringList InMemoryDocCorpus::documents() const
{
    // QHash gives its keys in no particular order, so they are sorted to keep the promise of the
    // interface.
    QStringList paths = m_documents.keys();
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<QString> InMemoryDocCorpus::read(const QString& path) const
{
    const auto found = m_documents.constFind(path);
    if (found == m_documents.constEnd())
        return std::nullopt;
    return *found;
}

MergedDocCorpus::MergedDocCorpus(std::vector<std::pair<DocCorpusRef, QString>> mounts)
    : m_mounts(std::move(mounts))
{}

QStringList MergedDocCorpus::documents() const
{
    QStringList paths;
    for (const auto& [corpus, mount] : m_mounts) {
        // An empty mount adds no slash. Mount "library" turns guide/a.md into library/guide/a.md,
        // while the empty mount leaves it as it is.
        const QString prefix = mount.isEmpty() ? QString() : mount + u'/';
        for (const QString& path : corpus->documents())
            paths.append(prefix + path);
    }
    // Sorted parts put one after another are not sorted as a whole. A path that two mounts share
    // is listed once.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

std::optional<QString> MergedDocCorpus::read(const QString& path) const
{
    for (const auto& [corpus, mount] : m_mounts) {
        const QString prefix = mount.isEmpty() ? QString() : mount + u'/';
        if (!path.startsWith(prefix))
            continue;
        // A miss does not end the search. With an empty mount ahead of "library", the path
        // library/a.md is first asked for whole in the top corpus and then as a.md in the library.
        if (std::optional<QString> text = corpus->read(path.mid(prefix.size())))
            return text;
    }
    return std::nullopt;
}

} // namespace quorl
