/*
 * Chooses the documentation library to search and keeps it current. In corpus, a valid folder from
 * the environment outranks m_library, which warmBundled fills from the assets before it hands over
 * to updateFromStore. Both coroutines take a shared self, so the object stays alive across their
 * waits. They share m_library and m_version, and a failed store step leaves both as they were.
 */
#include "mcp_tools/knowledge_library.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorl {

KnowledgeLibrarySource knowledgeLibrarySource(const QProcessEnvironment& environment,
                                              const std::function<void(const QString&)>& log)
{
    const QString folder = environment.value(u"QUORL_EDITOR_KNOWLEDGE_DIR"_qs);
    // Unset and empty read alike and fall back silently; a value that is set but unusable is
    // logged.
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
    // The cleaning works on the text alone: /srv/kb/../docs/ becomes /srv/docs.
    return {QDir::cleanPath(info.absoluteFilePath())};
}

// The decoding error is dropped here; callers see a null library and log that themselves.
DocCorpusRef bundledLibrary(const QString& text)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    Result<std::shared_ptr<InMemoryDocCorpus>> corpus = InMemoryDocCorpus::fromPacked(text);
    return corpus ? DocCorpusRef(*corpus) : nullptr;
}

// Built-in 7 with store versions 5, 9 and 8 gives 9; built-in 9 with the same store gives none, as
// equal is not newer. With no built-in version the highest store version is taken.
std::optional<std::int64_t> shouldTakeFromStore(std::optional<std::int64_t> builtIn,
                                                const std::vector<std::int64_t>& store)
{
    // Must come first: max_element on an empty range returns the end iterator, which may not be
    // dereferenced.
    if (store.empty())
        return std::nullopt;
    const std::int64_t highest = *std::max_element(store.begin(), store.end());
    if (builtIn && *builtIn >= highest)
        return std::nullopt;
    return highest;
}

KnowledgeLibraryStore::~KnowledgeLibraryStore() = default;

KnowledgeLibrary::KnowledgeLibrary(KnowledgeLibrarySource source, Log log)
    : m_source(std::move(source))
    , m_log(std::move(log))
{}

void KnowledgeLibrary::log(const QString& line) const
{
    if (m_log)
        m_log(line);
}

DocCorpusRef KnowledgeLibrary::corpus() const
{
    // A new corpus over the whole folder is made on each call. The bundled library is shared
    // instead, so a search still holding it keeps the old one when a store copy replaces it.
    if (m_source.directory)
        return std::make_shared<FileDocCorpus>(*m_source.directory, QStringList{u"."_qs});
    return m_library;
}

Task<> KnowledgeLibrary::warmBundled(std::shared_ptr<KnowledgeLibrary> self, AssetReader assets,
                                     std::shared_ptr<KnowledgeLibraryStore> store)
{
    std::optional<std::int64_t> builtIn;
    if (assets) {
        auto readingLibrary = assets(u"assets/knowledge/knowledge.json"_qs);
        const Result<QString> packed = co_await std::move(readingLibrary);
        if (!packed) {
            self->log(u"[knowledge] вшитый пакет не прочитан ("_qs + packed.error().message +
                      u") — библиотека недоступна"_qs);
        } else {
            self->m_library = bundledLibrary(*packed);
            if (!self->m_library)
                self->log(u"[knowledge] вшитый пакет не разобрался — библиотека недоступна"_qs);
            auto readingVersion = assets(u"assets/knowledge/version"_qs);
            const Result<QString> version = co_await std::move(readingVersion);
            if (!version) {
                self->log(u"[knowledge] вшитый пакет не прочитан ("_qs + version.error().message +
                          u") — библиотека недоступна"_qs);
            } else {
                // A trailing line break in the version asset is trimmed. Text that is no number
                // leaves builtIn none, and then the highest store version counts as newer.
                bool ok = false;
                const qint64 number = version->trimmed().toLongLong(&ok);
                if (ok)
                    builtIn = number;
            }
        }
    }
    self->m_version = builtIn;
    auto updating = updateFromStore(self, builtIn, std::move(store));
    co_await std::move(updating);
}

Task<> KnowledgeLibrary::updateFromStore(std::shared_ptr<KnowledgeLibrary> self,
                                         std::optional<std::int64_t> builtIn,
                                         std::shared_ptr<KnowledgeLibraryStore> store)
{
    if (!store)
        co_return;
    // self is captured by reference; as a coroutine parameter it stays in the frame as long as
    // this lambda does.
    const auto failed = [&self](const QString& reason) {
        self->log(u"[knowledge] обновление библиотеки не удалось ("_qs + reason +
                  u") — остаёмся на вшитом"_qs);
    };
    auto listing = store->editorVersions();
    const Result<std::vector<QString>> listed = co_await std::move(listing);
    if (!listed) {
        failed(listed.error().message);
        co_return;
    }
    // Names that are no whole number, such as latest, are skipped and do not fail the update.
    std::vector<std::int64_t> versions;
    for (const QString& text : *listed) {
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        if (ok)
            versions.push_back(number);
    }
    const std::optional<std::int64_t> wanted = shouldTakeFromStore(builtIn, versions);
    if (!wanted)
        co_return;
    const QString version = QString::number(*wanted);
    auto fetching = store->verifiedText(version);
    const Result<QString> text = co_await std::move(fetching);
    if (!text) {
        failed(text.error().message);
        co_return;
    }
    // Decoded into a local first, so a text that does not parse cannot displace the library in
    // use.
    DocCorpusRef library = bundledLibrary(*text);
    if (!library) {
        self->log(u"[knowledge] пакет "_qs + version +
                  u" из стора не разобрался — остаёмся на вшитом"_qs);
        co_return;
    }
    // No wait lies between these two assignments, so other work on this thread cannot meet the new
    // library with the old version.
    self->m_library = std::move(library);
    self->m_version = *wanted;
    self->log(u"[knowledge] библиотека обновлена из стора до "_qs + version);
}

} // namespace quorl
