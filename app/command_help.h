#pragma once

// The help texts of the command line: the overview that "quorl --help" prints and the page of
// each verb ("quorl analyze --help"), each listing every option the verb reads.

#include <QString>

#include <optional>

namespace quorl {

// The overview of every verb with its options.
[[nodiscard]] QString commandLineHelp();

// The help page of a verb ("render", "view", "edit", "kit", "analyze", "site", "new"); none for
// another word.
[[nodiscard]] std::optional<QString> verbHelp(const QString& verb);

} // namespace quorl
