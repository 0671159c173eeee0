#pragma once

// "quorl_schema": the schema of the markup language's vocabulary for agents. One name gives an
// element (parameters, variants, documentation, examples), an expression function, a namespace
// or its method, or a value type; several names give a batch that turns to one-line entries
// past a size budget; a query searches elements, functions, namespaces, operators and value
// types; no arguments list everything. A name that is not in the vocabulary gets what the
// language uses instead (a table of words from other UI frameworks), the closest known names,
// related elements and, when a documentation engine is there, its answer.
//
// Replies are Markdown and never error results; an argument of another JSON type than its schema
// names throws ToolError (tool_args.h). The documentation is waited for at most
// kDocumentationWait per question; a question not answered by then is left out.
//
// Engine thread. A call keeps the tool's vocabulary and handler alive while it waits.

#include "base/value.h"
#include "mcp_tools/tool_set.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class BuilderRegistry;

// Asks the project documentation a question in search mode; the answer as Markdown, or none.
using DocumentationQuestion = std::function<Task<std::optional<QString>>(QString question)>;

class SchemaTool {
public:
    static constexpr Duration kDocumentationWait = Duration::fromSeconds(20);
    // Full entries of a batch stop once their texts reach this many UTF-16 code units.
    static constexpr qsizetype kBatchBudget = 16000;

    // A null vocabulary reads as an empty one.
    SchemaTool(std::shared_ptr<const BuilderRegistry> vocabulary, DocumentationQuestion ask = {});

    [[nodiscard]] static Task<Value> call(SchemaTool tool, Value args);

    // The explanation of a word of another UI framework ("listview.builder"), or none.
    [[nodiscard]] static std::optional<QString> synonym(const QString& word);

private:
    std::shared_ptr<const BuilderRegistry> m_vocabulary;
    DocumentationQuestion m_ask;
};

} // namespace quorl
