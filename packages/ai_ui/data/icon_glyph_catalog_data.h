#pragma once

// "IconGlyphCatalogData": the glyph names of one icon set of the editor's icon library, for the
// brand kit edit document's glyph browser:
//
//   inputs   "font" (text: the set's slug in the library), "family" (text: the family the set's
//            glyphs are made drawable under), "query" (text: the names that contain it, ignoring
//            case and surrounding spaces)
//   outputs  "items" (the names that pass the query, in the sorted order `iconNames` gives),
//            "count", "loading", "error" (the last load found no names: the set is not in the
//            library, or its file is missing or unreadable)
//   children "loading" while the names load, else "ready"; never "error"
//
// The names are read when the element mounts and whenever "font" or "family" changes (the old
// names and error go at once); an empty "font" reads nothing. A change of "query" alone filters
// the names already read. Of two overlapping reads only the newer one's names are taken.
//
// Engine thread only.

#include "ai_ui/brandkit/brand_kit_services.h"

#include "editor_builders/data_element.h"

#include <memory>

namespace quorl {

class IconGlyphCatalogDataBuilder final : public EditorDataBuilder {
public:
    explicit IconGlyphCatalogDataBuilder(std::shared_ptr<const BrandKitServices> services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<const BrandKitServices> m_services;
};

} // namespace quorl
