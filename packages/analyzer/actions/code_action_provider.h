#pragma once

// CodeActionProvider: the quick-fix suggestions of one diagnostic, "Did you mean 'x'?", for unknown
// elements, unknown parameters and values outside an allowed list. The suggestions are hints only:
// every action's edit list is empty and nothing applies them.
//
// Holds the vocabulary it reads its candidates from and nothing else; constant after construction,
// so any thread may call it.

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class BuilderRegistry;
class Value;
struct Diagnostic;

struct CodeAction {
    QString title;
    // Written out by their own JSON forms; this provider never makes any.
    std::vector<Value> edits;

    // {"title", "edits"}
    [[nodiscard]] Value toJson() const;
};

class CodeActionProvider {
public:
    explicit CodeActionProvider(std::shared_ptr<const BuilderRegistry> registry);

    // Empty for codes without suggestions and for messages that lack the quoted names.
    [[nodiscard]] std::vector<CodeAction> getActions(const Diagnostic& diagnostic) const;

private:
    std::shared_ptr<const BuilderRegistry> m_registry;
};

// The k-th single-quoted text of a message (from 0; possibly empty), or none.
[[nodiscard]] std::optional<QString> quotedText(const QString& message, int k);

} // namespace quorl
