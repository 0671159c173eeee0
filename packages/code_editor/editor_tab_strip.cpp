/*
 * Builds the row of tabs from the tab list and turns raw pointer events into selecting, closing,
 * reordering and the tab menu. A press stores its tab index and position, moving past a small
 * distance turns it into a drag, and the release decides between a selection and a reorder. The
 * press, hover and drag fields are shared by these handlers, and endDrag puts the drag fields back
 * to rest. The drag image and the menu live in the overlay rather than in the strip's own subtree,
 * so the state holds their entries and has to remove them itself. Changes go either straight to
 * the tab list or out through the widget's callbacks.
 */
#include "code_editor/editor_tab_strip.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/menu_overlay.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <cmath>
#include <map>

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

// Besides sizing the strip, this height centres the drag image vertically on the pointer, so both
// follow when it changes.
constexpr double kTabHeight = 35;
constexpr double kTabMaxWidth = 200;
constexpr double kMenuItemHeight = 48;
constexpr double kMenuDividerHeight = 16;
// How far a press moves before it is a drag rather than a tap.
constexpr double kTabDragSlop = 4;

// One table drives both the menu and editorTabMenuValues, so their order cannot drift apart. The
// value is what chooseFromMenu compares against, so a new entry also needs a branch there; the
// text key is looked up in the localisations when the menu opens.
struct TabMenuItem {
    const char16_t* value;
    const char16_t* textKey;
};

// A null value is a divider.
constexpr TabMenuItem kTabMenu[] = {
    {u"close", u"tabClose"},
    {u"close_others", u"tabCloseOthers"},
    {u"close_all", u"tabCloseAll"},
    {nullptr, nullptr},
    {u"close_left", u"tabCloseLeft"},
    {u"close_right", u"tabCloseRight"},
    {u"close_saved", u"tabCloseSaved"},
    {nullptr, nullptr},
    {u"copy_path", u"tabCopyPath"},
    {u"reveal", u"tabReveal"},
};

tk::TextStyle tabText(tk::Color color, double size = 12)
{
    return {.color = color,
            .fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily),
            .fontSize = size};
}

// Keeps the text on one line and cuts it with an ellipsis, so a long file name cannot make a tab
// taller than the strip.
ViewPtr tabLabel(const QString& text, tk::Color color, double size = 12)
{
    return make<tk::Text>({.data = text,
                           .style = tabText(color, size),
                           .softWrap = false,
                           .overflow = tk::TextOverflow::ellipsis});
}

// Tabs are addressed by index during a gesture but by path for their keys, because an index
// changes meaning when the list is reordered and a path does not.
class EditorTabsWidgetState final : public tk::State<EditorTabsWidget> {
public:
    void dispose() override
    {
        // Both overlay entries hold callbacks that capture this state, so they must be gone before
        // it is destroyed.
        closeMenu();
        endDrag();
    }

    ViewPtr build(tk::BuildContext& context) override
    {
        const EditorTabsController& tabs = *view().props().tabs;
        if (tabs.isEmpty())
            return make<tk::SizedBox>({.width = 0, .height = 0});
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // Kept for openMenu, which runs from a pointer event rather than from a build and reads
        // its item texts through this pointer.
        m_texts = &EditorLocalizations::of(context);
        std::vector<ViewPtr> row;
        for (int i = 0; i < tabs.count(); ++i)
            row.push_back(tabView(colors, tabs.tabs()[std::size_t(i)], i));
        return make<tk::Container>(
            {.color = colors.backgroundSurface,
             .height = kTabHeight,
             .child = make<tk::SingleChildScrollView>(
                 {.options = {.scrollDirection = tk::Axis::horizontal},
                  .child = make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min,
                                          .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                          .children = std::move(row)})})});
    }

private:
    // ---- One tab

    ViewPtr tabBody(const QuorlColors& colors, const EditorTab& tab, bool active, int index)
    {
        // The cross only sets a flag on the way down and closes on the way up. The tab's own
        // listener around it sees the same events: pressed reads the flag to avoid arming a
        // selection or drag, and released clears it. This needs the inner listener to be called
        // before the outer one.
        auto closeButton = make<tk::Listener>(
            {.callbacks = {
                 .onPointerDown = [this](const tk::PointerEvent&) { m_pressOnClose = true; },
                 .onPointerUp =
                     [this, index](const tk::PointerEvent&) {
                         if (m_pressOnClose && !m_dragging)
                             close(index);
                     }},
             .child = make<tk::Container>({.padding = tk::EdgeInsets::symmetric(4, 2),
                                           .decoration = tk::BoxDecoration::make(
                                               {.borderRadius = tk::BorderRadius::circular(3)}),
                                           .child = tabLabel(u"×"_qs, colors.textMuted, 13)})});
        auto content = make<tk::Row>(
            {.mainAxisSize = tk::MainAxisSize::min,
             .children = {
                 tabLabel(tab.isDirty ? u"●"_qs : u"▤"_qs,
                          tab.isDirty ? colors.textSecondary : colors.textMuted, 11),
                 make<tk::SizedBox>({.width = 6}),
                 make<tk::Flexible>({.child = tabLabel(tab.label, active ? colors.textPrimary
                                                                         : colors.textMuted)}),
                 make<tk::SizedBox>({.width = 4}), closeButton}});
        // The height is fixed while the width follows the content up to 200. Past that limit the
        // flexible label gives way and is shortened, while the mark and the cross keep their size.
        return make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(10, 0),
             .decoration = tk::BoxDecoration::make(
                 {.color = active ? colors.backgroundPage : colors.backgroundElevated,
                  .border =
                      tk::Border::only(active ? tk::BorderSide{.color = colors.primary, .width = 2}
                                              : tk::BorderSide::none(),
                                       tk::BorderSide{.color = colors.border, .width = 1})}),
             .constraints = tk::BoxConstraints{0, kTabMaxWidth, kTabHeight, kTabHeight},
             .child = content});
    }

    ViewPtr tabView(const QuorlColors& colors, const EditorTab& tab, int index)
    {
        const bool active = index == view().props().tabs->activeIndex();
        ViewPtr body = tabBody(colors, tab, active, index);
        // The tab being dragged stays in its place, faded, until the drop; the list itself is not
        // touched during the drag.
        if (m_dragging && m_dragFrom == index)
            body = make<tk::Opacity>({.opacity = 0.3, .child = body});
        std::vector<ViewPtr> layers{body};
        // The drop mark on the left edge of the tab the drag hovers.
        if (m_dragging && m_hovered == index && index != m_dragFrom)
            layers.push_back(make<tk::Positioned>(
                {.left = 0,
                 .top = 0,
                 .bottom = 0,
                 .child = make<tk::Container>({.color = colors.primary, .width = 2})}));
        // The listener covers the whole tab, so presses on the padding count as well as those on
        // the label. A cancelled pointer ends the drag without selecting or moving anything.
        return make<tk::Listener>(
            {.key = keyOf(tab.path),
             .callbacks = {
                 .onPointerDown = [this,
                                   index](const tk::PointerEvent& event) { pressed(index, event); },
                 .onPointerMove = [this](const tk::PointerEvent& event) { moved(event); },
                 .onPointerUp = [this, index](const tk::PointerEvent&) { released(index); },
                 .onPointerCancel = [this](const tk::PointerEvent&) { endDrag(); }},
             .behavior = tk::HitTestBehavior::opaque,
             .child = make<tk::Stack>({.children = std::move(layers)})});
    }

    // Hands out the same key object for a path on each build. tabAt finds a tab's box through this
    // key, and because it belongs to the path it follows the tab through a reorder.
    tk::KeyPtr keyOf(const QString& path)
    {
        tk::KeyPtr& key = m_keys[path];
        if (!key)
            key = std::make_shared<tk::GlobalKey>(path);
        return key;
    }

    // ---- Pointer

    void pressed(int index, const tk::PointerEvent& event)
    {
        const bool onClose = std::exchange(m_pressOnClose, false);
        m_pressOnClose = onClose;
        if (event.buttons & tk::kMiddleButton) {
            close(index);
            return;
        }
        if (event.buttons & tk::kSecondaryButton) {
            openMenu(index, event.position);
            return;
        }
        // A press on the cross leaves m_dragFrom at -1, which makes moved and released ignore the
        // rest of that gesture.
        if (!(event.buttons & tk::kPrimaryButton) || onClose)
            return;
        // Arms the gesture only: whether it becomes a tap or a drag is settled by the moves that
        // follow.
        m_dragFrom = index;
        m_pressAt = event.position;
        m_dragging = false;
    }

    void moved(const tk::PointerEvent& event)
    {
        if (m_dragFrom < 0)
            return;
        if (!m_dragging) {
            // Both axes must stay below the slop for the press to remain a tap: a move of 3 across
            // and 3 down is still a tap, while 4 on either axis starts the drag. Once started,
            // moving back to the press point does not undo it.
            if (std::abs(event.position.dx - m_pressAt.dx) < kTabDragSlop &&
                std::abs(event.position.dy - m_pressAt.dy) < kTabDragSlop)
                return;
            m_dragging = true;
            showDragImage();
        }
        m_pointer = event.position;
        const int hovered = tabAt(event.position);
        // The drag image follows each move by rebuilding its overlay entry alone; the strip is
        // rebuilt only when the hovered tab changes.
        if (m_dragImage)
            m_dragImage->markNeedsBuild();
        if (hovered != m_hovered) {
            m_hovered = hovered;
            setState();
        }
    }

    void released(int index)
    {
        const bool onClose = std::exchange(m_pressOnClose, false);
        if (m_dragFrom < 0)
            return;
        // The gesture's values are copied first because endDrag resets them, and endDrag runs
        // before any callback or list change so that a rebuild caused by those finds no drag in
        // progress.
        const int from = m_dragFrom;
        const int to = m_hovered;
        const bool dragging = m_dragging;
        endDrag();
        if (!dragging) {
            if (!onClose && index == from && view().props().onSelect)
                view().props().onSelect(index);
            return;
        }
        // Dragging the first of three tabs onto the last calls reorderTab(0, 2). A drop outside
        // the tabs gives -1 and a drop on the tab itself gives its own index; both leave the list
        // alone and only rebuild, which removes the fading.
        if (to >= 0 && to != from)
            view().props().tabs->reorderTab(from, to);
        else
            setState();
    }

    // Also correct when no drag is running, which dispose and a cancelled pointer rely on.
    void endDrag()
    {
        m_dragFrom = -1;
        m_hovered = -1;
        m_dragging = false;
        if (m_dragImage) {
            m_dragImage->remove();
            m_dragImage.reset();
        }
    }

    // The tab under a position in root coordinates, or -1.
    int tabAt(tk::Offset position) const
    {
        const EditorTabsController& tabs = *view().props().tabs;
        for (int i = 0; i < tabs.count(); ++i) {
            // Walks the current tab list rather than the key map, so a key left from a closed tab
            // is never considered. Tabs without a laid-out box are passed over.
            const auto found = m_keys.find(tabs.tabs()[std::size_t(i)].path);
            if (found == m_keys.end())
                continue;
            tk::Element* element = tk::currentElementOf(found->second);
            auto* box =
                element ? dynamic_cast<tk::RenderBox*>(element->findRenderObject()) : nullptr;
            if (!box || !box->hasSize())
                continue;
            // The position is brought into the tab's own coordinates, which accounts for the
            // strip's scrolling. A transform without an inverse cannot be tested and is skipped.
            const std::optional<tk::Matrix4> fromRoot = box->transformToRoot().inverted();
            if (!fromRoot)
                continue;
            const tk::Offset local = fromRoot->transformPoint(position);
            // The left and top edges belong to the tab, the right and bottom ones do not: a tab
            // 120 wide takes 0 up to but not including 120, so a shared edge counts for one tab
            // only.
            if (local.dx >= 0 && local.dx < box->size().width && local.dy >= 0 &&
                local.dy < box->size().height)
                return i;
        }
        return -1;
    }

    // The dragged tab at 70 % under the pointer.
    void showDragImage()
    {
        // Without an overlay the drag still works, just without an image; moved checks for the
        // missing entry.
        tk::OverlayState* overlay = tk::Overlay::maybeOf(context());
        if (!overlay)
            return;
        const int index = m_dragFrom;
        m_pointer = m_pressAt;
        // The builder reads m_pointer each time it runs, so marking the entry for a rebuild is
        // enough to move it. With the pointer at (100, 20) the image is placed at left 108, top
        // 2.5. It ignores pointer events so that it does not catch those meant for what lies
        // beneath.
        m_dragImage = std::make_shared<tk::OverlayEntry>(tk::OverlayEntry::Options{
            .builder = [this, index](tk::BuildContext& context) -> ViewPtr {
                const EditorTabsController& tabs = *view().props().tabs;
                // The index was fixed when the drag began, and the list may have become shorter
                // since.
                if (index >= tabs.count())
                    return make<tk::SizedBox>({});
                const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
                return make<tk::IgnorePointer>(
                    {.child = make<tk::Stack>(
                         {.fit = tk::StackFit::expand,
                          .children = {make<tk::Positioned>(
                              {.left = m_pointer.dx + 8,
                               .top = m_pointer.dy - kTabHeight / 2,
                               .child = make<tk::Opacity>(
                                   {.opacity = 0.7,
                                    .child = tabBody(colors, tabs.tabs()[std::size_t(index)], false,
                                                     index)})})}})});
            }});
        overlay->insert(m_dragImage);
    }

    // ---- The tab's menu

    void openMenu(int index, tk::Offset at)
    {
        // Removes a menu that is still open, so m_menu refers to the only one.
        closeMenu();
        const QuorlColors& colors = QuorlEditorTheme::of(context()).colors();
        std::vector<ViewPtr> items;
        for (const TabMenuItem& item : kTabMenu) {
            if (!item.value) {
                items.push_back(make<tk::SizedBox>(
                    {.height = kMenuDividerHeight,
                     .child = make<tk::Center>(
                         {.child = make<tk::Container>({.color = colors.border, .height = 1})})}));
                continue;
            }
            // Each item's callback keeps its own copy of the value and the tab index, since it
            // runs long after this loop has ended.
            const QString value = QString::fromUtf16(item.value);
            items.push_back(make<tk::GestureDetector>(
                {.child = make<tk::Container>(
                     {.alignment = tk::AlignmentGeometry(tk::Alignment::centerLeft()),
                      .padding = tk::EdgeInsets::symmetric(12, 0),
                      .height = kMenuItemHeight,
                      .child = tabLabel(m_texts->text(item.textKey), colors.textPrimary, 13)}),
                 .behavior = tk::HitTestBehavior::opaque,
                 .onTap = [this, index, value] { chooseFromMenu(index, value); }}));
        }
        m_menu = tk::showMenuOverlay(
            context(),
            {.position = at, .items = std::move(items), .onDismiss = [this] { closeMenu(); }});
    }

    // Reached from dismissal, a choice, a new menu and dispose; with no menu open it does nothing.
    void closeMenu()
    {
        if (m_menu)
            m_menu->remove();
        m_menu.reset();
    }

    void chooseFromMenu(int index, const QString& value)
    {
        closeMenu();
        EditorTabsController& tabs = *view().props().tabs;
        // The list may have shrunk while the menu was open, so the index taken at the press is
        // checked again.
        if (index >= tabs.count())
            return;
        const QString path = tabs.tabs()[std::size_t(index)].path;
        const EditorTabsWidget::Props& props = view().props();
        // Closing the one tab goes through the widget's onClose callback, whereas the group
        // closings act on the tab list directly. An action whose callback is not set does nothing.
        if (value == u"close")
            close(index);
        else if (value == u"close_others")
            tabs.closeOthers(index);
        else if (value == u"close_all")
            tabs.closeAll();
        else if (value == u"close_left")
            tabs.closeToTheLeft(index);
        else if (value == u"close_right")
            tabs.closeToTheRight(index);
        else if (value == u"close_saved")
            tabs.closeSaved();
        else if (value == u"copy_path" && props.onCopyPath)
            props.onCopyPath(path);
        else if (value == u"reveal" && props.onReveal)
            props.onReveal(path);
    }

    void close(int index)
    {
        if (view().props().onClose)
            view().props().onClose(index);
    }

    // Starts with the English texts so that the pointer is valid before the first build.
    const EditorLocalizations* m_texts = &EditorLocalizations::english();
    std::map<QString, tk::KeyPtr> m_keys;
    std::shared_ptr<tk::OverlayEntry> m_menu;
    std::shared_ptr<tk::OverlayEntry> m_dragImage;
    bool m_pressOnClose = false;
    // -1 means that no primary press is armed; m_dragging can be true only while this holds an
    // index.
    int m_dragFrom = -1;
    int m_hovered = -1;
    bool m_dragging = false;
    tk::Offset m_pressAt{};
    tk::Offset m_pointer{};
};

} // namespace

std::unique_ptr<tk::StateBase> EditorTabsWidget::createState() const
{
    return std::make_unique<EditorTabsWidgetState>();
}

QStringList editorTabMenuValues()
{
    QStringList values;
    for (const TabMenuItem& item : kTabMenu)
        values << (item.value ? QString::fromUtf16(item.value) : QString());
    return values;
}

} // namespace quorl

// Placed outside the namespace, hence the qualified name; it goes with the factory macro in the
// class declaration.
TK_DEFINE_VIEW_FACTORY(quorl::EditorTabsWidget)
