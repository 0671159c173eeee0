#pragma once

// "BrandKitsData": the kits of the brand-kit library for the brand kit list document: "items"
// (one map per kit: id, name, description, source, updatedAgo, fontFamily, colors as
// "#AARRGGBB", textStyles [{family, usage, weight?}], logoCount, spacingToken, usageCount,
// isActive, openAction "open-kit:" + id, deleteAction "delete-kit:" + id), "count" and
// "loading". It reads the catalogue when it mounts and again after every create, delete and
// save of a kit (the library's revision); of two overlapping reads the newer one wins, and a
// read that fails keeps the list it had.
//
// Engine thread only.

#include "ai_ui/brandkit/brand_kit_services.h"

#include "editor_builders/data_element.h"

#include <memory>

namespace quorl {

class BrandKitsDataBuilder final : public EditorDataBuilder {
public:
    explicit BrandKitsDataBuilder(std::shared_ptr<const BrandKitServices> services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

    // The row of one kit, as "items" holds it.
    [[nodiscard]] static Value kitRow(const BrandKitSummary& kit);

private:
    std::shared_ptr<const BrandKitServices> m_services;
};

} // namespace quorl
