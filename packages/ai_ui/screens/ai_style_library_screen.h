#pragma once

// AiStyleLibraryScreen: the studio's "/style-library" destination, a sample screen that says
// it is one. A library of style recipes (a palette mood, type pair, density, radii and tone, to
// lay over a brand kit) filtered by scope and style, with a dialog to save the current style as
// a recipe. Its recipes come from the product data, whose source is always empty here: the count
// is 0, the grid shows a dash and the dialog saves nothing. Its one way out is the notice's link
// to "/brand-kits".
//
// It shows the chrome document "chrome/style_library" (handed none of the state, handling no
// action of its own) and the native body below when the document cannot be shown.
//
// Engine thread only.

#include "ai_ui/screens/product_data.h"
#include "ai_ui/shell/ai_shell_services.h"

#include "toolkit/widgets/component.h"

#include <functional>
#include <optional>

namespace quorl {

class AiStyleLibraryScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        ChromeMarkupLoader chromeLoader{};
        const ProductData* data = &ProductData::empty();
        // Goes to a route of the studio's router ("/brand-kits"); none: the studio's own
        // navigation (navigateStudio).
        std::function<void(const QString& route)> goToRoute{};
    };
    TK_VIEW_CLASS(AiStyleLibraryScreen)
    TK_VIEW_FACTORY(AiStyleLibraryScreen)
    explicit AiStyleLibraryScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The screen's state, made anew at every visit. Public so that tests read it.
class AiStyleLibraryScreenState final : public tk::State<AiStyleLibraryScreen> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override;

    std::optional<StyleRecipeScope> scopeFilter() const { return m_scopeFilter; }
    const QString& styleFilter() const { return m_styleFilter; }
    bool saveOpen() const { return m_saveOpen; }
    // The save dialog's visibility: false private, true team; meaningful while it is open.
    bool saveForTeam() const { return m_saveForTeam; }

    [[nodiscard]] std::vector<StyleRecipe> filteredRecipes() const;

    void setScopeFilter(std::optional<StyleRecipeScope> scope);
    void setStyleFilter(const QString& style);
    void openSave();
    void closeSave();
    void setSaveForTeam(bool team);

private:
    tk::ViewPtr nativeBody(tk::BuildContext& context);
    tk::ViewPtr saveDialog(tk::BuildContext& context);
    void goToBrandKits();

    std::optional<StyleRecipeScope> m_scopeFilter;
    QString m_styleFilter;
    bool m_saveOpen = false;
    bool m_saveForTeam = false;
};

} // namespace quorl
