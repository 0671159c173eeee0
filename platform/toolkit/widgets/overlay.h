#pragma once

// The overlay: a stack of entries drawn above the page, each built by its own builder, so that
// floating things (dialogs, popups, tooltips, toasts) are not clipped by the views that opened
// them. The navigator keeps its routes in one; Overlay::of finds the nearest (or the root one).
//
// Every entry fills the overlay (an entry that places its content puts it in a Stack of its own).
// Later entries lie above earlier ones. An opaque
// entry hides those below it: they are not built, unless they `maintainState`, in which case they
// stay built offstage with their tickers off.
//
// OverlayPortal shows a view in the nearest overlay while its controller says so, built from the
// portal's view (the portal must sit below an Overlay; without one nothing shows). The overlay
// child is built in the overlay's place in the tree, so it inherits from above the overlay.
//
// Entries are shared objects owned by whoever inserted them (a route, a tooltip, a portal); the
// overlay holds them while they are inserted. Used on the engine's thread only.

#include "toolkit/widgets/component.h"

#include <functional>
#include <memory>
#include <vector>

namespace tk {

class OverlayState;
class OverlayEntryViewState;

class OverlayEntry {
public:
    struct Options {
        std::function<ViewPtr(BuildContext&)> builder{};
        bool opaque = false;
        bool maintainState = false;
    };
    explicit OverlayEntry(Options options);
    ~OverlayEntry();
    OverlayEntry(const OverlayEntry&) = delete;
    OverlayEntry& operator=(const OverlayEntry&) = delete;

    // Takes the entry out of its overlay; nothing when it is in none.
    void remove();
    // Builds the entry again at the next frame (its builder may read new state).
    void markNeedsBuild();
    bool opaque() const { return m_options.opaque; }
    void setOpaque(bool opaque);
    bool maintainState() const { return m_options.maintainState; }
    // Whether the entry is in an overlay.
    bool inserted() const { return m_overlay != nullptr; }
    // Whether its view is built (onstage, or offstage kept).
    bool mounted() const { return m_viewState != nullptr; }

private:
    friend class OverlayState;
    friend class OverlayEntryViewState;
    Options m_options;
    OverlayState* m_overlay = nullptr;
    OverlayEntryViewState* m_viewState = nullptr;
    KeyPtr m_key;
    ViewPtr m_view;
};

using OverlayEntryPtr = std::shared_ptr<OverlayEntry>;

class Overlay final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<OverlayEntryPtr> initialEntries{};
    };
    TK_VIEW_CLASS(Overlay)
    TK_VIEW_FACTORY(Overlay)
    explicit Overlay(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // The nearest overlay above `context` (the farthest with `root`), or null.
    static OverlayState* maybeOf(BuildContext& context, bool root = false);

private:
    Props m_props;
};

class OverlayState final : public State<Overlay> {
public:
    ~OverlayState() override;

    // Inserts above `above`, or below `below`, or on top when neither is given (or not here).
    void insert(const OverlayEntryPtr& entry, const OverlayEntryPtr& below = {},
                const OverlayEntryPtr& above = {});
    void insertAll(const std::vector<OverlayEntryPtr>& entries, const OverlayEntryPtr& below = {},
                   const OverlayEntryPtr& above = {});
    const std::vector<OverlayEntryPtr>& entries() const { return m_entries; }

    void initState() override;
    void dispose() override;
    ViewPtr build(BuildContext& context) override;

private:
    friend class OverlayEntry;
    void removeEntry(OverlayEntry& entry);
    void entriesChanged();
    std::size_t insertionIndex(const OverlayEntryPtr& below, const OverlayEntryPtr& above) const;

    std::vector<OverlayEntryPtr> m_entries;
};

// Shows and hides the child of the OverlayPortal it is attached to.
class OverlayPortalController {
public:
    void show();
    void hide();
    bool isShowing() const;

private:
    friend class OverlayPortalState;
    class OverlayPortalState* m_portal = nullptr;
};

class OverlayPortal final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        // Owned by the caller; outlives the portal or is detached with it.
        OverlayPortalController* controller = nullptr;
        // Built in the overlay while shown.
        std::function<ViewPtr(BuildContext&)> overlayChildBuilder{};
        ViewPtr child{};
        // The root overlay rather than the nearest.
        bool rootOverlay = false;
    };
    TK_VIEW_CLASS(OverlayPortal)
    TK_VIEW_FACTORY(OverlayPortal)
    explicit OverlayPortal(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
