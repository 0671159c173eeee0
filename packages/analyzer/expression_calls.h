#pragma once

// The call scanner: every `name(` and `receiver.name(` of a markup source, outside plain strings
// and comments, and inside the "${…}" placeholders of template strings (a quoted string directly
// after "$"). Shared by the call validator and the runtime-requirement stamping. Pure functions.

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

struct ExpressionCall {
    QString name;
    // A "." stands directly before the name.
    bool isMember = false;
    // For a member call, the plain name before the dot ("records" in `records.add(`); absent for
    // plain calls and chained receivers (`a.b.c(`).
    std::optional<QString> receiver;
    // The name's offsets in the whole document.
    int start = 0;
    int end = 0;
    // The "(" after the name (blanks may stand between).
    int openParen = 0;

    // "records.add()" or "sum()".
    [[nodiscard]] QString toString() const;

    friend bool operator==(const ExpressionCall&, const ExpressionCall&) = default;
};

// The calls in `source`, in source order; `offset` is added to every offset reported.
[[nodiscard]] std::vector<ExpressionCall> expressionCallsIn(const QString& source, int offset = 0);

} // namespace quorl
