#pragma once

// "IconFontCatalogData": the editor's icon library for the brand kit edit document. It reads the
// catalogue once per view (`iconCatalog`) and publishes the icon sets that pass its filter:
//
//   inputs   "query" (text: the family contains it, ignoring case and surrounding spaces),
//            "warm" (whole number, 12: how many leading rows get sample glyphs; a negative
//            number counts as 0)
//   outputs  "items" (one map per set, in catalogue order: slug, previewSlug "catalog:" + slug
//            (the icon font name the set's preview is registered under), family, styled, cached,
//            local, sampleNames, previewReady, useAction "bk.icon.use:" + slug), "count",
//            "loading", "error" (the load failed; the list then stays empty)
//   children "loading" while the catalogue loads, else "ready" (also after a failure)
//
// Samples: after the load and after every change of the query, the first "warm" rows are made
// ready for previews, one at a time (`ensureIconPreview`, which also registers the set); a
// non-empty answer becomes the row's "sampleNames" and makes it "previewReady". Each family is
// asked at most once while the view lives, whatever it answered, while the samples belong to
// the slug: of two sets of one family only the first reached gets samples.
//
// Engine thread only.

#include "ai_ui/brandkit/brand_kit_services.h"

#include "editor_builders/data_element.h"

#include <memory>

namespace quorl {

class IconFontCatalogDataBuilder final : public EditorDataBuilder {
public:
    explicit IconFontCatalogDataBuilder(std::shared_ptr<const BrandKitServices> services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<const BrandKitServices> m_services;
};

} // namespace quorl
