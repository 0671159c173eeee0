#include "render/builders/overlays/popover_view.h"

#include "render/builders/overlays/popover_layout.h"
#include "render/value_notifier.h"

#include "toolkit/material/material.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/focus_traversal.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layer_link_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/pointer_views.h"

namespace quorl {

namespace {

// The open panel takes the keyboard, as a menu does: its first control gets the focus (the panel
// itself when it has none, so that Escape reaches it), Tab stays inside, Escape dismisses it, and
// when it goes away the focus goes back to where it was, usually the anchor that opened it.
class PopoverPanel final : public tk::StatefulView {
public:
    struct Props {
        tk::ViewPtr child{};
        std::function<void()> onEscape{};
    };
    TK_VIEW_CLASS(PopoverPanel)
    explicit PopoverPanel(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class PopoverPanelState final : public tk::State<PopoverPanel> {
public:
    void initState() override
    {
        if (tk::FocusNode* previous = context().binding().focusManager().primaryFocus())
            m_previousFocus = previous->weak_from_this();
        // Explicitly, not by autofocus: the panel takes the keyboard also when a node of the page
        // (its anchor) has the focus.
        postFrame([this] {
            tk::FocusNode* first = tk::firstTraversableNode(*m_scope);
            (first ? *first : static_cast<tk::FocusNode&>(*m_scope)).requestFocus();
        });
    }

    void dispose() override
    {
        const std::shared_ptr<tk::FocusNode> previous = m_previousFocus.lock();
        if (previous && previous->attached() && (m_scope->hasFocus() || !m_scope->attached()))
            previous->requestFocus();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        return tk::make<tk::FocusScope>(
            {.child = view().props().child,
             .node = m_scope,
             .onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                 if (event.kind != tk::KeyEventKind::down ||
                     event.logical != tk::LogicalKeyboardKey::escape || !view().props().onEscape)
                     return tk::KeyEventResult::ignored;
                 view().props().onEscape();
                 return tk::KeyEventResult::handled;
             }});
    }

private:
    tk::FocusScopeNodePtr m_scope =
        std::make_shared<tk::FocusScopeNode>(tk::FocusNode::Options{.debugLabel = u"popover"_qs});
    std::weak_ptr<tk::FocusNode> m_previousFocus;
};

std::unique_ptr<tk::StateBase> PopoverPanel::createState() const
{
    return std::make_unique<PopoverPanelState>();
}

class PopoverState final : public tk::State<QuorlPopover> {
public:
    void initState() override
    {
        listenTo(view().props().openBinding);
        // Shown once the anchor has been laid out.
        if (isOpen())
            postFrame([this] { sync(); });
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlPopover&>(oldView).props();
        if (old.openBinding == view().props().openBinding)
            return;
        if (old.openBinding)
            old.openBinding->removeListener(m_listener);
        listenTo(view().props().openBinding);
        onOpenChanged();
    }

    void dispose() override
    {
        if (const auto& binding = view().props().openBinding)
            binding->removeListener(m_listener);
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlPopover::Props& props = view().props();
        if (!props.content || !tk::Overlay::maybeOf(context)) {
            m_anchored.reset();
            return props.anchor;
        }
        // The same view while nothing the panel shows has changed: a bound popover rebuilds at
        // every change of "open", and a new portal view would build the panel again (after the
        // overlay was built in that frame).
        if (m_anchored && !panelChanged())
            return m_anchored;
        m_panelProps = props;
        m_anchored = tk::make<tk::TapRegion>({
            .groupId = tapGroup(),
            .child = tk::make<tk::CompositedTransformTarget>({
                .link = m_link,
                .child = tk::make<tk::OverlayPortal>({
                    .controller = &m_portal,
                    .overlayChildBuilder =
                        [this](tk::BuildContext& overlayContext) {
                            return buildOverlay(overlayContext);
                        },
                    .child = props.anchor,
                }),
            }),
        });
        return m_anchored;
    }

private:
    bool panelChanged() const
    {
        const QuorlPopover::Props& now = view().props();
        const QuorlPopover::Props& was = m_panelProps;
        return now.anchor != was.anchor || now.content != was.content ||
               now.fitsContentWidth != was.fitsContentWidth || now.above != was.above ||
               now.align != was.align || now.matchAnchorWidth != was.matchAnchorWidth ||
               now.offset != was.offset || now.constraints != was.constraints;
    }

    std::uintptr_t tapGroup() const { return reinterpret_cast<std::uintptr_t>(m_tapGroup.get()); }

    void listenTo(const std::shared_ptr<QuorlValueNotifier>& binding)
    {
        if (binding)
            binding->addListener(m_listener);
    }

    bool isOpen() const
    {
        const QuorlPopover::Props& props = view().props();
        if (props.openBinding) {
            const Value bound = props.openBinding->value();
            if (bound.isBool())
                return bound.toBool();
        }
        return props.openValue;
    }

    void onOpenChanged()
    {
        if (mounted())
            sync();
    }

    // Brings the portal in line with the wanted state; never while a frame builds, lays out or
    // paints (the overlay must not change under it): then after that frame.
    void sync()
    {
        if (!view().props().content)
            return;
        const bool wanted = isOpen();
        if (wanted == m_portal.isShowing())
            return;
        if (tk::Binding::current().scheduler().isInFrame()) {
            postFrame([this] { sync(); });
            return;
        }
        if (wanted)
            m_portal.show();
        else
            m_portal.hide();
    }

    // The anchor's rectangle in the overlay's coordinates, once both are laid out.
    std::optional<tk::Rect> anchorRect()
    {
        auto* anchor = dynamic_cast<tk::RenderBox*>(context().findRenderObject());
        tk::OverlayState* overlay = tk::Overlay::maybeOf(context());
        auto* overlayBox =
            overlay ? dynamic_cast<tk::RenderBox*>(overlay->context().findRenderObject()) : nullptr;
        if (!anchor || !overlayBox || !anchor->hasSize() || !overlayBox->attached() ||
            !anchor->attached())
            return std::nullopt;
        const std::optional<tk::Matrix4> toOverlay = overlayBox->transformToRoot().inverted();
        if (!toOverlay)
            return std::nullopt;
        const tk::Offset topLeft =
            toOverlay->transformPoint(anchor->transformToRoot().transformPoint({}));
        return tk::Rect::fromOffsetAndSize(topLeft, anchor->size());
    }

    double alignX() const
    {
        const QString& align = view().props().align;
        return align == u"center" ? 0.0 : align == u"end" ? 1.0 : -1.0;
    }

    tk::ViewPtr buildOverlay(tk::BuildContext& context)
    {
        const QuorlPopover::Props& props = view().props();
        tk::ViewPtr panel = props.content;
        if (props.constraints)
            panel = tk::make<tk::ConstrainedBox>(
                {.constraints = *props.constraints, .child = std::move(panel)});
        panel = tk::make<tk::Material>(
            {.type = tk::MaterialType::transparency, .child = std::move(panel)});
        panel = tk::make<PopoverPanel>({.child = std::move(panel), .onEscape = [this] {
                                            if (mounted() && view().props().onDismiss)
                                                view().props().onDismiss();
                                        }});

        // The regions hug the panel: a region as big as the overlay would take every tap.
        // The dismissal as the popover has it when the tap comes.
        auto onTapOutside = [this](const tk::PointerEvent&) {
            if (mounted() && view().props().onDismiss)
                view().props().onDismiss();
        };
        panel = tk::textFieldTapRegion(tk::make<tk::TapRegion>({
            .onTapOutside = std::move(onTapOutside),
            .groupId = tapGroup(),
            .child = std::move(panel),
        }));

        if (const std::optional<tk::Rect> anchor = anchorRect())
            return measuredPlacement(context, *anchor, std::move(panel));
        return linkedPlacement(std::move(panel));
    }

    // Follows the anchor as it moves; neither flipped nor clamped.
    tk::ViewPtr linkedPlacement(tk::ViewPtr panel)
    {
        const QuorlPopover::Props& props = view().props();
        const double x = alignX();
        const double y = props.above ? 1.0 : -1.0;
        if (props.matchAnchorWidth)
            panel = tk::make<QuorlMatchWidth>({.link = m_link, .child = std::move(panel)});
        return tk::make<tk::CompositedTransformFollower>({
            .link = m_link,
            .showWhenUnlinked = false,
            .offset = props.offset,
            .targetAnchor = tk::Alignment{x, props.above ? -1.0 : 1.0},
            .followerAnchor = tk::Alignment{x, y},
            .child =
                tk::make<tk::Align>({.alignment = tk::Alignment{x, y}, .child = std::move(panel)}),
        });
    }

    // Placed against the anchor's rectangle as it is now.
    tk::ViewPtr measuredPlacement(tk::BuildContext& context, const tk::Rect& anchor,
                                  tk::ViewPtr panel)
    {
        const QuorlPopover::Props& props = view().props();
        const tk::MediaQueryData* media =
            tk::MediaQuery::maybeOf(context, tk::MediaQueryAspect::padding);
        if (props.matchAnchorWidth)
            panel = tk::make<tk::SizedBox>({.width = anchor.width(), .child = std::move(panel)});
        else if (props.fitsContentWidth)
            panel = tk::make<tk::IntrinsicWidth>({.child = std::move(panel)});
        return tk::make<tk::CustomSingleChildLayout>({
            .delegate = std::make_shared<QuorlPopoverLayout>(QuorlPopoverLayout::Placement{
                .anchor = anchor,
                .fitsContentWidth = props.fitsContentWidth,
                .above = props.above,
                .align = props.align,
                .offset = props.offset,
                .padding = media ? media->padding : tk::EdgeInsets{},
            }),
            .child = std::move(panel),
        });
    }

    tk::LayerLinkPtr m_link = std::make_shared<tk::LayerLink>();
    // The anchor as last built, and what the panel was built from then.
    tk::ViewPtr m_anchored;
    QuorlPopover::Props m_panelProps;
    tk::OverlayPortalController m_portal;
    // Its address names the tap group of anchor and panel.
    std::unique_ptr<char> m_tapGroup = std::make_unique<char>();
    QuorlListener m_listener = makeQuorlListener([this] { onOpenChanged(); });
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlPopover::createState() const
{
    return std::make_unique<PopoverState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlPopover)
