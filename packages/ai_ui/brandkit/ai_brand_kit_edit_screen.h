#pragma once

// AiBrandKitEditScreen: the studio's "/brand-kit/:id" destination, where one kit of the
// brand-kit library is edited. On the left the agent chat (its width dragged between 280 and
// 560), on the right the chrome document "chrome/brand_kit_edit", which shows the screen's
// draft through "BrandKitDraftData" and the font and icon catalogues, and sends the "bk."
// actions back (handleAction lists them). While the screen is open the kit is described to the
// agent. Without the document a small native page offers Save and Delete.
//
// The draft is seeded from the library when the route's kit changes and again whenever the open
// project's ambient files change, but never over unsaved edits or during a save.
//
// Engine thread only; the services outlive the screen.

#include "ai_ui/brandkit/brand_kit_draft.h"
#include "ai_ui/brandkit/brand_kit_services.h"
#include "ai_ui/shell/ai_shell_services.h"

#include "async/subscription.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AiBrandKitEditScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<const BrandKitServices> services{};
        ChromeMarkupLoader chromeLoader{};
        // Goes to a route of the studio's router; none: the studio's own navigation.
        std::function<void(const QString& route)> goToRoute{};
    };
    TK_VIEW_CLASS(AiBrandKitEditScreen)
    TK_VIEW_FACTORY(AiBrandKitEditScreen)
    explicit AiBrandKitEditScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The screen's state. Public so that tests read it and send it actions.
class AiBrandKitEditScreenState final : public tk::State<AiBrandKitEditScreen> {
public:
    static constexpr double kMinChatWidth = 280;
    static constexpr double kMaxChatWidth = 560;

    void initState() override;
    void didChangeDependencies() override;
    void didUpdateView(const tk::View& oldView) override;
    void dispose() override;
    tk::ViewPtr build(tk::BuildContext& context) override;

    // The document's actions, the "bk." vocabulary:
    //   "bk.set:" / "bk.color:" + path + ":" + text     a text field of the draft
    //   "bk.num:" + path + ":" + number                 a number of the draft
    //   "bk.token.add:" / "remove:" / "perclass:" + group [+ ":" + index]
    //   "bk.color.add:" + group, "bk.color.remove:" + i, "bk.color.copy:" + i (to the clipboard)
    //   "bk.style.add", "bk.style.remove:" + i, "bk.style.font.clear:" + i
    //   "bk.font.pick" (the next font is the default family), "bk.font.pick.style:" + i
    //   "bk.font.use:" + slug, "bk.font.import", "bk.icon.use:" + slug, "bk.icon.remove:" + i
    //   "bk.icon.glyph:" + name (to the clipboard), "bk.icon.pick"
    //   "bk.component.add", "bk.component.remove:" + i, "bk.neutrals.generate"
    //   "bk.save", "bk.delete", "bk.back"
    // Every text of the vocabulary is handled, also when its argument is malformed; any other
    // text is not.
    bool handleAction(const QString& action);

    [[nodiscard]] const QString& kitId() const { return m_kitId; }
    [[nodiscard]] const std::shared_ptr<BrandKitDraft>& draft() const { return m_draft; }
    [[nodiscard]] bool dirty() const { return m_draft->dirty(); }
    [[nodiscard]] bool saving() const { return m_draft->saving(); }
    // None: the default family; else the text style of that index.
    [[nodiscard]] std::optional<int> fontTarget() const { return m_fontTarget; }
    [[nodiscard]] double chatWidth() const { return m_chatWidth; }
    void dragChat(double delta);

private:
    void listenToAssets();
    Task<> reload();
    void publishContext();
    Task<> loadUsage();
    Task<> save();
    Task<> deleteKit();
    Task<> useFont(QString slug);
    Task<> useIcon(QString slug);
    Task<> importFont();
    // Tells the person what failed (the draft's problem, in the interface's language) and logs it.
    void report(const char16_t* english, const char16_t* russian, const Error& error);
    void navigate(const QString& route);
    void copy(const QString& text);
    bool handleDraftEdit(const QString& action);
    bool handleRowAction(const QString& action);

    tk::ViewPtr fallback(tk::BuildContext& context);

    tk::FocusScopeNodePtr m_scope =
        std::make_shared<tk::FocusScopeNode>(tk::FocusNode::Options{.debugLabel = u"brand kit"_qs});
    QString m_kitId;
    std::shared_ptr<BrandKitDraft> m_draft = std::make_shared<BrandKitDraft>();
    std::optional<int> m_fontTarget;
    double m_chatWidth = 360;
    std::shared_ptr<ValueNotifier<int>> m_assets;
    Subscription m_assetsListener;
};

} // namespace quorl
