/*
 * Shows a button that opens a menu in the overlay and reports how the menu ended. A tap runs
 * open(), which asks itemBuilder for fresh entries, turns them into overlay entries and places
 * them against the button's rectangle. The menu then calls back into choose() or cancel(), and
 * both close it before telling the owner. The one shared piece of state is m_menu, the handle of
 * the open menu, which close() removes and clears; dispose() goes through close() too, so the menu
 * does not outlive its button.
 */
#include "toolkit/material/popup_menu_button.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/menu_overlay.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/text_views.h"

namespace tk {

namespace {

class PopupMenuButtonState final : public State<PopupMenuButton> {
public:
    void dispose() override { close(); }

    ViewPtr build(BuildContext&) override
    {
        const auto& p = view().props();
        ViewPtr face =
            p.child
                ? p.child
                : make<SizedBox>({.width = 48,
                                  .height = 48,
                                  .child = make<Center>(
                                      {.child = make<Text>({.data = QStringLiteral("\u22EE")})})});
        // A disabled button is the bare face with no InkWell around it, so nothing here can call
        // open().
        if (!p.enabled)
            return face;
        // An InkWell, so that Tab reaches the button and Enter or Space opens its menu (which
        // then takes the keyboard) as a tap does; the focus shows on the Material above it.
        return make<InkWell>({.child = std::move(face), .onTap = [this] { open(); }});
    }

private:
    void open()
    {
        // m_menu holds a single handle, so an earlier menu has to go before its handle is
        // overwritten below; otherwise nothing could remove it.
        close();
        const auto& p = view().props();
        auto* box = dynamic_cast<RenderBox*>(context().findRenderObject());
        if (!box || !p.itemBuilder)
            return;
        std::vector<PopupMenuItem> entries;
        // If the assignment inside never happens, entries stays empty and the check below opens no
        // menu.
        guarded(QStringLiteral("a popup menu's itemBuilder"),
                [&] { entries = p.itemBuilder(context()); });
        if (entries.empty())
            return;
        // Example: a 48 by 48 button at (100, 50) with offset (0, 8) puts the menu at (100, 58)
        // for over and at (100, 106) for under.
        const Rect button = rectInOverlay(context(), *box);
        const Offset anchor =
            p.position == PopupMenuPosition::over ? button.topLeft() : button.bottomLeft();
        std::vector<MenuOverlayEntry> items;
        for (const PopupMenuItem& entry : entries) {
            MenuOverlayEntry item{.child = entry.child,
                                  .enabled = entry.enabled,
                                  .height = entry.height,
                                  .padding = EdgeInsets::symmetric(12, 0)};
            // The value is copied into the callback because entries is local to open() and is gone
            // by the time the user chooses. A disabled entry gets no callback.
            if (entry.enabled)
                item.onSelected = [this, value = entry.value] { choose(value); };
            items.push_back(std::move(item));
        }
        m_menu = showMenuOverlay(context(), {.position = anchor + p.offset,
                                             .entries = std::move(items),
                                             .onDismiss = [this] { cancel(); }});
    }

    void choose(const quorl::Value& value)
    {
        close();
        if (const auto& onSelected = view().props().onSelected)
            guarded(QStringLiteral("a popup menu's onSelected"), [&] { onSelected(value); });
    }

    void cancel()
    {
        // The menu is gone before onCanceled runs, so the callback may open something else or
        // remove this button.
        close();
        if (const auto& onCanceled = view().props().onCanceled)
            guarded(QStringLiteral("a popup menu's onCanceled"), onCanceled);
    }

    void close()
    {
        if (m_menu)
            m_menu->remove();
        // Clearing the handle makes a second close() do nothing, which matters because open(),
        // choose(), cancel() and dispose() each call it without checking.
        m_menu.reset();
    }

    OverlayEntryPtr m_menu;
};

} // namespace

std::unique_ptr<StateBase> PopupMenuButton::createState() const
{
    return std::make_unique<PopupMenuButtonState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::PopupMenuButton)
