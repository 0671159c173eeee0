#pragma once

// Which documentation library the editor serves and whether the artifact store has a newer one:
// the folder QUORL_EDITOR_KNOWLEDGE_DIR names (an existing absolute folder only), else the
// library packed into the application's assets.
//
// Free functions; thread-safe.

#include "mcp_tools/doc_corpus.h"

#include <QProcessEnvironment>

#include <cstdint>
#include <functional>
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

} // namespace quorl
