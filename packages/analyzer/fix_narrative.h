#pragma once

// The sentences that tell what a rename or comment-out fix will do (the tail of "unknown element"
// and "unknown parameter" messages) and what it did (the autofix engine's records).

#include <QString>

#include <optional>

namespace quorl {

enum class CommentScope { line, subtree };
enum class FixSubject { element, parameter, function, macroArgument, nestedParameter };

// "the line" / "its subtree"
[[nodiscard]] QString commentScopeLabel(CommentScope scope);
// "строку" / "поддерево"
[[nodiscard]] QString commentScopeLabelRu(CommentScope scope);
// "element", "parameter", "function", "macro argument", "nested parameter"
[[nodiscard]] QString fixSubjectLabel(FixSubject subject);
// "элемент" / "параметр"
[[nodiscard]] QString fixSubjectLabelRu(FixSubject subject);
// "элемента" / "параметра"
[[nodiscard]] QString fixSubjectLabelRuGenitive(FixSubject subject);

struct FixNarrative {
    FixSubject subject = FixSubject::element;
    QString name;
    std::optional<QString> suggestion;
    std::optional<CommentScope> scope;
    // The element a parameter sits on.
    std::optional<QString> owner;

    // "did you mean 'x'? Fix renames it." or "no close match; Fix comments out <scope>."
    [[nodiscard]] QString willDo() const;
    [[nodiscard]] QString willDoRu() const;
    // "Renamed unknown parameter 'x' to 'y' on 'Text'." or
    // "No close match for element 'X' — commented out its subtree."
    [[nodiscard]] QString didDo() const;
};

} // namespace quorl
