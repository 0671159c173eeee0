#pragma once

// The tail of "unknown element" and "unknown parameter" messages: what the Fix action will do.

#include <QString>

#include <optional>

namespace quorl {

enum class CommentScope { line, subtree };
enum class FixSubject { element, parameter };

// "the line" / "its subtree"
[[nodiscard]] QString commentScopeLabel(CommentScope scope);
// "строку" / "поддерево"
[[nodiscard]] QString commentScopeLabelRu(CommentScope scope);
// "element" / "parameter"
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

    // "did you mean 'x'? Fix renames it." or "no close match; Fix comments out <scope>."
    [[nodiscard]] QString willDo() const;
    [[nodiscard]] QString willDoRu() const;
};

} // namespace quorl
