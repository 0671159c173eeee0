#include "base/value_map.h"

#include <algorithm>
#include <bit>

namespace quorl {

namespace {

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

} // namespace

ValueMap::ValueMap(const ValueMap& other)
    : m_entries(other.m_entries)
{
    if (other.m_slots)
        rebuildIndex();
}

ValueMap& ValueMap::operator=(const ValueMap& other)
{
    if (this != &other) {
        m_entries = other.m_entries;
        m_slots.reset();
        if (m_entries.size() > kLinearLimit)
            rebuildIndex();
    }
    return *this;
}

ValueMap::~ValueMap() = default;

std::size_t ValueMap::slotCount() const
{
    return slotCountFor(m_entries.size());
}

std::ptrdiff_t ValueMap::indexOf(const Value& key) const
{
    if (m_slots)
        return indexedFind(key);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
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

void ValueMap::insert(Value key, Value value)
{
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    const std::size_t slotsBefore = m_slots ? slotCount() : 0;
    // A map built one entry at a time (an element's parameters, a map built in code) rarely stops
    // at one; growing from one entry would allocate again at the second. A map whose size is
    // known up front (a decoded object) has been reserved and keeps its exact room.
    if (m_entries.capacity() == 0)
        m_entries.reserve(2);
    m_entries.emplace_back(std::move(key), std::move(value));
    if (m_entries.size() <= kLinearLimit)
        return;
    if (slotCount() != slotsBefore)
        rebuildIndex();
    else
        addToIndex(m_entries.size() - 1);
}

bool ValueMap::remove(const Value& key)
{
    const std::ptrdiff_t i = indexOf(key);
    if (i < 0)
        return false;
    m_entries.erase(m_entries.begin() + i);
    // Positions after the removed entry moved; removal is rare enough to re-index whole.
    m_slots.reset();
    if (m_entries.size() > kLinearLimit)
        rebuildIndex();
    return true;
}

void ValueMap::clear()
{
    m_entries.clear();
    m_slots.reset();
}

void ValueMap::rebuildIndex()
{
    m_slots = std::make_unique<std::uint32_t[]>(slotCount());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        addToIndex(i);
}

} // namespace quorl
