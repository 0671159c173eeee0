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

FileDocCorpus::FileDocCorpus(QString root, QStringList folders)
    : m_root(std::move(root))
    , m_folders(std::move(folders))
{}

QStringList FileDocCorpus::documents() const
{
    const Result<ResolvedFolder> root = resolveFolder(m_root);
    if (!root)
        return {};
    QStringList paths;
    for (const QString& folder : m_folders) {
        const Result<QString> resolved = resolveInside(*root, folder);
        if (!resolved || !QFileInfo(*resolved).isDir())
            continue;
        for (const QString& file : walkFiles(*resolved)) {
            if (!file.endsWith(u".md"))
                continue;
            // A file that is a link out of the project is no document of it.
            const Result<QString> inside = resolveInside(*root, file);
            if (!inside)
                continue;
            const QString path = QDir(root->resolved).relativeFilePath(file);
            if (!paths.contains(path))
                paths.append(path);
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<QString> FileDocCorpus::fileOf(const QString& path) const
{
    if (!path.endsWith(u".md"))
        return std::nullopt;
    const Result<ResolvedFolder> root = resolveFolder(m_root);
    if (!root)
        return std::nullopt;
    const Result<QString> file = resolveInside(*root, path);
    if (!file)
        return std::nullopt;
    for (const QString& folder : m_folders) {
        const Result<QString> resolved = resolveInside(*root, folder);
        if (resolved && isAtOrBelow(*file, *resolved) && *file != *resolved)
            return *file;
    }
    return std::nullopt;
}

std::optional<QString> FileDocCorpus::read(const QString& path) const
{
    const std::optional<QString> file = fileOf(path);
    if (!file || !QFileInfo(*file).isFile())
        return std::nullopt;
    Result<QString> text = readTextFile(*file, kMaxDocumentBytes);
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
        documents.insert(key.isString() ? key.toString() : valueToText(key),
                         value.isString() ? value.toString() : valueToText(value));
    }
    return std::make_shared<InMemoryDocCorpus>(std::move(documents));
}

QStringList InMemoryDocCorpus::documents() const
{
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
        const QString prefix = mount.isEmpty() ? QString() : mount + u'/';
        for (const QString& path : corpus->documents())
            paths.append(prefix + path);
    }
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
        if (std::optional<QString> text = corpus->read(path.mid(prefix.size())))
            return text;
    }
    return std::nullopt;
}

} // namespace quorl
