#pragma once

// "FontCatalogData": the editor's font library for the brand kit edit document. It reads the
// catalogue once per view (`fontCatalog`) and publishes the fonts that pass its filter:
//
//   inputs   "query" (text: the family contains it, ignoring case and surrounding spaces),
//            "category" (text: the font's category, compared exactly), "cyrillicOnly",
//            "variableOnly" (flags), "warm" (whole number, 12: how many leading rows get
//            previews; a negative number counts as 0)
//   outputs  "items" (one map per font, in catalogue order: slug, family, sub, hasCyrillic,
//            variable, cached, local, previewReady, useAction "bk.font.use:" + slug), "count",
//            "loading", "error" (the load failed; the list then stays empty)
//   children "loading" while the catalogue loads, else "ready" (also after a failure)
//
// Previews: after the load and after every change of the filter, the first "warm" rows are made
// drawable in their own face, one at a time (`ensureFontPreview`); each family is asked at most
// once while the view lives, whatever it answered. A row's "previewReady" is true once its
// family answered true, and for a font that is present locally anyway.
//
// The registration of a font for previews is the operation's own business (the editor fills it
// with the font library and the toolkit's font registry); the element only asks.
//
// Engine thread only.

#include "ai_ui/brandkit/brand_kit_services.h"

#include "editor_builders/data_element.h"

#include <memory>

namespace quorl {

class FontCatalogDataBuilder final : public EditorDataBuilder {
public:
    explicit FontCatalogDataBuilder(std::shared_ptr<const BrandKitServices> services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<const BrandKitServices> m_services;
};

} // namespace quorl
