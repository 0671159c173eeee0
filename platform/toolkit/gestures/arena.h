#pragma once

// The gesture arena: the recognisers that could claim a pointer compete, and exactly one wins.
//
// One arena per pointer. Recognisers join (add) while the pointer's down is dispatched; the arena
// closes after that. A member that accepts wins at once when the arena is closed (an acceptance
// while open is remembered and wins at close); a member that rejects leaves. When one member is
// left it wins (in a microtask, so a member may still reject first). On the pointer's up the
// arena is swept: the first remaining member wins, the others lose. A member may hold the arena
// (a double tap waiting for its second tap): the sweep is then postponed until release.
//
// Every decision ends in exactly one acceptGesture() for the winner and one rejectGesture() for
// each loser. Members that go away leave silently (remove). Owned by the GestureBinding; engine
// thread only.

#include "async/lifetime.h"

#include <map>
#include <memory>
#include <vector>

namespace tk {

enum class GestureDisposition { accepted, rejected };

class GestureArenaMember {
public:
    GestureArenaMember() = default;
    virtual ~GestureArenaMember();
    GestureArenaMember(const GestureArenaMember&) = delete;
    GestureArenaMember& operator=(const GestureArenaMember&) = delete;
    virtual void acceptGesture(int pointer) = 0;
    virtual void rejectGesture(int pointer) = 0;

    // Ends when the member is destroyed, so a decision in progress skips it.
    quorl::LifetimeWatch lifetime() const { return m_lifetime.watch(); }

private:
    quorl::LifetimeToken m_lifetime;
};

class GestureArenaManager;

// A member's ticket in one pointer's arena.
class GestureArenaEntry {
public:
    GestureArenaEntry() = default;
    GestureArenaEntry(GestureArenaManager& manager, int pointer, GestureArenaMember& member)
        : m_manager(&manager)
        , m_pointer(pointer)
        , m_member(&member)
    {}
    // Accepts or rejects the gesture for this member.
    void resolve(GestureDisposition disposition) const;
    int pointer() const { return m_pointer; }
    bool isValid() const { return m_manager != nullptr; }

private:
    GestureArenaManager* m_manager = nullptr;
    int m_pointer = 0;
    GestureArenaMember* m_member = nullptr;
};

class GestureArenaManager {
public:
    GestureArenaManager();
    ~GestureArenaManager();
    GestureArenaManager(const GestureArenaManager&) = delete;
    GestureArenaManager& operator=(const GestureArenaManager&) = delete;

    [[nodiscard]] GestureArenaEntry add(int pointer, GestureArenaMember& member);
    // No more members join; decides when it can.
    void close(int pointer);
    // The pointer went up: the first member wins unless the arena is held.
    void sweep(int pointer);
    void hold(int pointer);
    // Ends a hold; a sweep that waited runs now.
    void release(int pointer);
    // The pointer was cancelled: every member still in the arena loses.
    void cancel(int pointer);
    // A new down for a pointer id whose previous arena is closed but undecided (a held arena of
    // an id the device reuses): that arena's members lose, so the new sequence starts clean.
    void discardClosed(int pointer);
    // Takes the member out without telling it.
    void remove(int pointer, GestureArenaMember& member);
    // Takes the member out of every arena without telling it (it is being destroyed).
    void removeEverywhere(GestureArenaMember& member);

    void resolve(int pointer, GestureArenaMember& member, GestureDisposition disposition);

    bool hasArena(int pointer) const { return m_arenas.contains(pointer); }
    bool isOpen(int pointer) const;
    bool isHeld(int pointer) const;
    std::size_t memberCount(int pointer) const;

private:
    struct Member {
        GestureArenaMember* member;
        quorl::LifetimeWatch lifetime;
    };
    struct Arena {
        std::vector<Member> members;
        bool isOpen = true;
        bool isHeld = false;
        bool hasPendingSweep = false;
        GestureArenaMember* eagerWinner = nullptr;
    };
    using ArenaPtr = std::shared_ptr<Arena>;

    void tryToResolve(int pointer, const ArenaPtr& arena);
    void resolveByDefault(int pointer, const ArenaPtr& arena);
    void resolveInFavorOf(int pointer, const ArenaPtr& arena, GestureArenaMember& winner);
    static void tellAccepted(const Member& member, int pointer);
    static void tellRejected(const Member& member, int pointer);
    static bool containsMember(const Arena& arena, const GestureArenaMember& member);
    static void eraseMember(Arena& arena, const GestureArenaMember& member);

    std::map<int, ArenaPtr> m_arenas;
    // Ends with the manager, so microtasks queued for it do nothing.
    quorl::LifetimeToken m_lifetime;
};

} // namespace tk
