/*
 * Keeps the guest flag, the account key and its followers in one per-engine slot, which the
 * setters reach through state() and so need a current engine.
 */
#include "plugin_manager/preview_guest.h"

#include "engine/engine_context.h"

#include <vector>

namespace quorl {

namespace {

struct PreviewGuestState {
    bool isPreviewGuest = false;
    std::optional<QString> accountKey;
    bool accountSet = false;
    std::vector<std::function<void(const std::optional<QString>&)>> followers;
};

PreviewGuestState& state()
{
    return EngineContext::require().slot<PreviewGuestState>();
}

} // namespace

bool isPreviewGuest()
{
    EngineContext* engine = EngineContext::current();
    // Reading needs no engine: without one, or without a stored state, the answer is false.
    const PreviewGuestState* guest = engine ? engine->findSlot<PreviewGuestState>() : nullptr;
    return guest && guest->isPreviewGuest;
}

void markPreviewGuest()
{
    state().isPreviewGuest = true;
}

void setPreviewGuestAccount(std::optional<QString> key)
{
    PreviewGuestState& guest = state();
    guest.accountKey = key;
    // Tells "no key delivered yet" apart from a delivered key that is empty.
    guest.accountSet = true;
    // A copy, because a follower may register another one and so reallocate the list during the
    // walk.
    const auto followers = guest.followers;
    for (const auto& follower : followers)
        follower(key);
}

void followPreviewGuestAccount(std::function<void(const std::optional<QString>& key)> follower)
{
    PreviewGuestState& guest = state();
    guest.followers.push_back(follower);
    if (guest.accountSet)
        follower(guest.accountKey);
}

} // namespace quorl
