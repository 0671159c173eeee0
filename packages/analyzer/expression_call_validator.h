#pragma once

// ExpressionCallValidator: checks every call of a document's expressions (expression_calls.h)
// against the engine's function table and the nine expression namespaces: unknown functions
// (unknown_function), unknown namespace methods (unknown_namespace_method), wrong argument
// counts (wrong_arity) and literal arguments of the wrong shape (arg_type_mismatch). Calls of
// names the file declares (`play:@go` … `{go()}`) are not checked.
//
// Constant and stateless; used on the analysing engine's thread (it reads that engine's function
// table).

#include "analyzer/validator_chain.h"

#include <QStringList>

#include <optional>

namespace quorl {

class ExpressionCallValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text that reads the function table (a snapshot of it off the engine).
    [[nodiscard]] bool runsOffEngine() const override { return true; }

    // The positional argument texts of the call whose "(" is at `openParen`, trimmed, named
    // arguments left out; none when the call is not closed.
    [[nodiscard]] static std::optional<QStringList> positionalArgs(const QString& source,
                                                                   int openParen);
};

} // namespace quorl
