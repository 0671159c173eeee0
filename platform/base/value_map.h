#pragma once

// A map from Value to Value that keeps its keys in first-insertion order, as script-language maps
// and JSON objects in documents do. Setting an existing key replaces its value in place; removing
// a key keeps the order of the others.
//
// The entries lie in one array in their order. Small maps (the common case for JSON objects and
// parameters) are searched linearly; once a map grows past a handful of entries, a hash index of
// entry positions (one more array, open addressing) finds keys.
//
// A map made by withRoom() keeps its first entries in the same allocation as itself, so that a
// reader turning a document into maps allocates once per small object instead of twice. Past that
// room the entries move to an array of their own, as any map's do.

#include "base/value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace quorl {

class ValueMap {
public:
    using Entry = std::pair<Value, Value>;
    using const_iterator = const Entry*;

    ValueMap() = default;
    ValueMap(const ValueMap& other);
    ValueMap& operator=(const ValueMap& other);
    // Takes the other map's entry array when it has one of its own; entries in the other map's
    // room are moved one by one.
    ValueMap(ValueMap&& other) noexcept;
    ValueMap& operator=(ValueMap&& other) noexcept;
    ~ValueMap();

    // A new, empty map with room for `capacity` entries in its own allocation, for a reader that
    // knows how many entries an object has before it fills it. Large capacities get an ordinary
    // map with that many entries reserved.
    [[nodiscard]] static MapRef withRoom(std::size_t capacity);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void reserve(std::size_t n);

    bool contains(const Value& key) const { return indexOf(key) >= 0; }
    // The value under the key, or null when absent.
    Value value(const Value& key) const;
    // The value under the key, or nullptr when absent.
    const Value* find(const Value& key) const;
    Value* find(const Value& key);

    // Sets the value; a new key goes to the end, an existing one keeps its place.
    void insert(Value key, Value value);
    // Adds an entry at the end without looking for its key first, for a reader that has already
    // told its keys apart: the key must not be in the map (a repeated key would be found in one
    // place and listed in two). Takes both values over, as a reader hands them on.
    void insertNew(Value&& key, Value&& value);
    // As insertNew, with the key and the value made right where the entry lies by `makeKey` and
    // `makeValue` (each called once, the key first), so that a reader building a document moves
    // neither: each returns a Value.
    template <class MakeKey, class MakeValue>
    void insertNewMade(MakeKey&& makeKey, MakeValue&& makeValue);
    // Removes the key; returns whether it was there.
    bool remove(const Value& key);
    void clear();

    const_iterator begin() const { return m_entries; }
    const_iterator end() const { return m_entries + m_size; }
    const Entry& at(std::size_t i) const { return m_entries[i]; }
    Value& valueAt(std::size_t i) { return m_entries[i].second; }

protected:
    // For a subclass that carries storage for `capacity` entries: the map fills that first. The
    // storage must outlive the entries in it, so the subclass calls leaveRoom() when it goes.
    void useRoom(void* room, std::size_t capacity);
    // Destroys the entries if they still lie in the room and leaves the map empty.
    void leaveRoom();

private:
    static constexpr std::size_t kLinearLimit = 16;

    std::ptrdiff_t indexOf(const Value& key) const;
    std::ptrdiff_t indexedFind(const Value& key) const;
    void append(Value&& key, Value&& value);
    // Adds a new key at the end and keeps the index up to date.
    void appendAndIndex(Value&& key, Value&& value);
    void checkKeyIsNew(const Value& key) const;
    void addToIndex(std::size_t position);
    void rebuildIndex();
    std::size_t slotCount() const;

    // Moves the entries to an array of their own with room for `capacity`.
    void moveEntriesTo(std::size_t capacity);
    void destroyEntries();
    void releaseEntryArray();

    // m_size entries, in an array of m_capacity; the array is the map's own unless
    // m_entriesInRoom says it lies in a subclass's room.
    // Counts of 32 bits keep the map as small as a vector's three pointers; the index holds 32-bit
    // positions anyway.
    Entry* m_entries = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
    bool m_entriesInRoom = false;
    // Present only when the map is larger than kLinearLimit: slotCount() slots, each 0 when free
    // or an entry's position plus one. The slot count follows from the entry count, so only the
    // slots are stored.
    std::unique_ptr<std::uint32_t[]> m_slots;
};

// A map whose first N entries lie inside the map itself: a map made by withRoom() (in the same
// allocation as its owner) or a member of a holder whose maps are mostly that small (an element's
// parameters), which then takes no allocation for them. Past the room the entries move to an
// array of their own, as any map's do, and the room stays unused. Assigning replaces the entries
// as for any map.
template <std::size_t N> class ValueMapWithRoom final : public ValueMap {
public:
    ValueMapWithRoom() { useRoom(m_room, N); }
    ValueMapWithRoom(const ValueMapWithRoom&) = delete;
    ValueMapWithRoom& operator=(const ValueMapWithRoom& other)
    {
        ValueMap::operator=(other);
        return *this;
    }
    ValueMapWithRoom& operator=(ValueMapWithRoom&& other) noexcept
    {
        ValueMap::operator=(std::move(other));
        return *this;
    }
    ValueMapWithRoom& operator=(const ValueMap& other)
    {
        ValueMap::operator=(other);
        return *this;
    }
    ValueMapWithRoom& operator=(ValueMap&& other) noexcept
    {
        ValueMap::operator=(std::move(other));
        return *this;
    }
    ~ValueMapWithRoom() { leaveRoom(); }

private:
    alignas(ValueMap::Entry) std::byte m_room[N * sizeof(ValueMap::Entry)];
};

inline void ValueMap::insertNew(Value&& key, Value&& value)
{
#ifndef NDEBUG
    checkKeyIsNew(key);
#endif
    // A reader filling the room it asked for adds entries here, without a call.
    if (m_size < m_capacity && m_size < kLinearLimit) {
        ::new (static_cast<void*>(m_entries + m_size)) Entry(std::move(key), std::move(value));
        ++m_size;
        return;
    }
    appendAndIndex(std::move(key), std::move(value));
}

// A Value made where it is needed: initialising a Value from this calls `make`, whose result
// becomes that Value without a move.
template <class Make> struct ValueMadeInPlace {
    Make& make;
    operator Value() const { return make(); }
};

template <class MakeKey, class MakeValue>
void ValueMap::insertNewMade(MakeKey&& makeKey, MakeValue&& makeValue)
{
    if (m_size < m_capacity && m_size < kLinearLimit) {
        ::new (static_cast<void*>(m_entries + m_size))
            Entry(ValueMadeInPlace<MakeKey>{makeKey}, ValueMadeInPlace<MakeValue>{makeValue});
#ifndef NDEBUG
        checkKeyIsNew(m_entries[m_size].first);
#endif
        ++m_size;
        return;
    }
    Value key = makeKey();
    Value value = makeValue();
    insertNew(std::move(key), std::move(value));
}

} // namespace quorl
