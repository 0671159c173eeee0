/*
 * Keeps an ordered list of entries and builds it as one Stack, lowest entry first. Inserting,
 * removing or changing opacity updates the list or the entry, then asks the overlay to rebuild.
 * Each entry is shown by a small view whose state links itself to the entry, so markNeedsBuild()
 * can rebuild that entry alone. Entry, overlay and view state point at each other with raw
 * pointers, which are cleared as either end goes away. A portal drives the same path: its
 * controller calls the portal's state, which inserts or removes an entry of its own.
 */
#include "toolkit/widgets/overlay.h"

#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <algorithm>

namespace tk {

// The view of one entry: builds the entry's builder at the entry's place in the overlay.
class OverlayEntryView final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        OverlayEntry* entry = nullptr;
    };
    TK_VIEW_CLASS(OverlayEntryView)
    explicit OverlayEntryView(Props props)
        : StatefulView(props.key)
        , m_props(props)
    {}
    OverlayEntry* entry() const { return m_props.entry; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class OverlayEntryViewState final : public StateBase {
public:
    void initState() override
    {
        // Read only once here; build() then uses this copy, which the entry's destructor clears.
        m_entry = static_cast<const OverlayEntryView&>(viewBase()).entry();
        if (m_entry)
            m_entry->m_viewState = this;
    }
    void dispose() override
    {
        // Another view state may have linked itself to the entry in the meantime, and its link
        // must stay.
        if (m_entry && m_entry->m_viewState == this)
            m_entry->m_viewState = nullptr;
        m_entry = nullptr;
    }
    ViewPtr build(BuildContext& context) override
    {
        // The entry is null here once it was destroyed while its view was still in the tree; an
        // empty Stack stands in until the view goes.
        if (!m_entry || !m_entry->m_options.builder)
            return SizedBoxShrinkView();
        return m_entry->m_options.builder(context);
    }

private:
    friend class OverlayEntry;
    static ViewPtr SizedBoxShrinkView() { return make<Stack>({}); }
    OverlayEntry* m_entry = nullptr;
};

std::unique_ptr<StateBase> OverlayEntryView::createState() const
{
    return std::make_unique<OverlayEntryViewState>();
}

// OverlayEntry

OverlayEntry::OverlayEntry(Options options)
    : m_options(std::move(options))
    , m_key(uniqueKey())
{
    // Made once and reused in each overlay build. It holds a raw pointer back to this entry.
    m_view = make<OverlayEntryView>({.entry = this});
}

OverlayEntry::~OverlayEntry()
{
    // The view state can outlive the entry, so its pointer is cleared before it could build from a
    // dead one.
    if (m_viewState)
        m_viewState->m_entry = nullptr;
    if (m_overlay)
        m_overlay->removeEntry(*this);
}

void OverlayEntry::remove()
{
    if (m_overlay)
        m_overlay->removeEntry(*this);
}

void OverlayEntry::markNeedsBuild()
{
    if (m_viewState && m_viewState->mounted())
        m_viewState->setState();
}

void OverlayEntry::setOpaque(bool opaque)
{
    if (m_options.opaque == opaque)
        return;
    m_options.opaque = opaque;
    // Opacity decides which other entries get built, so the whole overlay rebuilds and not just
    // this entry.
    if (m_overlay)
        m_overlay->entriesChanged();
}

// Overlay

std::unique_ptr<StateBase> Overlay::createState() const
{
    return std::make_unique<OverlayState>();
}

OverlayState* Overlay::maybeOf(BuildContext& context, bool root)
{
    OverlayState* found = context.findAncestorState<OverlayState>();
    // Each round looks above the overlay found last, and the one with none above it is the root.
    // Without `root` the loop does not run and the nearest is returned.
    while (root && found && found->mounted()) {
        OverlayState* above = found->context().findAncestorState<OverlayState>();
        if (!above)
            break;
        found = above;
    }
    return found;
}

OverlayState::~OverlayState()
{
    for (const OverlayEntryPtr& entry : m_entries)
        entry->m_overlay = nullptr;
}

void OverlayState::initState()
{
    insertAll(view().props().initialEntries);
}

void OverlayState::dispose()
{
    for (const OverlayEntryPtr& entry : m_entries)
        entry->m_overlay = nullptr;
    m_entries.clear();
}

std::size_t OverlayState::insertionIndex(const OverlayEntryPtr& below,
                                         const OverlayEntryPtr& above) const
{
    // `below` wins when both are given and found. With entries A, B, C, passing B as `below` gives
    // 1, which pushes B up; passing it as `above` gives 2; neither gives 3.
    if (below) {
        auto it = std::find(m_entries.begin(), m_entries.end(), below);
        if (it != m_entries.end())
            return std::size_t(it - m_entries.begin());
    }
    if (above) {
        auto it = std::find(m_entries.begin(), m_entries.end(), above);
        if (it != m_entries.end())
            return std::size_t(it - m_entries.begin()) + 1;
    }
    return m_entries.size();
}

void OverlayState::insert(const OverlayEntryPtr& entry, const OverlayEntryPtr& below,
                          const OverlayEntryPtr& above)
{
    insertAll({entry}, below, above);
}

void OverlayState::insertAll(const std::vector<OverlayEntryPtr>& entries,
                             const OverlayEntryPtr& below, const OverlayEntryPtr& above)
{
    std::size_t index = insertionIndex(below, above);
    for (const OverlayEntryPtr& entry : entries) {
        if (!entry)
            continue;
        // An entry lives in one overlay at a time.
        entry->remove();
        // Removing the entry may have shortened this very list. Putting A on top of A, B starts
        // with index 2, but the list is only B by now, so the index drops to 1 and the result is
        // B, A.
        index = std::min(index, m_entries.size());
        m_entries.insert(m_entries.begin() + std::ptrdiff_t(index), entry);
        entry->m_overlay = this;
        // Moves past the entry just placed, so that a batch keeps its given order.
        ++index;
    }
    entriesChanged();
}

void OverlayState::removeEntry(OverlayEntry& entry)
{
    std::erase_if(m_entries, [&entry](const OverlayEntryPtr& e) { return e.get() == &entry; });
    entry.m_overlay = nullptr;
    entriesChanged();
}

void OverlayState::entriesChanged()
{
    // The list has already changed at this point; an unmounted state is just not asked to rebuild.
    if (mounted())
        setState();
}

ViewPtr OverlayState::build(BuildContext&)
{
    // Entries from the topmost opaque one up are on stage; those below only stay built when
    // they maintain their state, offstage and with their tickers off. Every built entry keeps
    // the same wrappers in both states, keyed by the entry, so moving between them keeps its
    // subtree in place.
    std::size_t firstOnstage = 0;
    // With A, opaque B and C this stops at 1: B and C are onstage, and A is built only if it
    // maintains its state. With no opaque entry it stays 0 and all are onstage.
    for (std::size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i]->opaque()) {
            firstOnstage = i;
            break;
        }
    }
    std::vector<ViewPtr> children;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const OverlayEntry& entry = *m_entries[i];
        const bool onstage = i >= firstOnstage;
        if (!onstage && !entry.maintainState())
            continue;
        children.push_back(make<TickerMode>(
            {.key = entry.m_key,
             .enabled = onstage,
             .child = make<Offstage>({.offstage = !onstage, .child = entry.m_view})}));
    }
    return make<Stack>(
        {.fit = StackFit::expand, .clipBehavior = Clip::none, .children = std::move(children)});
}

// OverlayPortal

class OverlayPortalState final : public State<OverlayPortal> {
public:
    void initState() override
    {
        // Created once and kept out of any overlay until show(). The builder reads the props when
        // it runs, so a new overlayChildBuilder needs no new entry.
        m_entry = std::make_shared<OverlayEntry>(
            OverlayEntry::Options{.builder = [this](BuildContext& context) -> ViewPtr {
                const auto& builder = view().props().overlayChildBuilder;
                return builder ? builder(context) : make<Stack>({});
            }});
        attach(view().props().controller);
    }
    void didUpdateView(const View& oldView) override
    {
        const auto* old = static_cast<const OverlayPortal&>(oldView).props().controller;
        if (old != view().props().controller) {
            // Detaches the old controller only if it still points here, since another portal may
            // have taken it over.
            if (old && old->m_portal == this)
                const_cast<OverlayPortalController*>(old)->m_portal = nullptr;
            attach(view().props().controller);
        }
        // The overlay child is built in the overlay's part of the tree, so an update of the portal
        // has to ask for its rebuild explicitly.
        m_entry->markNeedsBuild();
    }
    void dispose() override
    {
        // The entry's builder captures this state, so the entry leaves the overlay along with it.
        m_entry->remove();
        if (m_controller && m_controller->m_portal == this)
            m_controller->m_portal = nullptr;
    }
    ViewPtr build(BuildContext&) override { return view().props().child; }

    void show()
    {
        // Showing twice does nothing; inserting again would move the entry to the top.
        if (!mounted() || m_entry->inserted())
            return;
        // `rootOverlay` is read here only, so changing it while shown does not move the entry.
        if (OverlayState* overlay = Overlay::maybeOf(context(), view().props().rootOverlay))
            overlay->insert(m_entry);
    }
    void hide() { m_entry->remove(); }
    bool isShowing() const { return m_entry->inserted(); }

private:
    void attach(OverlayPortalController* controller)
    {
        m_controller = controller;
        // The last portal to attach wins; an earlier one is no longer driven by this controller.
        if (controller)
            controller->m_portal = this;
    }

    OverlayEntryPtr m_entry;
    OverlayPortalController* m_controller = nullptr;
};

std::unique_ptr<StateBase> OverlayPortal::createState() const
{
    return std::make_unique<OverlayPortalState>();
}

void OverlayPortalController::show()
{
    // A call made while no portal is attached is dropped, not kept for later.
    if (m_portal)
        m_portal->show();
}

void OverlayPortalController::hide()
{
    if (m_portal)
        m_portal->hide();
}

bool OverlayPortalController::isShowing() const
{
    return m_portal && m_portal->isShowing();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Overlay)
TK_DEFINE_VIEW_FACTORY(tk::OverlayPortal)
