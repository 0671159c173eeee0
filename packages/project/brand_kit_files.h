#pragma once

// A brand kit on disk: the kit folder's "brandkit.json", and what applying a kit writes into a
// project: its theme documents "data/theme/brandkit/<mode>.json" and its macro file
// "quorl/_brand.quorl". Every file is written atomically (a temporary sibling renamed over it) and
// must stay inside its folder, links followed; one that would lead out fails with "fs.outside".
//
// Free functions; callers serialise writes of one folder.

#include "base/result.h"

#include <QString>

namespace quorl {

struct BrandKit;

// folder + "/brandkit.json"
[[nodiscard]] QString brandKitFilePath(const QString& folder);

// The kit of a kit folder. Fails with the file's read errors, "json.syntax", and the kit's own
// errors.
[[nodiscard]] Result<BrandKit> readBrandKitFile(const QString& folder);

// Writes "brandkit.json" with two-space indentation and a final line break.
[[nodiscard]] Result<void> writeBrandKitFile(const QString& folder, const BrandKit& kit);

// Writes the kit's theme document of each mode, and its macro file followed by one line break;
// a kit without macro content has its old macro file removed instead.
[[nodiscard]] Result<void> writeBrandKitArtifacts(const QString& projectRoot, const BrandKit& kit);

// "quorl/_brand.quorl"
[[nodiscard]] QString brandMacroFilePath();

} // namespace quorl
