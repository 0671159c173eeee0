#pragma once

// OrderedTextMap: a map from text to text that keeps its first-insertion order, the order in which
// a web node's styles and attributes are printed.
//
// Small by design: lookups walk the entries, and the first kInlineEntries entries live inside the
// map itself, so that the many nodes with a class and a few styles allocate nothing for them (a
// page compile makes thousands of such maps). A larger map moves its entries to one heap block
// that doubles as it grows. A mask of one bit per name (a cheap digest of its length and a few
// characters) answers most lookups of absent names, the usual case for builders that fill a new
// map, without a walk; names made by QStringLiteral or fromRawData from one static text compare
// by address before they compare by content.
//
// A value type: copies are deep; a moved-from map is empty. Not thread-safe.

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <utility>

namespace quorl {

class OrderedTextMap {
public:
    using Entry = std::pair<QString, QString>;

    // A name and value of static storage (the rows of a builder's table of fixed declarations),
    // with the name's bit worked out when the table is compiled.
    struct StaticEntry {
        std::u16string_view name;
        std::u16string_view value;
        std::uint64_t bit = 0;
    };
    [[nodiscard]] static constexpr StaticEntry fixed(std::u16string_view name,
                                                     std::u16string_view value)
    {
        return {name, value, nameBitOf(name)};
    }

    OrderedTextMap() noexcept = default;
    OrderedTextMap(const OrderedTextMap& other);
    OrderedTextMap(OrderedTextMap&& other) noexcept;
    OrderedTextMap& operator=(const OrderedTextMap& other);
    OrderedTextMap& operator=(OrderedTextMap&& other) noexcept;
    ~OrderedTextMap();

    [[nodiscard]] const QString* find(QStringView name) const;
    [[nodiscard]] bool contains(QStringView name) const { return find(name) != nullptr; }
    // The value under the name, or the empty text.
    [[nodiscard]] QString value(QStringView name) const;
    // Puts or replaces; a replaced entry keeps its place.
    void set(const QString& name, QString value);
    // set for every row, in order; the texts are referred to, not copied.
    void setAll(std::span<const StaticEntry> entries);
    // Puts only when the name is absent.
    void setDefault(const QString& name, QString value);
    bool remove(QStringView name);
    // Makes room for `count` entries at once, for a builder that knows a node gets more than fit
    // inside the map: one block instead of a move out of the map and later doublings.
    void reserve(std::size_t count);

    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] const Entry* begin() const { return data(); }
    [[nodiscard]] const Entry* end() const { return data() + m_size; }
    // Same entries in the same order.
    friend bool operator==(const OrderedTextMap& a, const OrderedTextMap& b);

private:
    static constexpr std::uint32_t kInlineEntries = 4;

    [[nodiscard]] Entry* data() { return m_heap ? m_heap : inlineEntries(); }
    [[nodiscard]] const Entry* data() const { return m_heap ? m_heap : inlineEntries(); }
    [[nodiscard]] Entry* inlineEntries() { return reinterpret_cast<Entry*>(m_inline); }
    [[nodiscard]] const Entry* inlineEntries() const
    {
        return reinterpret_cast<const Entry*>(m_inline);
    }
    [[nodiscard]] std::uint32_t capacity() const
    {
        return m_heap ? m_heapCapacity : kInlineEntries;
    }
    [[nodiscard]] static std::uint64_t nameBit(QStringView name);
    [[nodiscard]] static constexpr std::uint64_t nameBitOf(std::u16string_view name);
    // The entry's position, or -1; the bit is nameBit(name).
    [[nodiscard]] std::ptrdiff_t indexOf(QStringView name, std::uint64_t bit) const
    {
        return (m_nameMask & bit) == 0 ? -1 : walkFor(name);
    }
    [[nodiscard]] std::ptrdiff_t walkFor(QStringView name) const;
    void append(const QString& name, QString value, std::uint64_t bit);
    void grow();
    void moveToHeap(std::uint32_t capacity);
    // Destroys the entries and frees the heap block; the map is then empty and inline.
    void reset();
    // Takes other's entries; this map must be empty and inline.
    void takeFrom(OrderedTextMap& other) noexcept;

    Entry* m_heap = nullptr;
    // The nameBit of every name set since the map was last empty; a removed name's bit stays, so
    // a clear bit proves a name absent and a set one only says to look.
    std::uint64_t m_nameMask = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_heapCapacity = 0;
    alignas(Entry) std::byte m_inline[kInlineEntries * sizeof(Entry)];
};

// Setting is what builders do most, nearly always with a name the map lacks: the digest, the mask
// test and the append stay in line.

constexpr std::uint64_t OrderedTextMap::nameBitOf(std::u16string_view name)
{
    const std::size_t length = name.size();
    if (length == 0)
        return 1;
    const std::size_t digest = length * 31 + std::size_t(name[0]) * 7 +
                               std::size_t(name[length / 2]) * 3 + std::size_t(name[length - 1]);
    return std::uint64_t(1) << (digest & 63);
}

inline std::uint64_t OrderedTextMap::nameBit(QStringView name)
{
    return nameBitOf(std::u16string_view(name.utf16(), static_cast<std::size_t>(name.size())));
}

inline const QString* OrderedTextMap::find(QStringView name) const
{
    const std::ptrdiff_t index = indexOf(name, nameBit(name));
    return index < 0 ? nullptr : &data()[index].second;
}

inline void OrderedTextMap::set(const QString& name, QString value)
{
    const std::uint64_t bit = nameBit(name);
    const std::ptrdiff_t index = indexOf(name, bit);
    if (index >= 0) {
        data()[index].second = std::move(value);
        return;
    }
    append(name, std::move(value), bit);
}

inline void OrderedTextMap::append(const QString& name, QString value, std::uint64_t bit)
{
    if (m_size == capacity())
        grow();
    ::new (static_cast<void*>(data() + m_size)) Entry(name, std::move(value));
    ++m_size;
    m_nameMask |= bit;
}

} // namespace quorl
