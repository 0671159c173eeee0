#include "base/value_map.h"

#include "base/checks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace quorl {

namespace {

// Entries move between arrays while the map grows; that must not fail half-way.
static_assert(std::is_nothrow_move_constructible_v<ValueMap::Entry>);
static_assert(alignof(ValueMap::Entry) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
// Documents hold many small maps; the map itself stays the size of a vector and a pointer.
static_assert(sizeof(ValueMap) <= 32);

// At least twice as many slots as entries keeps probe sequences short.
std::size_t slotCountFor(std::size_t entries)
{
    return std::max<std::size_t>(32, std::bit_ceil(2 * entries));
}

bool sameText(const QString& a, const QString& b)
{
    // Keys of one decoded document share their characters, so equal keys often share the pointer.
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

bool sameKey(const Value& stored, const Value& key)
{
    if (key.isString())
        return stored.isString() && sameText(stored.toString(), key.toString());
    return stored.sameKey(key);
}

// The room an array of `capacity` entries grows to: 2, 4, then by half again up to 16 (6, 9,
// 13, 16), then by doubling (32, 64, ...). Most maps built in code stop at a few entries, where
// the steps are doubling's. Doubling on to 16 left 16 entries' room for a record of 9: a document
// of such records built by insert took more memory and was slower to write out than the same
// records in arrays of their size. Larger maps double as before: growing them by half moved
// their entries more often and made building one of 200,000 entries slower.
std::size_t grownCapacity(std::size_t capacity)
{
    constexpr std::size_t kGrowByHalfBelow = 16;
    if (capacity < 4)
        return capacity == 0 ? 2 : 2 * capacity;
    if (capacity < kGrowByHalfBelow)
        return std::min(capacity + capacity / 2, kGrowByHalfBelow);
    return 2 * capacity;
}

// The largest room a map carries in its own allocation: objects of documents are mostly smaller,
// and a larger map has an index of its own anyway.
constexpr std::size_t kMaxRoomEntries = 16;

template <std::size_t N> MapRef makeMapWithRoom()
{
    return std::make_shared<ValueMapWithRoom<N>>();
}

// makeMapWithRoom<1> to makeMapWithRoom<kMaxRoomEntries>, by capacity minus one.
template <std::size_t... Indices>
constexpr std::array<MapRef (*)(), sizeof...(Indices)>
roomFactories(std::index_sequence<Indices...>)
{
    return {&makeMapWithRoom<Indices + 1>...};
}

constexpr auto kRoomFactories = roomFactories(std::make_index_sequence<kMaxRoomEntries>());

} // namespace

// ---- Making, copying and moving ----

MapRef ValueMap::withRoom(std::size_t capacity)
{
    if (capacity >= 1 && capacity <= kMaxRoomEntries)
        return kRoomFactories[capacity - 1]();
    auto map = std::make_shared<ValueMap>();
    map->reserve(capacity);
    return map;
}

ValueMap::ValueMap(const ValueMap& other)
{
    reserve(other.m_size);
    std::uninitialized_copy(other.begin(), other.end(), m_entries);
    m_size = other.m_size;
    if (other.m_slots)
        rebuildIndex();
}

ValueMap& ValueMap::operator=(const ValueMap& other)
{
    if (this == &other)
        return *this;
    // An empty map whose room fits the other's entries copies them there; while it is empty,
    // none of its values can hold `other`.
    if (m_size == 0 && m_entriesInRoom && other.m_size <= m_capacity) {
        m_slots.reset();
        std::uninitialized_copy(other.begin(), other.end(), m_entries);
        m_size = other.m_size;
        if (other.m_slots)
            rebuildIndex();
        return *this;
    }
    // Copied first: `other` may be held only by a value of this map.
    *this = ValueMap(other);
    return *this;
}

ValueMap::ValueMap(ValueMap&& other) noexcept
{
    if (!other.m_entriesInRoom) {
        m_entries = std::exchange(other.m_entries, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    } else {
        // The room belongs to the other map's allocation. Running out of memory here ends the
        // process, as it does wherever a container grows.
        reserve(other.m_size);
        std::uninitialized_move(other.begin(), other.end(), m_entries);
        m_size = other.m_size;
        other.destroyEntries();
    }
    m_slots = std::move(other.m_slots);
}

ValueMap& ValueMap::operator=(ValueMap&& other) noexcept
{
    // Entries in the other map's room move into this map's room when they fit, as a copy does.
    if (this != &other && m_size == 0 && m_entriesInRoom && other.m_entriesInRoom &&
        other.m_size <= m_capacity) {
        m_slots.reset();
        std::uninitialized_move(other.begin(), other.end(), m_entries);
        m_size = other.m_size;
        other.destroyEntries();
        m_slots = std::move(other.m_slots);
        return *this;
    }
    if (this != &other) {
        // Taken first: `other` may be held only by a value of this map.
        ValueMap taken(std::move(other));
        destroyEntries();
        releaseEntryArray();
        m_entries = std::exchange(taken.m_entries, nullptr);
        m_size = std::exchange(taken.m_size, 0);
        m_capacity = std::exchange(taken.m_capacity, 0);
        m_slots = std::move(taken.m_slots);
    }
    return *this;
}

ValueMap::~ValueMap()
{
    destroyEntries();
    releaseEntryArray();
}

void ValueMap::useRoom(void* room, std::size_t capacity)
{
    m_entries = static_cast<Entry*>(room);
    m_capacity = std::uint32_t(capacity);
    m_entriesInRoom = true;
}

void ValueMap::leaveRoom()
{
    if (!m_entriesInRoom)
        return;
    destroyEntries();
    m_slots.reset();
    m_entries = nullptr;
    m_capacity = 0;
    m_entriesInRoom = false;
}

// ---- The entry array ----

void ValueMap::reserve(std::size_t n)
{
    if (n > m_capacity)
        moveEntriesTo(n);
}

void ValueMap::moveEntriesTo(std::size_t capacity)
{
    HARD_CHECK(capacity <= std::numeric_limits<std::uint32_t>::max(), u"a map of 2^32 entries");
    auto* fresh = static_cast<Entry*>(::operator new(capacity * sizeof(Entry)));
    std::uninitialized_move(begin(), end(), fresh);
    const std::uint32_t size = m_size;
    destroyEntries();
    releaseEntryArray();
    m_entries = fresh;
    m_size = size;
    m_capacity = std::uint32_t(capacity);
}

void ValueMap::destroyEntries()
{
    std::destroy_n(m_entries, m_size);
    m_size = 0;
}

void ValueMap::releaseEntryArray()
{
    if (!m_entriesInRoom)
        ::operator delete(m_entries);
    m_entries = nullptr;
    m_capacity = 0;
    m_entriesInRoom = false;
}

void ValueMap::append(Value&& key, Value&& value)
{
    // A map built one entry at a time (an element's parameters, a map built in code) rarely stops
    // at one; growing from one entry would allocate again at the second. A map whose size is
    // known up front (a decoded object) has been reserved and keeps its exact room.
    if (m_size == m_capacity)
        moveEntriesTo(grownCapacity(m_capacity));
    ::new (static_cast<void*>(m_entries + m_size)) Entry(std::move(key), std::move(value));
    ++m_size;
}

// ---- Finding keys ----

std::size_t ValueMap::slotCount() const
{
    return slotCountFor(m_size);
}

std::ptrdiff_t ValueMap::indexOf(const Value& key) const
{
    if (m_slots)
        return indexedFind(key);
    for (std::size_t i = 0; i < m_size; ++i) {
        if (sameKey(m_entries[i].first, key))
            return std::ptrdiff_t(i);
    }
    return -1;
}

std::ptrdiff_t ValueMap::indexedFind(const Value& key) const
{
    const std::size_t mask = slotCount() - 1;
    for (std::size_t slot = key.hash() & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t held = m_slots[slot];
        if (held == 0)
            return -1;
        if (sameKey(m_entries[held - 1].first, key))
            return std::ptrdiff_t(held - 1);
    }
}

void ValueMap::addToIndex(std::size_t position)
{
    const std::size_t mask = slotCount() - 1;
    std::size_t slot = m_entries[position].first.hash() & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = std::uint32_t(position + 1);
}

void ValueMap::rebuildIndex()
{
    m_slots = std::make_unique<std::uint32_t[]>(slotCount());
    for (std::size_t i = 0; i < m_size; ++i)
        addToIndex(i);
}

Value ValueMap::value(const Value& key) const
{
    const Value* v = find(key);
    return v ? *v : Value();
}

const Value* ValueMap::find(const Value& key) const
{
    const std::ptrdiff_t i = indexOf(key);
    return i < 0 ? nullptr : &m_entries[std::size_t(i)].second;
}

Value* ValueMap::find(const Value& key)
{
    const std::ptrdiff_t i = indexOf(key);
    return i < 0 ? nullptr : &m_entries[std::size_t(i)].second;
}

// ---- Changing entries ----

void ValueMap::insert(Value key, Value value)
{
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    appendAndIndex(std::move(key), std::move(value));
}

void ValueMap::checkKeyIsNew(const Value& key) const
{
    HARD_CHECK(indexOf(key) < 0, u"insertNew with a key that the map holds");
}

void ValueMap::appendAndIndex(Value&& key, Value&& value)
{
    const std::size_t slotsBefore = m_slots ? slotCount() : 0;
    append(std::move(key), std::move(value));
    if (m_size <= kLinearLimit)
        return;
    if (slotCount() != slotsBefore)
        rebuildIndex();
    else
        addToIndex(m_size - 1);
}

bool ValueMap::remove(const Value& key)
{
    const std::ptrdiff_t i = indexOf(key);
    if (i < 0)
        return false;
    std::move(m_entries + i + 1, m_entries + m_size, m_entries + i);
    std::destroy_at(m_entries + m_size - 1);
    --m_size;
    // Positions after the removed entry moved; removal is rare enough to re-index whole.
    m_slots.reset();
    if (m_size > kLinearLimit)
        rebuildIndex();
    return true;
}

void ValueMap::clear()
{
    destroyEntries();
    m_slots.reset();
}

} // namespace quorl
