#pragma once

// The documentation text of each function of the function library: its call form in backticks,
// a dash and what it gives, sometimes a second line with an example. Functions that share an
// implementation share a text ("where" reads as "filter"). The schema tool and the reference
// read this one table.
//
// Constant data; thread-safe.

#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

// The text for the function registered under `name`; none for a function without one.
[[nodiscard]] std::optional<QString> functionDocText(const QString& name);

// The names the table documents, in table order (the shared implementations' other names
// included).
[[nodiscard]] QStringList documentedFunctionNames();

} // namespace quorl
