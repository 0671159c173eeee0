#pragma once

// "BrandKitDraftData": the brand kit edit screen's document sees the draft being edited through
// it. It publishes, every row with ready-made action strings for the edit screen to dispatch:
//   "name"        the kit's name as typed;
//   "flags"       {dirty, saving, problem, loaded, canDelete};
//   "colors"      each {index, token, light, dark, group, setTokenAction, setLightAction,
//                 setDarkAction, copyAction, removeAction};
//   "typography"  {defaultFamily, pickAction "bk.font.pick"};
//   "styles"      each {index, name, size, weight, lineHeight, tracking, sizeNum, weightNum,
//                 lineHeightNum, trackingNum, weightToken, color, family, overridden, and the
//                 set, pick, clear and remove actions};
//   "components"  each {index, source, macroName, valid, setSourceAction, removeAction};
//   "autoMacros"  "Text." and the identifier-safe name of every style that has one;
//   "iconSets"    each {index, slug, family, path, styled, removeAction};
//   "spacing", "radii"  token rows {index, name, value, numValue, isPerClass, the three class
//                 texts and their numbers, and the set, toggle and remove actions};
//   "shadows"     each {index, name, x, y, blur, spread, color, macro, and the actions};
//   "breakpoints" one row per size class {class, width, factor, setWidthAction,
//                 setFactorAction};
//   "usage"       the names of the projects using the kit; "usageState" "ready" once known,
//                 else "loading"; "loading" until the draft is seeded.
// Without a draft every value is empty, false or a default. The "ready" child shows once the
// draft is seeded, the "loading" child before; the "error" child never shows.
//
// The element follows the draft its source gives: it takes it when mounted and asks again each
// time the screen rebuilds it. Each change of the draft publishes every value again (lists and
// maps are new each time; texts, flags and an unchanged usage list notify nobody) and rebuilds.
//
// Engine thread only.

#include "ai_ui/brandkit/brand_kit_draft.h"

#include "editor_builders/data_element.h"

#include <functional>
#include <memory>

namespace quorl {

// The draft the element shows, or none (no edit screen open).
using BrandKitDraftSource = std::function<std::shared_ptr<BrandKitDraft>()>;

class BrandKitDraftDataBuilder final : public EditorDataBuilder {
public:
    explicit BrandKitDraftDataBuilder(BrandKitDraftSource draftSource);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    BrandKitDraftSource m_draftSource;
};

// The element reading the engine's currentDraft().
[[nodiscard]] QuorlElementBuilderRef brandKitDraftDataBuilder();

// The trimmed text without every character other than A to Z, a to z, 0 to 9 and "_".
[[nodiscard]] QString brandKitMacroSafe(const QString& text);

} // namespace quorl
