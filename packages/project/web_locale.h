#pragma once

// Gives the website configurations of a new project's plan the locale the user chose.

#include "base/result.h"
#include "project/scaffold_file.h"

namespace quorl {

// Every configuration of kind "website" without locales gets `locale` as its default, and the
// plan gets an empty strings file "data/strings/<locale>.arb" unless it already has one for that
// locale (any extension). The plan comes back unchanged for an absent or empty locale, a plan
// without "project.json", or when no configuration changes. Fails when "project.json" does not
// read, and with "project.path" when the locale would make a path outside the project.
[[nodiscard]] Result<ScaffoldPlan> withWebLocale(const ScaffoldPlan& plan,
                                                 const std::optional<QString>& locale);

} // namespace quorl
