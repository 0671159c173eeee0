#pragma once

// Which documentation library the editor serves and whether the artifact store has a newer one:
// the folder QUORL_EDITOR_KNOWLEDGE_DIR names (an existing absolute folder only), else the
// library packed into the application's assets.
//
// Free functions; thread-safe.

#include "async/task.h"
#include "mcp_tools/doc_corpus.h"

#include <QProcessEnvironment>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

struct KnowledgeLibrarySource {
    // The library folder; none for the bundled library.
    std::optional<QString> directory;

    [[nodiscard]] bool isBundled() const { return !directory.has_value(); }
};

// A value of QUORL_EDITOR_KNOWLEDGE_DIR that is no existing absolute folder is told to `log` and
// the bundled library serves.
[[nodiscard]] KnowledgeLibrarySource
knowledgeLibrarySource(const QProcessEnvironment& environment,
                       const std::function<void(const QString&)>& log = {});

// The packed library; none for a blank or undecodable text.
[[nodiscard]] DocCorpusRef bundledLibrary(const QString& text);

// The store version to take: the highest, unless the built-in one is at least as high.
[[nodiscard]] std::optional<std::int64_t>
shouldTakeFromStore(std::optional<std::int64_t> builtIn, const std::vector<std::int64_t>& store);

// The artifact store's side of the library: the versions it offers of the editor's library
// ("knowledge"/"editor") and the text of one of them. `verifiedText` answers only once the store
// has checked the artifact's signature and hash; an artifact that fails the check fails the call.
class KnowledgeLibraryStore {
public:
    virtual ~KnowledgeLibraryStore();
    [[nodiscard]] virtual Task<Result<std::vector<QString>>> editorVersions() = 0;
    [[nodiscard]] virtual Task<Result<QString>> verifiedText(QString version) = 0;
};

// The editor's documentation library: the folder the environment names, else the packed library
// from the application's assets ("assets/knowledge/knowledge.json" and "assets/knowledge/version"),
// replaced by a newer verified copy from the store when there is one. Failures are logged and
// keep the library in force.
class KnowledgeLibrary {
public:
    using AssetReader = std::function<Task<Result<QString>>(QString key)>;
    using Log = std::function<void(const QString&)>;

    KnowledgeLibrary(KnowledgeLibrarySource source, Log log);

    // The library corpus to search now, or none.
    [[nodiscard]] DocCorpusRef corpus() const;
    [[nodiscard]] std::optional<std::int64_t> version() const { return m_version; }

    // Loads the packed library, then asks the store (when given) for a newer one.
    [[nodiscard]] static Task<> warmBundled(std::shared_ptr<KnowledgeLibrary> self,
                                            AssetReader assets,
                                            std::shared_ptr<KnowledgeLibraryStore> store);
    [[nodiscard]] static Task<> updateFromStore(std::shared_ptr<KnowledgeLibrary> self,
                                                std::optional<std::int64_t> builtIn,
                                                std::shared_ptr<KnowledgeLibraryStore> store);

private:
    void log(const QString& line) const;

    KnowledgeLibrarySource m_source;
    Log m_log;
    DocCorpusRef m_library;
    std::optional<std::int64_t> m_version;
};

} // namespace quorl
