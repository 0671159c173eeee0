#pragma once

// ExpressionVariableValidator: reports the names that a document's expressions read although
// nothing in the file declares them (unknown_variable): such a read renders the name itself as
// text. Before that it runs two checks of variable use that hold for every document: a subscript
// after a `$` reference (dollar_subscript) and a read of a declared variable on a branch its
// declaration does not cover (variable_out_of_scope, variable_scopes.h).
//
// Works on the raw text (expression_scan.h), so it also sees expressions of elements that failed
// to parse. Constant and stateless; used on the analysing engine's thread (it reads that
// engine's function table).

#include "analyzer/validator_chain.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace quorl {

class ExpressionVariableValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text that reads the function table (a snapshot of it off the engine).
    [[nodiscard]] bool runsOffEngine() const override { return true; }

    // The names the source reads and does not declare, in first-read order, without repeats:
    // what a component extracted from this source must receive.
    [[nodiscard]] static QStringList readsFrom(const QString& source);

    // Callback parameters, "@" names and the parameters of macro headers.
    [[nodiscard]] static QSet<QString> declaredNames(const QString& source);
    // A file made only of top-level "@" declarations.
    [[nodiscard]] static bool isMacroLibrary(const QString& source);
    // Whether an owner of the line at `offset` starts with "*Repeat" or a ".builder" word.
    [[nodiscard]] static bool insideOwnLoop(const QString& source, int offset);
};

} // namespace quorl
