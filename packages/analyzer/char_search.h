#pragma once

// A search for the next of a few characters, which the text checks use to pass over the text
// between the characters they read: most of a page is names, numbers and blanks that no check
// looks at one by one.

#include <QStringView>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorl {

// The offset of the first of the characters `Units` in `text` at `from` or after it, or the
// text's length when none follows. Eight characters a step where the processor has SSE2.
template <char16_t... Units> [[nodiscard]] qsizetype nextOf(QStringView text, qsizetype from)
{
    static_assert(sizeof...(Units) > 0, "nextOf: no character to look for");
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    qsizetype at = from < 0 ? 0 : from;
#if defined(__SSE2__)
    for (; at + 8 <= size; at += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(Units))))), ...);
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask != 0)
            return at + std::countr_zero(mask) / 2;
    }
#endif
    for (; at < size; ++at) {
        const char16_t c = units[at];
        if (((c == Units) || ...))
            return at;
    }
    return size;
}

// The count of the character `Unit` in `text`: eight characters a step where the processor has
// SSE2 (the library counts one character a step).
template <char16_t Unit> [[nodiscard]] qsizetype countOf(QStringView text)
{
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    qsizetype at = 0;
    qsizetype count = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(Unit));
    for (; at + 8 <= size; at += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        // Each character found sets two bits of the mask.
        count += std::popcount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted)))) / 2;
    }
#endif
    for (; at < size; ++at)
        count += units[at] == Unit ? 1 : 0;
    return count;
}

// The offset of the first `needle` in `text` at `from` or after it, or -1 when none follows: what
// QStringView::indexOf gives for a needle of one or more characters. Where the processor has
// SSE2, eight start offsets a step are tested for the needle's first and last character together,
// and only those that hold both are compared in full; the library's search reads one character a
// step, which on a long page cost a text check more than all the rest of it.
[[nodiscard]] inline qsizetype indexOfText(QStringView text, QStringView needle, qsizetype from = 0)
{
    const qsizetype length = needle.size();
    if (length == 0)
        return -1;
    const char16_t* units = text.utf16();
    const char16_t* pattern = needle.utf16();
    // The last offset at which the needle fits.
    const qsizetype last = text.size() - length;
    qsizetype at = from < 0 ? 0 : from;
    const auto matchesAt = [&](qsizetype start) {
        for (qsizetype k = 1; k < length; ++k) {
            if (units[start + k] != pattern[k])
                return false;
        }
        return true;
    };
#if defined(__SSE2__)
    const __m128i firstUnit = _mm_set1_epi16(short(pattern[0]));
    const __m128i lastUnit = _mm_set1_epi16(short(pattern[length - 1]));
    for (; at + 7 <= last; at += 8) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        const __m128i ends =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at + length - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi16(starts, firstUnit), _mm_cmpeq_epi16(ends, lastUnit))));
        while (mask != 0) {
            const int bit = std::countr_zero(mask);
            if (matchesAt(at + bit / 2))
                return at + bit / 2;
            // Each character sets two bits of the mask.
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; at <= last; ++at) {
        if (units[at] == pattern[0] && matchesAt(at))
            return at;
    }
    return -1;
}

// Whether `text` holds `needle` (of one or more characters).
[[nodiscard]] inline bool containsText(QStringView text, QStringView needle)
{
    return indexOfText(text, needle) >= 0;
}

} // namespace quorl
