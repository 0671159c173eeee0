#pragma once

// The one failure of every structural edit: an English message for the user, carried as an Error
// of kind "StructuralEditError" so that it travels in a Result like any other expected failure.

#include "base/error.h"

#include <QLatin1StringView>
#include <QString>

namespace quorl {

inline constexpr QLatin1StringView kStructuralEditErrorKind{"StructuralEditError"};

// An Error of kind kStructuralEditErrorKind with the message.
[[nodiscard]] Error structuralEditError(QString message);

// The text form of an error as edit log lines show it: "StructuralEditError: " and the message for
// a structural edit error, the kind, ": " and the message for any other.
[[nodiscard]] QString errorTextForm(const Error& error);

} // namespace quorl
