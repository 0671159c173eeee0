#pragma once

// The values of a documentation question: what the outline lists, what was served to the
// answering model, the claims of an answer with their citations, and the outcome a knowledge
// driver returns. Plain values; any thread.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

enum class KnowledgeMode { search, solve };

struct DocLink {
    QString target;
    friend bool operator==(const DocLink&, const DocLink&) = default;
};

// One section as the outline lists it.
struct SectionRef {
    QString title;
    int level = 1;
    std::vector<DocLink> links;
    friend bool operator==(const SectionRef&, const SectionRef&) = default;
};

struct DocumentOutline {
    QString path;
    std::vector<SectionRef> sections;
    friend bool operator==(const DocumentOutline&, const DocumentOutline&) = default;
};

// A whole document (no section) or one section, with the text that was served.
struct KnowledgeSource {
    QString path;
    std::optional<QString> section;
    QString text;
    friend bool operator==(const KnowledgeSource&, const KnowledgeSource&) = default;
};

struct Citation {
    QString document;
    QString section;
    friend bool operator==(const Citation&, const Citation&) = default;
};

struct Claim {
    QString text;
    Citation citation;
    QString quote;
    friend bool operator==(const Claim&, const Claim&) = default;
};

enum class StopReason { answered, iterationCeiling, tokenCeiling, turnEnded };

struct KnowledgeAnswer {
    std::vector<Claim> claims;
    QString inference;
    // Assembled from kept claims because the search stopped before an answer was accepted.
    bool partial = false;
    StopReason stopReason = StopReason::answered;
    friend bool operator==(const KnowledgeAnswer&, const KnowledgeAnswer&) = default;
};

struct KnowledgeNotFound {
    QString reason;
    // What was searched.
    std::vector<DocumentOutline> outline;
};

struct KnowledgeOutcome {
    std::optional<KnowledgeAnswer> answer;
    std::optional<KnowledgeNotFound> notFound;
    // The search stopped before the model finished.
    bool incomplete = false;
    std::vector<KnowledgeSource> sources;

    // No answer, the reason as the not-found, the search marked unfinished.
    [[nodiscard]] static KnowledgeOutcome unavailable(const QString& reason);

    // The sources some claim of the answer cites: same document, and the source is the whole
    // document or the claim's section.
    [[nodiscard]] std::vector<KnowledgeSource> citedSources() const;
};

} // namespace quorl
