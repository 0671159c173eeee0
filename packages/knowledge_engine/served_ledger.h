#pragma once

// What was served to the answering model during one question: whole documents, sections (read
// or holding a grep hit) and the texts themselves as sources. The grounding check accepts a
// citation only of something served here. Grows only; one per question; engine thread.

#include "mcp_tools/knowledge_types.h"

#include <QSet>
#include <QString>

#include <vector>

namespace quorl {

class ServedLedger {
public:
    void recordDocument(const QString& path, const QString& text);
    void recordSection(const QString& path, const QString& title, const QString& text);
    // The document was served whole, or a section of this title was.
    [[nodiscard]] bool wasServed(const QString& path, const QString& title) const;
    // In first-served order; one per document or section, with the longest text served.
    [[nodiscard]] std::vector<KnowledgeSource> sources() const { return m_sources; }

private:
    void remember(KnowledgeSource source);

    QSet<QString> m_documents;
    QSet<QString> m_sections;
    std::vector<KnowledgeSource> m_sources;
};

} // namespace quorl
