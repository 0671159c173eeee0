/*
 * Builds structural edit errors and renders errors as text, leaving out the prefix when the kind
 * is empty.
 */
#include "editing/structural_edit_error.h"

namespace quorl {

Error structuralEditError(QString message)
{
    return Error(QString(kStructuralEditErrorKind), std::move(message));
}

QString errorTextForm(const Error& error)
{
    if (error.kind.isEmpty())
        return error.message;
    return error.kind + QStringLiteral(": ") + error.message;
}

} // namespace quorl
