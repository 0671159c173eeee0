#include "base/value_map.h"

namespace quorl {

ValueMap::ValueMap(const ValueMap& other)
    : m_entries(other.m_entries)
{
    if (other.m_index)
        rebuildIndex();
}

ValueMap& ValueMap::operator=(const ValueMap& other)
{
    if (this != &other) {
        m_entries = other.m_entries;
        m_index.reset();
        if (m_entries.size() > kLinearLimit)
            rebuildIndex();
    }
    return *this;
}

ValueMap::~ValueMap() = default;

std::ptrdiff_t ValueMap::indexOf(const Value& key) const
{
    if (m_index) {
        auto it = m_index->find(key);
        return it == m_index->end() ? -1 : std::ptrdiff_t(it->second);
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first.sameKey(key))
            return std::ptrdiff_t(i);
    }
    return -1;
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
    m_entries.emplace_back(std::move(key), std::move(value));
    if (m_index)
        m_index->emplace(m_entries.back().first, m_entries.size() - 1);
    else if (m_entries.size() > kLinearLimit)
        rebuildIndex();
}

bool ValueMap::remove(const Value& key)
{
    const std::ptrdiff_t i = indexOf(key);
    if (i < 0)
        return false;
    m_entries.erase(m_entries.begin() + i);
    // Positions after the removed entry moved; removal is rare enough to re-index whole.
    m_index.reset();
    if (m_entries.size() > kLinearLimit)
        rebuildIndex();
    return true;
}

void ValueMap::clear()
{
    m_entries.clear();
    m_index.reset();
}

void ValueMap::rebuildIndex()
{
    m_index = std::make_unique<std::unordered_map<Value, std::size_t, ValueHash, ValueKeyEqual>>();
    m_index->reserve(m_entries.size() * 2);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_index->emplace(m_entries[i].first, i);
}

} // namespace quorl
