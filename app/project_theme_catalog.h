#pragma once

// The theme catalogue the language services complete and explain "$theme." and "$strings." with:
// the project's theme over the base theme of a shown page, as `quorl analyze` reads it.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class QuorlThemeCatalog;

// Reads the project's theme files now; the empty catalogue without a project.
[[nodiscard]] std::shared_ptr<const QuorlThemeCatalog>
readProjectThemeCatalog(const std::optional<QString>& projectRoot);

// The catalogue of the project `projectRoot` names when asked, read once per project folder and
// kept. Called on one thread at a time.
[[nodiscard]] std::function<std::shared_ptr<const QuorlThemeCatalog>()>
projectThemeCatalogSource(std::function<QString()> projectRoot);

} // namespace quorl
