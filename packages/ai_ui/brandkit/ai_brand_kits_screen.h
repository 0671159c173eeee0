#pragma once

// AiBrandKitsScreen: the studio's "/brand-kits" destination, the kits of the person's brand-kit
// library. It shows the chrome document "chrome/brand_kits" (which lists the kits through
// "BrandKitsData") and answers its actions:
//
//   "open-kit:" + id       opens the kit's edit screen ("/brand-kit/" + id)
//   "create-kit:" + name   makes a kit of that name (trimmed; a blank name makes nothing)
//   "delete-kit:" + id     deletes the kit (the document asks the person first)
//
// Without the document it shows a native list of its own: the header with the kit count and
// "Add Brand Kit" (a dialog asks the name), a search field, source chips, grid and list views,
// and one card per kit with a menu whose "Delete" asks before it deletes. The list is read again
// whenever the library's revision grows; of overlapping reads the newest is shown.
//
// Engine thread only; the services outlive the screen.

#include "ai_ui/brandkit/brand_kit_services.h"
#include "ai_ui/shell/ai_shell_services.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/text_editing_controller.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class AiBrandKitsScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<const BrandKitServices> services{};
        ChromeMarkupLoader chromeLoader{};
        // Goes to a route of the studio's router; none: the studio's own navigation.
        std::function<void(const QString& route)> goToRoute{};
    };
    TK_VIEW_CLASS(AiBrandKitsScreen)
    TK_VIEW_FACTORY(AiBrandKitsScreen)
    explicit AiBrandKitsScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The kits that pass the source filter (none: every source) and the query (trimmed, any case,
// in the name), in the catalogue's order.
[[nodiscard]] std::vector<BrandKitSummary> filterBrandKits(const std::vector<BrandKitSummary>& kits,
                                                           std::optional<BrandKitSource> source,
                                                           const QString& query);

// Columns of the grid at that width: 3 above 900, 2 above 560, else 1.
[[nodiscard]] int brandKitGridColumns(double width);

// The screen's state. Public so that tests read it.
class AiBrandKitsScreenState final : public tk::State<AiBrandKitsScreen> {
public:
    void initState() override;
    void didUpdateView(const tk::View& oldView) override;
    void dispose() override;
    tk::ViewPtr build(tk::BuildContext& context) override;

    // The chrome document's actions; whether the text was one of the screen's.
    bool handleAction(const QString& action);

    [[nodiscard]] std::optional<BrandKitSource> sourceFilter() const { return m_source; }
    void setSourceFilter(std::optional<BrandKitSource> source);
    [[nodiscard]] bool gridMode() const { return m_grid; }
    void setGridMode(bool grid);
    tk::TextEditingController& searchField() { return m_search; }
    // The kits of the newest finished read.
    [[nodiscard]] const std::vector<BrandKitSummary>& kits() const { return m_kits; }

private:
    void listen();
    void readSoon();
    void readIfRevised();
    Task<> read(std::uint64_t generation);
    void navigate(const QString& route);
    Task<> createKit();
    Task<> deleteKit(BrandKitSummary kit);

    tk::ViewPtr nativeBody(tk::BuildContext& context);
    tk::ViewPtr header(tk::BuildContext& context);
    tk::ViewPtr filterRow(tk::BuildContext& context);
    tk::ViewPtr kitLayout(tk::BuildContext& context, const std::vector<BrandKitSummary>& kits);
    tk::ViewPtr card(tk::BuildContext& context, const BrandKitSummary& kit, double width);

    tk::FocusScopeNodePtr m_scope = std::make_shared<tk::FocusScopeNode>(
        tk::FocusNode::Options{.debugLabel = u"brand kits"_qs});
    std::optional<BrandKitSource> m_source;
    tk::TextEditingController m_search;
    Subscription m_searchListener;
    Subscription m_revisionListener;
    QString m_query;
    bool m_grid = true;
    int m_lastRevision = -1;
    std::uint64_t m_generation = 0;
    std::vector<BrandKitSummary> m_kits;
};

} // namespace quorl
