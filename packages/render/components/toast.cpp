/*
 * Shows one message at a time on an overlay and takes it out again when its fade-out has ended.
 * show() removes the toast recorded in the engine's slot, builds an entry and the view inside it,
 * records the new entry and inserts it. From there the layer's state drives itself: it fades in,
 * holds on a timer, runs the animation backwards, and calls the done step it was given. That step
 * removes the entry, and clears the slot if the slot still names that entry. The slot is shared by
 * show(), the done step and isShowing(), and belongs to the current engine.
 */
#include "render/components/toast.h"

#include "render/components/icon_font_registry.h"

#include "engine/engine_context.h"
#include "engine/timer.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/interval.h"
#include "toolkit/material/material.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/theme_data.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

#include <vector>

namespace quorl {

namespace {

// The toast showing in the engine; the overlay owns its entry.
struct CurrentToast {
    // Weak, so the slot does not keep a removed entry alive; once the entry is destroyed, lock()
    // gives null, which reads as no toast.
    std::weak_ptr<tk::OverlayEntry> entry;
};

CurrentToast& currentToast()
{
    return EngineContext::require().slot<CurrentToast>();
}

class ToastLayer final : public tk::StatefulView {
public:
    struct Props {
        QString message{};
        QString icon{};
        std::optional<QString> iconFont{};
        Duration duration{};
        // Takes the toast out when its fade-out has ended.
        std::function<void()> done{};
    };
    TK_VIEW_CLASS(ToastLayer)
    explicit ToastLayer(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class ToastLayerState final : public tk::AnimatedState<ToastLayer> {
public:
    void initState() override
    {
        m_controller = std::make_shared<tk::AnimationController>(
            *this, tk::AnimationController::Options{.duration = QuorlToast::kFadeDuration});
        m_opacity =
            std::make_shared<tk::CurvedAnimation>(m_controller, tk::curveRef(tk::Curves::easeOut));
        m_controller->forward();
        // The fade-in does not trigger this: dismissed is the state reached when reverse() has run
        // all the way back, so the done step waits for the end of the fade-out.
        m_status = m_controller->addStatusListener([this](tk::AnimationStatus status) {
            if (status == tk::AnimationStatus::dismissed && view().props().done)
                view().props().done();
        });
        // The timer starts together with the fade-in, so the fade's length is added to keep the
        // full stay. With the defaults, 2000 + 160 gives 2160 ms until the fade-out starts, and
        // the toast is gone at about 2320 ms.
        const Duration hold{view().props().duration.microseconds +
                            QuorlToast::kFadeDuration.microseconds};
        m_hold = Timer::singleShot(hold, [this] {
            // dispose() resets the controller, so the callback must not reach for it once the
            // state is unmounted.
            if (mounted())
                m_controller->reverse();
        });
    }

    void dispose() override
    {
        // The timer and the status listener both capture this and use the controller, so they are
        // ended before the controller is released.
        m_hold.cancel();
        m_status = {};
        m_controller.reset();
        m_opacity.reset();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        // Pinning left and right gives the toast the full width to place its card in, with a gap
        // of 32 below. The height factor of 1 ties the Align's height to the card's own.
        return tk::make<tk::Stack>({
            .clipBehavior = tk::Clip::none,
            .children = {tk::make<tk::Positioned>({
                .left = 0.0,
                .right = 0.0,
                .bottom = 32.0,
                .child = tk::make<tk::IgnorePointer>({
                    .child = tk::make<tk::FadeTransition>({
                        .opacity = m_opacity,
                        .child = tk::make<tk::Align>({
                            .heightFactor = 1.0,
                            .child = tk::make<tk::Material>({
                                .type = tk::MaterialType::transparency,
                                .child = card(context),
                            }),
                        }),
                    }),
                }),
            })},
        });
    }

private:
    // Builds the visible box: an optional icon and gap, then the message. The colours are the
    // theme's inverse surface pair, read during build, so the card stands out from the ordinary
    // surface.
    tk::ViewPtr card(tk::BuildContext& context) const
    {
        const ToastLayer::Props& props = view().props();
        const tk::ColorScheme scheme = tk::Theme::of(context).colorScheme;
        const tk::Color ink = scheme.onInverseSurface;
        std::vector<tk::ViewPtr> row;
        if (!props.icon.isEmpty()) {
            const IconFontRegistry& fonts = IconFontRegistry::instance();
            // A font name without a registered spec falls back to the default spec, so the icon
            // text has a family to be drawn with.
            const IconFontSpec spec = fonts.specFor(props.iconFont).value_or(fonts.defaultSpec());
            row.push_back(tk::make<tk::Text>({
                .data = fonts.ligature(props.icon, props.iconFont),
                .style = tk::TextStyle{.color = ink, .fontFamily = spec.family, .fontSize = 16},
            }));
            row.push_back(tk::make<tk::SizedBox>({.width = 8.0}));
        }
        // Flexible lets a long message take the width that is left and wrap there, while the row's
        // minimum main size keeps the card of a short message narrow.
        row.push_back(
            tk::make<tk::Flexible>({.child = tk::make<tk::Text>({
                                        .data = props.message,
                                        .style = tk::TextStyle{.color = ink, .fontSize = 13},
                                    })}));
        return tk::make<tk::Container>({
            .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::symmetric(16, 12)),
            .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                .color = scheme.inverseSurface,
                .borderRadius = tk::BorderRadius::circular(10),
                .boxShadow = {tk::BoxShadow{
                    .color = tk::Color(0x40000000), .offset = {0, 8}, .blurRadius = 24}},
            }),
            .margin = tk::EdgeInsetsGeometry(tk::EdgeInsets::symmetric(24, 0)),
            .child = tk::make<tk::Row>(
                {.mainAxisSize = tk::MainAxisSize::min, .children = std::move(row)}),
        });
    }

    tk::AnimationControllerPtr m_controller;
    tk::AnimationPtr m_opacity;
    Subscription m_status;
    Timer m_hold;
};

std::unique_ptr<tk::StateBase> ToastLayer::createState() const
{
    return std::make_unique<ToastLayerState>();
}

} // namespace

void QuorlToast::show(tk::BuildContext& context, const QString& message, Options options)
{
    // Looked up before the old toast is touched: when there is no overlay to show the new one on,
    // a toast already showing stays.
    tk::OverlayState* overlay = tk::Overlay::maybeOf(context, true);
    if (!overlay)
        return;
    CurrentToast& current = currentToast();
    // The locked pointer keeps the entry alive for the whole of remove(), even if the overlay
    // drops its own reference there.
    if (tk::OverlayEntryPtr showing = current.entry.lock())
        showing->remove();
    current.entry.reset();

    // The layer's done step names its own entry, so the view is made after the entry.
    auto layer = std::make_shared<tk::ViewPtr>();
    // The builder captures the shared box and not the view, which does not exist yet. The box is
    // filled below, before the entry is inserted, so the builder does not meet an empty one.
    auto entry = std::make_shared<tk::OverlayEntry>(
        tk::OverlayEntry::Options{.builder = [layer](tk::BuildContext&) { return *layer; }});
    // Weak to avoid a cycle: the entry owns its builder, the builder the box, the box the view,
    // and the view the done step. A strong pointer in that step would keep all of them alive for
    // good.
    std::weak_ptr<tk::OverlayEntry> self = entry;
    auto done = [self] {
        // The strong pointer also protects the running step, since this closure is itself owned
        // through the entry that is being removed.
        tk::OverlayEntryPtr ended = self.lock();
        if (!ended)
            return;
        CurrentToast& slot = currentToast();
        // If toast A was replaced by B and A's step still runs, the slot names B and is left
        // alone; A then removes just its own entry.
        if (slot.entry.lock() == ended)
            slot.entry.reset();
        ended->remove();
    };
    *layer = tk::make<ToastLayer>({
        .message = message,
        .icon = std::move(options.icon),
        .iconFont = std::move(options.iconFont),
        .duration = options.duration,
        .done = std::move(done),
    });
    // The slot does not own the entry; the local pointer keeps it alive until the overlay has
    // taken it.
    current.entry = entry;
    overlay->insert(entry);
}

bool QuorlToast::isShowing()
{
    // A live pointer is not enough, because someone may still hold an entry that has left the
    // overlay, so inserted() is asked as well.
    const tk::OverlayEntryPtr entry = currentToast().entry.lock();
    return entry && entry->inserted();
}

tk::BuildContext* QuorlToast::windowContext()
{
    tk::Element* root = tk::Binding::current().rootElement();
    if (!root)
        return nullptr;
    // The outermost overlay that holds something: its child sits below it.
    const auto firstChild = [](const tk::Element& element) {
        // The visit is not cut short; the first child is remembered and later ones are passed
        // over.
        tk::Element* first = nullptr;
        element.visitChildren([&first](tk::Element& child) {
            if (!first)
                first = &child;
        });
        return first;
    };
    // Breadth-first order finds the overlay nearest the root. One without children is skipped, as
    // it has no element to hand back, and the child is returned because show() looks for an
    // overlay above the context it gets.
    tk::Element* overlay = root->findBreadthFirst([&firstChild](const tk::Element& element) {
        return dynamic_cast<const tk::Overlay*>(&element.view()) && firstChild(element);
    });
    return overlay ? firstChild(*overlay) : nullptr;
}

} // namespace quorl
