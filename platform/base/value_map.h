#pragma once

// A map from Value to Value that keeps its keys in first-insertion order, as script-language maps
// and JSON objects in documents do. Setting an existing key replaces its value in place; removing
// a key keeps the order of the others.
//
// The entries lie in one array in their order. Small maps (the common case for JSON objects and
// parameters) are searched linearly; once a map grows past a handful of entries, a hash index of
// entry positions (one more array, open addressing) finds keys.

#include "base/value.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quorl {

class ValueMap {
public:
    using Entry = std::pair<Value, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    ValueMap() = default;
    ValueMap(const ValueMap& other);
    ValueMap& operator=(const ValueMap& other);
    ValueMap(ValueMap&&) noexcept = default;
    ValueMap& operator=(ValueMap&&) noexcept = default;
    ~ValueMap();

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void reserve(std::size_t n) { m_entries.reserve(n); }

    bool contains(const Value& key) const { return indexOf(key) >= 0; }
    // The value under the key, or null when absent.
    Value value(const Value& key) const;
    // The value under the key, or nullptr when absent.
    const Value* find(const Value& key) const;
    Value* find(const Value& key);

    // Sets the value; a new key goes to the end, an existing one keeps its place.
    void insert(Value key, Value value);
    // Removes the key; returns whether it was there.
    bool remove(const Value& key);
    void clear();

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    const Entry& at(std::size_t i) const { return m_entries[i]; }
    Value& valueAt(std::size_t i) { return m_entries[i].second; }

private:
    static constexpr std::size_t kLinearLimit = 16;

    std::ptrdiff_t indexOf(const Value& key) const;
    std::ptrdiff_t indexedFind(const Value& key) const;
    void addToIndex(std::size_t position);
    void rebuildIndex();
    std::size_t slotCount() const;

    std::vector<Entry> m_entries;
    // Present only when the map is larger than kLinearLimit: slotCount() slots, each 0 when free
    // or an entry's position plus one. The slot count follows from the entry count, so only the
    // slots are stored.
    std::unique_ptr<std::uint32_t[]> m_slots;
};

} // namespace quorl
