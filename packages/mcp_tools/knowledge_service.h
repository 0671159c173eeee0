#pragma once

// Documentation questions answered from the documentation corpus: the open project's own
// documentation folders (project.json's "docs", else "docs") merged with the editor's library
// under "library/". The answering is done by a knowledge driver of the active agent back-end;
// KnowledgeDrivers builds one per back-end, shares a build under way and keeps only drivers that
// were built (a failed or empty build is tried again at the next question).
//
// Engine thread.

#include "async/shared_outcome.h"
#include "mcp_tools/doc_corpus.h"
#include "mcp_tools/knowledge_tools.h"
#include "mcp_tools/knowledge_types.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class KnowledgeDriver {
public:
    virtual ~KnowledgeDriver();
    [[nodiscard]] virtual Task<KnowledgeOutcome> ask(QString question, DocCorpusRef corpus,
                                                     KnowledgeMode mode) = 0;
};

using KnowledgeDriverRef = std::shared_ptr<KnowledgeDriver>;

class KnowledgeDrivers {
public:
    // Null: that back-end has no driver now.
    using Build = std::function<Task<KnowledgeDriverRef>(QString backendId)>;
    using Dispose = std::function<Task<>(QString backendId, KnowledgeDriverRef driver)>;

    KnowledgeDrivers(Build build, Dispose dispose);

    [[nodiscard]] static Task<KnowledgeDriverRef> forBackend(std::shared_ptr<KnowledgeDrivers> self,
                                                             QString backendId);
    // Disposes every built driver, in the order they were built; builds under way go on.
    [[nodiscard]] static Task<> reset(std::shared_ptr<KnowledgeDrivers> self);

private:
    Build m_build;
    Dispose m_dispose;
    std::vector<std::pair<QString, KnowledgeDriverRef>> m_built;
    QHash<QString, SharedOutcome<KnowledgeDriverRef>> m_building;
};

class KnowledgeService {
public:
    struct Sources {
        // The open project's folder; none or empty without one.
        std::function<std::optional<QString>()> projectRoot;
        // The documentation folders project.json lists; none or empty means "docs".
        std::function<std::optional<QStringList>()> projectDocs;
        std::function<QString()> backendId;
        std::function<Task<KnowledgeDriverRef>(QString backendId)> driverFor;
        std::function<DocCorpusRef()> library;
    };

    explicit KnowledgeService(Sources sources);

    // The corpus to search now, or none.
    [[nodiscard]] DocCorpusRef corpus() const;
    // Never fails for a missing corpus or driver; a driver's own failure reaches the caller.
    [[nodiscard]] static Task<KnowledgeOutcome> ask(std::shared_ptr<KnowledgeService> self,
                                                    QString question, KnowledgeMode mode);

private:
    Sources m_sources;
};

} // namespace quorl
