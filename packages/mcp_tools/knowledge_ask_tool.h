#pragma once

// "quorl_knowledge_ask": an agent asks the documentation engine a question and gets its answer
// quoted from the documentation, each statement with the document and section behind it, or a
// plain word that the documentation does not cover it (and what was searched). The schema tool
// asks the same engine about a name it does not know and shows the answer rendered alike.
//
// Engine thread. A call keeps the handler alive while it waits.

#include "base/value.h"
#include "mcp_tools/knowledge_types.h"
#include "mcp_tools/schema_tool.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

// Asks the documentation engine; none when no engine can be asked.
using KnowledgeQuestion =
    std::function<Task<std::optional<KnowledgeOutcome>>(QString question, KnowledgeMode mode)>;

class KnowledgeAskTool {
public:
    explicit KnowledgeAskTool(KnowledgeQuestion ask = {});

    // {"question": text, "mode": "search" | "solve"} to a Markdown result.
    [[nodiscard]] static Task<Value> call(KnowledgeAskTool tool, Value args);

    // The outcome as Markdown: the quoted claims, the marked inference and the sections read in
    // full; or why nothing was found and what was searched.
    [[nodiscard]] static QString render(const KnowledgeOutcome& outcome);

private:
    KnowledgeQuestion m_ask;
};

// The schema tool's question asked in search mode, its outcome rendered; none without an engine.
[[nodiscard]] DocumentationQuestion documentationQuestionOver(KnowledgeQuestion ask);

} // namespace quorl
