#pragma once

// The tools a model answers one documentation question with: outline, read and grep over the
// question's operations, and the two finishing tools, answer and not_found. An answer is checked,
// not trusted: claims that pass the grounding check are kept across calls, claims that fail come
// back with what to fix. Never throws for bad arguments: a refusal is a result with the error
// flag. One per question, with its operations and ledger; engine thread.

#include "knowledge_engine/knowledge_ops.h"
#include "mcp_tools/knowledge_tools.h"
#include "mcp_tools/knowledge_types.h"

#include "base/value.h"

#include <optional>
#include <vector>

namespace quorl {

struct KnowledgeToolResult {
    QString text;
    bool isError = false;
};

class KnowledgeToolset {
public:
    KnowledgeToolset(KnowledgeOps ops, KnowledgeMode mode);

    // "answer", "grep", "not_found", "outline", "read": name, description, input schema.
    [[nodiscard]] static const ValueList& definitions();

    // `arguments` is the decoded argument object (anything else reads as no arguments).
    [[nodiscard]] KnowledgeToolResult invoke(const QString& name, const Value& arguments);

    [[nodiscard]] const std::optional<KnowledgeAnswer>& answer() const { return m_answer; }
    [[nodiscard]] const std::optional<KnowledgeNotFound>& notFound() const { return m_notFound; }
    [[nodiscard]] const std::vector<Claim>& keptClaims() const { return m_kept; }
    [[nodiscard]] bool isFinished() const { return m_answer || m_notFound; }
    // The kept claims as a partial answer while the question is open; none without kept claims.
    [[nodiscard]] std::optional<KnowledgeAnswer> partial() const;

    [[nodiscard]] const KnowledgeOps& ops() const { return m_ops; }
    [[nodiscard]] KnowledgeMode mode() const { return m_mode; }

private:
    [[nodiscard]] KnowledgeToolResult readCall(const Value& arguments);
    [[nodiscard]] KnowledgeToolResult grepCall(const Value& arguments);
    [[nodiscard]] KnowledgeToolResult notFoundCall(const Value& arguments);
    [[nodiscard]] KnowledgeToolResult answerCall(const Value& arguments);
    [[nodiscard]] KnowledgeToolResult accept(KnowledgeAnswer answer);

    KnowledgeOps m_ops;
    KnowledgeMode m_mode;
    std::optional<KnowledgeAnswer> m_answer;
    std::optional<KnowledgeNotFound> m_notFound;
    std::vector<Claim> m_kept;
};

// The outline as the model reads it: each document's path, then its headings with their links.
[[nodiscard]] QString renderOutline(const std::vector<DocumentOutline>& outline);

// The question tools of the tool server, each a knowledge toolset over the question's corpus
// with a ledger of its own.
[[nodiscard]] KnowledgeToolsetFactory knowledgeToolsetFactory();

} // namespace quorl
