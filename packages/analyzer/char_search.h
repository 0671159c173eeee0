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

} // namespace quorl
