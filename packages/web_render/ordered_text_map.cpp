/*
 * Keeps the entries as one contiguous array, either inside the map or in a heap block, and m_heap
 * alone decides which. Lookups test the name mask before they walk the array, so each path that
 * adds an entry must also bring the mask up to date. Growth, copying and moving all construct and
 * destroy entries by hand in raw storage, where just the first m_size slots hold live objects.
 */
#include "web_render/ordered_text_map.h"

#include <memory>
#include <new>

namespace quorl {

namespace {

// Builders name styles and attributes with texts of static storage, so two equal names often
// share their characters; the address test spares the character compare then.
bool sameTextName(const QString& stored, QStringView name)
{
    if (stored.size() != name.size())
        return false;
    // The empty case must return here, because front() below needs at least one character.
    if (stored.constData() == name.data() || name.isEmpty())
        return true;
    // Names of one length mostly differ in their first character ("width", "color", "right").
    return stored.front() == name.front() && QStringView(stored) == name;
}

// The first heap block holds four times the inline entries, enough for all but the largest style
// maps; each later one doubles.
constexpr std::uint32_t kFirstHeapEntries = 16;

} // namespace

OrderedTextMap::OrderedTextMap(const OrderedTextMap& other)
{
    *this = other;
}

OrderedTextMap::OrderedTextMap(OrderedTextMap&& other) noexcept
{
    // The member initializers have already made this map empty and inline, as takeFrom requires.
    takeFrom(other);
}

OrderedTextMap& OrderedTextMap::operator=(const OrderedTextMap& other)
{
    // Without this test, reset would destroy the entries about to be copied.
    if (this == &other)
        return *this;
    reset();
    // A bit of 0 leaves the mask alone during the copy; other's whole mask is taken afterwards,
    // which spares a digest per name. No lookup may run in between.
    for (const Entry& entry : other)
        append(entry.first, entry.second, 0);
    m_nameMask = other.m_nameMask;
    return *this;
}

OrderedTextMap& OrderedTextMap::operator=(OrderedTextMap&& other) noexcept
{
    if (this == &other)
        return *this;
    reset();
    takeFrom(other);
    return *this;
}

OrderedTextMap::~OrderedTextMap()
{
    reset();
}

bool operator==(const OrderedTextMap& a, const OrderedTextMap& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The mask and the capacity are left out, as both depend on a map's past and not just on
        // its entries.
        if (a.begin()[i] != b.begin()[i])
            return false;
    }
    return true;
}

QString OrderedTextMap::value(QStringView name) const
{
    const QString* found = find(name);
    // An absent name and a stored empty text look alike here; contains tells them apart.
    return found ? *found : QString();
}

namespace {

// A text that refers to static characters, as QStringLiteral makes it.
QString staticText(std::u16string_view text)
{
    // The null header means the QString neither owns nor frees the characters, so they must
    // outlive it and its copies.
    return QString(QStringPrivate(nullptr, const_cast<char16_t*>(text.data()),
                                  static_cast<qsizetype>(text.size())));
}

} // namespace

void OrderedTextMap::setAll(std::span<const StaticEntry> entries)
{
    for (const StaticEntry& entry : entries) {
        const QString name = staticText(entry.name);
        // The row's bit must be the one fixed() computes. With a bit of 0, indexOf would report
        // every name absent and a repeated name would be stored twice.
        const std::ptrdiff_t index = indexOf(name, entry.bit);
        if (index >= 0) {
            data()[index].second = staticText(entry.value);
            continue;
        }
        if (m_size == capacity())
            grow();
        ::new (static_cast<void*>(data() + m_size)) Entry(name, staticText(entry.value));
        ++m_size;
        m_nameMask |= entry.bit;
    }
}

void OrderedTextMap::setDefault(const QString& name, QString value)
{
    const std::uint64_t bit = nameBit(name);
    if (indexOf(name, bit) < 0)
        append(name, std::move(value), bit);
}

bool OrderedTextMap::remove(QStringView name)
{
    const std::ptrdiff_t index = indexOf(name, nameBit(name));
    if (index < 0)
        return false;
    Entry* entries = data();
    // Later entries shift down one place to keep their order. Removing index 1 of 4 moves 2 and 3
    // to 1 and 2; slot 3 is then moved-from but still alive, so it is destroyed.
    std::move(entries + index + 1, entries + m_size, entries + index);
    std::destroy_at(entries + m_size - 1);
    --m_size;
    return true;
}

std::ptrdiff_t OrderedTextMap::walkFor(QStringView name) const
{
    const Entry* entries = data();
    for (std::uint32_t i = 0; i < m_size; ++i) {
        if (sameTextName(entries[i].first, name))
            return i;
    }
    return -1;
}

void OrderedTextMap::reserve(std::size_t count)
{
    // The block gets exactly this capacity and never shrinks: after reserve(6), a seventh entry
    // grows it to 12.
    if (count > capacity())
        moveToHeap(static_cast<std::uint32_t>(count));
}

void OrderedTextMap::grow()
{
    moveToHeap(m_heap ? m_heapCapacity * 2 : kFirstHeapEntries);
}

void OrderedTextMap::moveToHeap(std::uint32_t newCapacity)
{
    // Allocation comes first, so if it throws, the map is unchanged.
    auto* block = static_cast<Entry*>(::operator new(newCapacity * sizeof(Entry)));
    Entry* old = data();
    std::uninitialized_move(old, old + m_size, block);
    std::destroy(old, old + m_size);
    // The sized delete needs the old capacity, so this precedes the update of the fields.
    if (m_heap)
        ::operator delete(m_heap, m_heapCapacity * sizeof(Entry));
    m_heap = block;
    m_heapCapacity = newCapacity;
}

void OrderedTextMap::reset()
{
    Entry* entries = data();
    std::destroy(entries, entries + m_size);
    if (m_heap)
        ::operator delete(m_heap, m_heapCapacity * sizeof(Entry));
    m_heap = nullptr;
    m_heapCapacity = 0;
    m_size = 0;
    m_nameMask = 0;
}

void OrderedTextMap::takeFrom(OrderedTextMap& other) noexcept
{
    m_nameMask = std::exchange(other.m_nameMask, 0);
    // A heap block changes owner by pointer and its entries stay where they are. Inline entries
    // live inside other, so they have to be moved one by one and their remains destroyed.
    if (other.m_heap) {
        m_heap = std::exchange(other.m_heap, nullptr);
        m_heapCapacity = std::exchange(other.m_heapCapacity, 0);
        m_size = std::exchange(other.m_size, 0);
        return;
    }
    Entry* from = other.inlineEntries();
    std::uninitialized_move(from, from + other.m_size, inlineEntries());
    std::destroy(from, from + other.m_size);
    m_size = std::exchange(other.m_size, 0);
}

} // namespace quorl
