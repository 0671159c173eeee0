/*
 * Carries an on/off switch for animations down the view tree and applies it to tickers.
 * TickerModeState combines its own flag with the scope above and publishes the result through a
 * TickerModeScope, as a plain value and as a notifier it owns. TickerProviderState follows the
 * nearest notifier and mutes or unmutes the tickers it has made, which take themselves off its
 * list when destroyed.
 */
#include "toolkit/widgets/ticker_provider.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/media_query.h"

#include <algorithm>

namespace tk {

namespace {

// What a TickerMode publishes below it: the effective switch and its notifier.
class TickerModeScope final : public InheritedView {
public:
    struct Props {
        bool enabled = true;
        quorl::ValueNotifier<bool>* notifier = nullptr;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(TickerModeScope)
    explicit TickerModeScope(Props props)
        : InheritedView(nullptr, props.child)
        , m_props(props)
    {}
    const Props& props() const { return m_props; }
    // A different notifier counts as a change even when the value is equal, since dependents must
    // move their listeners to the new object.
    bool updateShouldNotify(const InheritedView& oldView) const override
    {
        const auto& old = static_cast<const TickerModeScope&>(oldView).m_props;
        return old.enabled != m_props.enabled || old.notifier != m_props.notifier;
    }

private:
    Props m_props;
};

class TickerModeState final : public State<TickerMode> {
public:
    void didChangeDependencies() override { update(); }
    void didUpdateView(const View&) override { update(); }
    ViewPtr build(BuildContext&) override
    {
        return make<TickerModeScope>({.enabled = m_notifier.value(),
                                      .notifier = &m_notifier,
                                      .child = view().props().child});
    }

private:
    // A nested mode cannot switch on what an outer one switched off: parent false with own true
    // gives false. Reading the parent through of() registers the dependency that brings this state
    // back here when the parent changes.
    void update()
    {
        const bool parentEnabled = TickerMode::of(context());
        m_notifier.setValue(parentEnabled && view().props().enabled);
    }

    quorl::ValueNotifier<bool> m_notifier{true};
};

} // namespace

std::unique_ptr<StateBase> TickerMode::createState() const
{
    return std::make_unique<TickerModeState>();
}

bool TickerMode::of(BuildContext& context)
{
    const auto* scope = context.dependOn<TickerModeScope>();
    return scope ? scope->props().enabled : true;
}

quorl::ValueNotifier<bool>* TickerMode::notifierOf(BuildContext& context)
{
    const auto* scope = context.dependOn<TickerModeScope>();
    return scope ? scope->props().notifier : nullptr;
}

// A ticker that leaves its state's list when destroyed (if the state is still there).
class TickerProviderState::StateTicker final : public Ticker {
public:
    StateTicker(TickerProviderState& owner, Ticker::TickCallback onTick)
        : Ticker(owner.context().binding().scheduler(), std::move(onTick))
        , m_owner(owner)
        , m_ownerLifetime(owner.m_lifetime.watch())
    {}
    // A ticker may outlive its state, and m_owner is then a dangling reference, so the list is
    // touched only while the watch reports the owner alive.
    ~StateTicker() override
    {
        if (m_ownerLifetime.alive())
            std::erase(m_owner.m_tickers, this);
    }

private:
    TickerProviderState& m_owner;
    quorl::LifetimeWatch m_ownerLifetime;
};

TickerProviderState::TickerProviderState() = default;
TickerProviderState::~TickerProviderState() = default;

std::unique_ptr<Ticker> TickerProviderState::createTicker(Ticker::TickCallback onTick)
{
    // Tickers made in initState come before the first didChangeDependencies: look up the
    // surroundings without a dependency (didChangeDependencies registers it right after).
    if (!m_modeResolved) {
        const auto* scope = context().find<TickerModeScope>();
        follow(scope ? scope->props().notifier : nullptr);
        const auto* media = context().find<MediaQuery>();
        m_animationsDisabled = media && media->data().disableAnimations;
    }
    auto ticker = std::make_unique<StateTicker>(*this, std::move(onTick));
    // Muted to match the current mode before it is handed out, because applyMute reaches only
    // tickers already in the list.
    ticker->setMuted(!tickersEnabled());
    m_tickers.push_back(ticker.get());
    return ticker;
}

void TickerProviderState::didChangeDependencies()
{
    follow(TickerMode::notifierOf(context()));
    m_animationsDisabled = MediaQuery::disableAnimationsOf(context());
}

bool TickerProviderState::tickersEnabled() const
{
    return m_mode ? m_mode->value() : true;
}

// The resolved flag is set before the early return: without any TickerMode the notifier is null,
// equal to the initial m_mode, and createTicker would otherwise repeat its lookup each time.
void TickerProviderState::follow(quorl::ValueNotifier<bool>* mode)
{
    m_modeResolved = true;
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_modeSubscription = mode ? mode->addListener([this] { applyMute(); }) : quorl::Subscription();
    // Applied at once, since the new notifier may already hold a different value and would not
    // announce it.
    applyMute();
}

void TickerProviderState::applyMute()
{
    const bool muted = !tickersEnabled();
    for (Ticker* ticker : m_tickers)
        ticker->setMuted(muted);
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::TickerMode)
