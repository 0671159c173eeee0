#pragma once

// AssetRefValidator: checks the file references written in a markup source (`src:"…"`,
// `Image "…"`, `#backgroundImage "…"`, sprite frame lists, paths given to file.open and
// file.save): a reference a published project cannot resolve (asset_path_not_syncable), a project
// file missing from the asset catalogue (asset_not_found), and a drawn file in a format the app
// cannot decode where it stands (asset_format_unsupported). With the empty catalogue, missing
// files are not reported. Reads the source text only; constant; any thread.

#include "analyzer/validator_chain.h"

#include <memory>

namespace quorl {

class QuorlAssetCatalog;

class AssetRefValidator final : public SourceTextValidator {
public:
    // A null catalogue counts as the empty one.
    explicit AssetRefValidator(std::shared_ptr<const QuorlAssetCatalog> catalog);

    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text against its catalogue, which never changes.
    [[nodiscard]] bool runsOffEngine() const override { return true; }

private:
    std::shared_ptr<const QuorlAssetCatalog> m_catalog;
};

} // namespace quorl
