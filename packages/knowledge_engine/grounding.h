#pragma once

// The grounding check of an answer: a claim stands only when it cites a document and one section
// of it that exist, that section was served during the question, and its quote appears in the
// section word for word (white space aside). A refusal says where the quote stops matching and
// which lines of the section come closest, so the model can copy them. Any thread.

#include "knowledge_engine/markdown_outline.h"
#include "knowledge_engine/served_ledger.h"
#include "mcp_tools/doc_corpus.h"
#include "mcp_tools/knowledge_types.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace quorl {

// Every run of white space as one blank, trimmed.
[[nodiscard]] QString flattenWhitespace(const QString& text);

// The cited documents of one answer call, each read and cut into sections once however many
// claims cite it; the flattened body of a section is made when a claim first needs it.
class CitedDocuments {
public:
    explicit CitedDocuments(const DocCorpus& corpus);

    // None when the corpus has no such document.
    [[nodiscard]] const std::vector<DocSection>* sectionsOf(const QString& document);
    [[nodiscard]] const QString& flatBody(const DocSection& section);

private:
    const DocCorpus& m_corpus;
    std::map<QString, std::optional<std::vector<DocSection>>> m_documents;
    std::map<const DocSection*, QString> m_flatBodies;
};

// The refusal of one claim, or none when it stands.
[[nodiscard]] std::optional<QString> checkClaim(const Claim& claim, CitedDocuments& documents,
                                                const ServedLedger& ledger);
[[nodiscard]] std::optional<QString> checkClaim(const Claim& claim, const DocCorpus& corpus,
                                                const ServedLedger& ledger);

// Where a flattened quote stops matching a flattened body; empty below 24 matching characters.
[[nodiscard]] QString divergenceNote(const QString& body, const QString& quote);

// Up to three lines of the section sharing the most words with the quote, each after two blanks.
[[nodiscard]] QString closeLines(const QString& body, const QString& quote);

// The refusal of an answer whose shape the mode does not allow, or none.
[[nodiscard]] std::optional<QString> checkAnswerShape(const KnowledgeAnswer& answer,
                                                      KnowledgeMode mode);

// The answer with every citation that names exactly one section renamed to that section's title.
[[nodiscard]] KnowledgeAnswer canonicaliseCitations(KnowledgeAnswer answer,
                                                    CitedDocuments& documents);
[[nodiscard]] KnowledgeAnswer canonicaliseCitations(KnowledgeAnswer answer,
                                                    const DocCorpus& corpus);

} // namespace quorl
