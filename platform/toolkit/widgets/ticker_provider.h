#pragma once

// Tickers for states, and TickerMode, which stops the animations of a subtree that is not shown.
//
// TickerMode is a notifier scope: it publishes whether tickers below it may tick (its own
// `enabled` and every TickerMode above), both to dependents (TickerMode::of) and as a listenable
// (TickerMode::notifierOf) that code outside the build, such as a media player, listens to.
//
// TickerProviderState is the base of states that run animation controllers: the tickers it makes
// are muted while the nearest TickerMode is off, and it tells its controllers whether the user
// asked for reduced motion (the media query's disable-animations setting at its place). A state
// that overrides didChangeDependencies calls this base's version first.
//
// Used on the engine's thread only.

#include "toolkit/scheduler/ticker.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/inherited.h"

#include "async/notifier.h"

#include <vector>

namespace tk {

class TickerMode final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        bool enabled = true;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(TickerMode)
    TK_VIEW_FACTORY(TickerMode)
    explicit TickerMode(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // Whether tickers at `context` may tick (true without any TickerMode above); rebuilds the
    // caller when that changes.
    static bool of(BuildContext& context);
    // The listenable behind of(); null without a TickerMode above. Registers a dependency, so a
    // caller hears when it should listen to another notifier.
    static quorl::ValueNotifier<bool>* notifierOf(BuildContext& context);

private:
    Props m_props;
};

class TickerProviderState : public StateBase, public TickerProvider {
public:
    TickerProviderState();
    ~TickerProviderState() override;

    [[nodiscard]] std::unique_ptr<Ticker> createTicker(Ticker::TickCallback onTick) override;
    bool animationsDisabled() const override { return m_animationsDisabled; }
    void didChangeDependencies() override;

    // Whether this state's tickers may tick now.
    bool tickersEnabled() const;

private:
    class StateTicker;
    void follow(quorl::ValueNotifier<bool>* mode);
    void applyMute();

    std::vector<Ticker*> m_tickers;
    quorl::ValueNotifier<bool>* m_mode = nullptr;
    bool m_modeResolved = false;
    quorl::Subscription m_modeSubscription;
    bool m_animationsDisabled = false;
    quorl::LifetimeToken m_lifetime;
};

// A TickerProviderState with its view's type.
template <class V> class AnimatedState : public TickerProviderState {
protected:
    const V& view() const { return static_cast<const V&>(viewBase()); }
};

} // namespace tk
