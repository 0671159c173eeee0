/*
 * Decides, for each pointer, which competing recogniser gets the gesture. add fills an arena,
 * close lets it decide, and resolve, remove, sweep or cancel bring the decision about, with
 * tryToResolve looking again after a closed arena loses a member. A deciding method takes the
 * arena out of m_arenas before it tells the members, so calls they make back for that pointer find
 * nothing left to decide. A shared pointer held meanwhile lets the arena outlive its map entry.
 */
#include "toolkit/gestures/arena.h"

#include "toolkit/foundation/issues.h"

#include "engine/microtask_queue.h"

#include <algorithm>

namespace tk {

GestureArenaMember::~GestureArenaMember() = default;

// A default-made entry has no manager and does nothing. The entry holds plain pointers, so manager
// and member must outlive its use.
void GestureArenaEntry::resolve(GestureDisposition disposition) const
{
    if (m_manager)
        m_manager->resolve(m_pointer, *m_member, disposition);
}

GestureArenaManager::GestureArenaManager() = default;

GestureArenaManager::~GestureArenaManager() = default;

void GestureArenaManager::tellAccepted(const Member& member, int pointer)
{
    // The member pointer may dangle once the lifetime has ended, so this test comes before any use
    // of it.
    if (!member.lifetime.alive())
        return;
    // guarded keeps one throwing member from stopping the calls to the rest.
    guarded(QStringLiteral("a gesture recogniser accepting"),
            [&] { member.member->acceptGesture(pointer); });
}

void GestureArenaManager::tellRejected(const Member& member, int pointer)
{
    if (!member.lifetime.alive())
        return;
    guarded(QStringLiteral("a gesture recogniser rejecting"),
            [&] { member.member->rejectGesture(pointer); });
}

bool GestureArenaManager::containsMember(const Arena& arena, const GestureArenaMember& member)
{
    return std::any_of(arena.members.begin(), arena.members.end(),
                       [&](const Member& m) { return m.member == &member; });
}

void GestureArenaManager::eraseMember(Arena& arena, const GestureArenaMember& member)
{
    std::erase_if(arena.members, [&](const Member& m) { return m.member == &member; });
    // tryToResolve dereferences eagerWinner, so it must not name a member that has left.
    if (arena.eagerWinner == &member)
        arena.eagerWinner = nullptr;
}

GestureArenaEntry GestureArenaManager::add(int pointer, GestureArenaMember& member)
{
    ArenaPtr& arena = m_arenas[pointer];
    if (!arena)
        arena = std::make_shared<Arena>();
    // Joining twice keeps the first place, which matters because sweep picks the front member.
    if (!containsMember(*arena, member))
        arena->members.push_back({&member, member.lifetime()});
    return GestureArenaEntry(*this, pointer, member);
}

void GestureArenaManager::close(int pointer)
{
    auto it = m_arenas.find(pointer);
    if (it == m_arenas.end())
        return;
    const ArenaPtr arena = it->second;
    arena->isOpen = false;
    tryToResolve(pointer, arena);
}

void GestureArenaManager::sweep(int pointer)
{
    auto it = m_arenas.find(pointer);
    if (it == m_arenas.end())
        return;
    const ArenaPtr arena = it->second;
    if (arena->isHeld) {
        arena->hasPendingSweep = true;
        return;
    }
    m_arenas.erase(it);
    if (arena->members.empty())
        return;
    // With members A, B and C, A wins, then B and C lose, in the order they joined.
    tellAccepted(arena->members.front(), pointer);
    for (std::size_t i = 1; i < arena->members.size(); ++i)
        tellRejected(arena->members[i], pointer);
}

void GestureArenaManager::hold(int pointer)
{
    if (auto it = m_arenas.find(pointer); it != m_arenas.end())
        it->second->isHeld = true;
}

void GestureArenaManager::release(int pointer)
{
    auto it = m_arenas.find(pointer);
    if (it == m_arenas.end())
        return;
    // Cleared first, or sweep would see the hold and postpone itself again.
    it->second->isHeld = false;
    if (it->second->hasPendingSweep)
        sweep(pointer);
}

void GestureArenaManager::cancel(int pointer)
{
    auto it = m_arenas.find(pointer);
    if (it == m_arenas.end())
        return;
    const ArenaPtr arena = it->second;
    m_arenas.erase(it);
    for (const Member& member : arena->members)
        tellRejected(member, pointer);
}

void GestureArenaManager::discardClosed(int pointer)
{
    auto it = m_arenas.find(pointer);
    if (it != m_arenas.end() && !it->second->isOpen)
        cancel(pointer);
}

void GestureArenaManager::remove(int pointer, GestureArenaMember& member)
{
    auto it = m_arenas.find(pointer);
    if (it == m_arenas.end())
        return;
    const ArenaPtr arena = it->second;
    eraseMember(*arena, member);
    if (!arena->isOpen)
        tryToResolve(pointer, arena);
}

void GestureArenaManager::removeEverywhere(GestureArenaMember& member)
{
    // Gathered first, because remove can erase entries of m_arenas while it is being walked.
    std::vector<int> pointers;
    for (const auto& [pointer, arena] : m_arenas) {
        if (containsMember(*arena, member))
            pointers.push_back(pointer);
    }
    for (int pointer : pointers)
        remove(pointer, member);
}

void GestureArenaManager::resolve(int pointer, GestureArenaMember& member,
                                  GestureDisposition disposition)
{
    auto it = m_arenas.find(pointer);
    if (it == m_arenas.end())
        return; // already decided
    const ArenaPtr arena = it->second;
    if (!containsMember(*arena, member))
        return;
    if (disposition == GestureDisposition::rejected) {
        // Erased before it is told: a recogniser that answers rejectGesture by rejecting again, as
        // the double tap does, is no longer found and the call ends.
        eraseMember(*arena, member);
        tellRejected({&member, member.lifetime()}, pointer);
        if (!arena->isOpen)
            tryToResolve(pointer, arena);
        return;
    }
    if (arena->isOpen) {
        // The first acceptance while open is kept; later ones are ignored.
        if (!arena->eagerWinner)
            arena->eagerWinner = &member;
        return;
    }
    resolveInFavorOf(pointer, arena, member);
}

// Two or more members with no early acceptance leave the arena undecided until a member resolves
// or leaves, or the pointer is swept or cancelled.
void GestureArenaManager::tryToResolve(int pointer, const ArenaPtr& arena)
{
    if (arena->members.size() == 1) {
        // Later in this turn, so the last member may still reject first.
        quorl::scheduleMicrotask(
            m_lifetime.bind([this, pointer, arena] { resolveByDefault(pointer, arena); }));
    } else if (arena->members.empty()) {
        // The pointer id may by now belong to a newer arena, which must stay.
        auto it = m_arenas.find(pointer);
        if (it != m_arenas.end() && it->second == arena)
            m_arenas.erase(it);
    } else if (arena->eagerWinner) {
        resolveInFavorOf(pointer, arena, *arena->eagerWinner);
    }
}

void GestureArenaManager::resolveByDefault(int pointer, const ArenaPtr& arena)
{
    auto it = m_arenas.find(pointer);
    // Between queueing and running, a sweep, an acceptance or a rejection may have settled this
    // arena, so its state is checked again.
    if (it == m_arenas.end() || it->second != arena || arena->members.size() != 1)
        return;
    m_arenas.erase(it);
    tellAccepted(arena->members.front(), pointer);
}

void GestureArenaManager::resolveInFavorOf(int pointer, const ArenaPtr& arena,
                                           GestureArenaMember& winner)
{
    auto it = m_arenas.find(pointer);
    if (it != m_arenas.end() && it->second == arena)
        m_arenas.erase(it);
    // Losers are told before the winner, unlike in sweep, where the winner comes first.
    for (const Member& member : arena->members) {
        if (member.member != &winner)
            tellRejected(member, pointer);
    }
    tellAccepted({&winner, winner.lifetime()}, pointer);
}

bool GestureArenaManager::isOpen(int pointer) const
{
    auto it = m_arenas.find(pointer);
    return it != m_arenas.end() && it->second->isOpen;
}

bool GestureArenaManager::isHeld(int pointer) const
{
    auto it = m_arenas.find(pointer);
    return it != m_arenas.end() && it->second->isHeld;
}

std::size_t GestureArenaManager::memberCount(int pointer) const
{
    auto it = m_arenas.find(pointer);
    return it == m_arenas.end() ? 0 : it->second->members.size();
}

} // namespace tk
