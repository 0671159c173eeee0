#pragma once

// The web form of asset references and alignment words, shared by the builders that write image
// and background addresses.

#include <QString>

#include <optional>

namespace quorl {

class QuorlElement;

// The address of an asset reference: a project file gives "/" + its project path (told to the
// compile's asset-use hook); a network address or inline data gives the URI text; an invalid
// reference gives none.
[[nodiscard]] std::optional<QString> quorlAssetUrl(const std::optional<QString>& reference);

// CSS position keywords (horizontal first) of an alignment word, or none.
[[nodiscard]] std::optional<QString> quorlAlignmentToCss(const std::optional<QString>& name);

// The element's image source: "src", else "url", else the first positional value.
[[nodiscard]] std::optional<QString> quorlImageSource(const QuorlElement& element);

} // namespace quorl
