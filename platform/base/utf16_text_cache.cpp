#include "base/utf16_text_cache.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorl {

namespace {

// Longer texts are copied each time: the kept texts stay a few kilobytes a thread.
constexpr qsizetype kMaxKeptUnits = 64;
// A power of two. Direct-mapped: a text whose slot another address took is simply made again.
constexpr std::size_t kSlotCount = 128;

struct Slot {
    const char16_t* address = nullptr;
    QString text;
};

thread_local std::array<Slot, kSlotCount> t_slots;

std::size_t slotFor(const char16_t* address)
{
    // Literals lie side by side in memory; the multiplication spreads neighbours over the slots.
    const auto bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(address));
    return std::size_t((bits * 0x9E3779B97F4A7C15ull) >> 57) & (kSlotCount - 1);
}

// Whether `characters` (null-terminated) are exactly the kept text's. Stops at the first unit
// that differs, so a shorter text is never read past its null.
bool sameCharacters(const char16_t* characters, const QString& kept)
{
    const auto* keptUnits = reinterpret_cast<const char16_t*>(kept.constData());
    const qsizetype length = kept.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (characters[i] != keptUnits[i])
            return false;
    }
    return characters[length] == u'\0';
}

static_assert(kSlotCount > 0 && (kSlotCount & (kSlotCount - 1)) == 0);

} // namespace

QString cachedUtf16Text(const char16_t* characters)
{
    if (characters == nullptr)
        return QString();
    Slot& slot = t_slots[slotFor(characters)];
    if (slot.address == characters && sameCharacters(characters, slot.text))
        return slot.text;

    const auto length = qsizetype(std::char_traits<char16_t>::length(characters));
    QString text = QString::fromUtf16(characters, length);
    // Kept only where the text is the characters as they stand (fromUtf16 drops a leading byte
    // order mark), so that a later match of the characters means an equal text.
    if (length <= kMaxKeptUnits && text.size() == length) {
        slot.address = characters;
        slot.text = text;
    }
    return text;
}

} // namespace quorl
