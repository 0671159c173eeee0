#pragma once

// The three read-only operations an answering model uses over a documentation corpus: the
// outline of every document, reading a document or one of its sections (also by a link as the
// documentation writes it), and a literal search. Reading and searching record what they served
// in the question's ledger. Documents are parsed afresh at every call. One per question, with its
// ledger; engine thread.

#include "knowledge_engine/served_ledger.h"
#include "mcp_tools/doc_corpus.h"
#include "mcp_tools/knowledge_types.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quorl {

struct GrepHit {
    QString document;
    // 1-based.
    int line = 0;
    // None for a line outside every section.
    std::optional<QString> section;
    QString text;
    friend bool operator==(const GrepHit&, const GrepHit&) = default;
};

struct ReadOk {
    QString path;
    // None for a whole document.
    std::optional<QString> section;
    QString text;
};
struct ReadFailed {
    QString message;
};
using ReadResult = std::variant<ReadOk, ReadFailed>;

// A link target resolved against the document it was written in: segments after the folder of
// `from` (none for an absolute target or without `from`), "." and empty segments skipped, ".."
// stepping back; none for an empty result or a ".." past the top.
[[nodiscard]] std::optional<QString> resolveDocLink(const QString& path,
                                                    const std::optional<QString>& from);

class KnowledgeOps {
public:
    // A grep returns at most this many hits, whatever limit it is given.
    static constexpr int kMaxGrepHits = 1000;

    KnowledgeOps(DocCorpusRef corpus, std::shared_ptr<ServedLedger> ledger);

    // One per readable document, in the corpus's order; records nothing.
    [[nodiscard]] std::vector<DocumentOutline> outline() const;
    [[nodiscard]] ReadResult read(const QString& path, const std::optional<QString>& from = {},
                                  const std::optional<QString>& section = {}) const;
    // Case-insensitive; the section of every hit counts as served. At least one hit whenever a
    // line matches, whatever the limit.
    [[nodiscard]] std::vector<GrepHit> grep(const QString& query, int limit) const;

    [[nodiscard]] const DocCorpusRef& corpus() const { return m_corpus; }
    [[nodiscard]] const std::shared_ptr<ServedLedger>& ledger() const { return m_ledger; }

private:
    DocCorpusRef m_corpus;
    std::shared_ptr<ServedLedger> m_ledger;
};

} // namespace quorl
