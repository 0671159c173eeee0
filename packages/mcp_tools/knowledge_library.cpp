#include "mcp_tools/knowledge_library.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorl {

KnowledgeLibrarySource knowledgeLibrarySource(const QProcessEnvironment& environment,
                                              const std::function<void(const QString&)>& log)
{
    const QString folder = environment.value(u"QUORL_EDITOR_KNOWLEDGE_DIR"_qs);
    if (folder.isEmpty())
        return {};
    // A relative folder would depend on where the editor happens to be started.
    const QFileInfo info(folder);
    if (!QDir::isAbsolutePath(folder) || !info.isDir()) {
        if (log) {
            log(u"[knowledge] QUORL_EDITOR_KNOWLEDGE_DIR="_qs + folder +
                u" не является существующей абсолютной папкой — используется встроенная "
                u"библиотека"_qs);
        }
        return {};
    }
    return {QDir::cleanPath(info.absoluteFilePath())};
}

DocCorpusRef bundledLibrary(const QString& text)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    Result<std::shared_ptr<InMemoryDocCorpus>> corpus = InMemoryDocCorpus::fromPacked(text);
    return corpus ? DocCorpusRef(*corpus) : nullptr;
}

std::optional<std::int64_t> shouldTakeFromStore(std::optional<std::int64_t> builtIn,
                                                const std::vector<std::int64_t>& store)
{
    if (store.empty())
        return std::nullopt;
    const std::int64_t highest = *std::max_element(store.begin(), store.end());
    if (builtIn && *builtIn >= highest)
        return std::nullopt;
    return highest;
}

} // namespace quorl
