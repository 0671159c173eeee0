#include "base/json_embedded_scan.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
// The SSSE3 step below is compiled for that extension alone and runs only where the processor
// has it.
#include <tmmintrin.h>
// And the AVX2 step for AVX2.
#include <immintrin.h>
#endif

namespace quorl {

namespace {

// UTF-8 written into a buffer whose size is its capacity. Before each step the writer makes sure
// of kStepRoom free bytes, which covers a whole bulk step or one character, so the steps
// themselves never check.
class Utf8Writer {
public:
    static constexpr qsizetype kStepRoom = 64;

    Utf8Writer(QByteArray& room, qsizetype written)
        : m_room(room)
        , m_written(written)
    {
        ensureRoom(kStepRoom);
    }

    void ensureRoom(qsizetype bytes)
    {
        if (m_room.size() - m_written < bytes)
            m_room.resize(std::max(m_room.size() * 2, m_written + bytes));
        m_cursor = m_room.data() + m_written;
    }

    char* cursor() { return m_cursor; }
    // For a loop that writes through a pointer of its own: the last position at which a step
    // has room, until the buffer grows.
    char* stepLimit() { return m_room.data() + (m_room.size() - kStepRoom); }
    void setCursor(char* cursor)
    {
        m_written = cursor - m_room.data();
        m_cursor = cursor;
    }
    // Makes room for a step after `cursor` and gives the same position in the grown buffer.
    char* grownFrom(char* cursor)
    {
        setCursor(cursor);
        ensureRoom(kStepRoom);
        return m_cursor;
    }
    void put(char byte)
    {
        *m_cursor++ = byte;
        ++m_written;
    }
    void putCodePoint(std::uint32_t codePoint)
    {
        if (codePoint < 0x80) {
            put(char(codePoint));
        } else if (codePoint < 0x800) {
            put(char(0xC0 | (codePoint >> 6)));
            put(char(0x80 | (codePoint & 0x3F)));
        } else if (codePoint < 0x10000) {
            put(char(0xE0 | (codePoint >> 12)));
            put(char(0x80 | ((codePoint >> 6) & 0x3F)));
            put(char(0x80 | (codePoint & 0x3F)));
        } else {
            put(char(0xF0 | (codePoint >> 18)));
            put(char(0x80 | ((codePoint >> 12) & 0x3F)));
            put(char(0x80 | ((codePoint >> 6) & 0x3F)));
            put(char(0x80 | (codePoint & 0x3F)));
        }
    }
    qsizetype written() const { return m_written; }

private:
    QByteArray& m_room;
    qsizetype m_written;
    char* m_cursor = nullptr;
};

// The four hexadecimal digits at `units`, or nothing.
std::optional<std::uint32_t> hexQuad(const char16_t* units)
{
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) {
        const char16_t unit = units[k];
        std::uint32_t digit = 0;
        if (unit >= u'0' && unit <= u'9')
            digit = unit - u'0';
        else if (unit >= u'a' && unit <= u'f')
            digit = unit - u'a' + 10;
        else if (unit >= u'A' && unit <= u'F')
            digit = unit - u'A' + 10;
        else
            return std::nullopt;
        value = (value << 4) | digit;
    }
    return value;
}

// The escape at `at` (its backslash) written out; advances `at` past it. A \u escape of a high
// surrogate must be followed by one of a low surrogate, and a low one may not stand alone.
bool writeEscape(const char16_t*& at, const char16_t* end, Utf8Writer& out)
{
    if (end - at < 2)
        return false;
    char plain = 0;
    switch (at[1]) {
    case u'"':
        plain = '"';
        break;
    case u'\\':
        plain = '\\';
        break;
    case u'/':
        plain = '/';
        break;
    case u'b':
        plain = '\b';
        break;
    case u'f':
        plain = '\f';
        break;
    case u'n':
        plain = '\n';
        break;
    case u'r':
        plain = '\r';
        break;
    case u't':
        plain = '\t';
        break;
    case u'u': {
        constexpr std::ptrdiff_t kEscapeUnits = 6;
        std::optional<std::uint32_t> codePoint =
            end - at >= kEscapeUnits ? hexQuad(at + 2) : std::nullopt;
        if (!codePoint || QChar::isLowSurrogate(*codePoint))
            return false;
        at += kEscapeUnits;
        if (QChar::isHighSurrogate(*codePoint)) {
            const bool lowFollows = end - at >= kEscapeUnits && at[0] == u'\\' && at[1] == u'u';
            const std::optional<std::uint32_t> low = lowFollows ? hexQuad(at + 2) : std::nullopt;
            if (!low || !QChar::isLowSurrogate(*low))
                return false;
            codePoint = QChar::surrogateToUcs4(char16_t(*codePoint), char16_t(*low));
            at += kEscapeUnits;
        }
        out.putCodePoint(*codePoint);
        return true;
    }
    default:
        return false;
    }
    out.put(plain);
    at += 2;
    return true;
}

// One unit, an escape or a surrogate pair at `at`, which is not the closing quote; advances `at`.
bool writeCharacter(const char16_t*& at, const char16_t* end, Utf8Writer& out)
{
    const std::uint32_t unit = *at;
    if (unit == u'\\')
        return writeEscape(at, end, out);
    // JSON text holds no raw control characters.
    if (unit < 0x20)
        return false;
    if (QChar::isHighSurrogate(unit)) {
        if (end - at < 2 || !QChar::isLowSurrogate(at[1]))
            return false;
        out.putCodePoint(QChar::surrogateToUcs4(char16_t(unit), at[1]));
        at += 2;
        return true;
    }
    if (QChar::isLowSurrogate(unit))
        return false;
    out.putCodePoint(unit);
    ++at;
    return true;
}

#if defined(__SSE2__)
// Sixteen units a step: they are narrowed to bytes and stored whole, and the writer advances over
// the plain ASCII ones before the first that needs a look of its own (a quote, a backslash, a
// control character or anything beyond ASCII). Narrowing saturates, so every unit beyond ASCII
// becomes a byte that the test below catches: 0x80 to 0x7FFF a byte of 0x80 or more, 0x8000 and
// above (negative as signed) a zero byte.
constexpr std::ptrdiff_t kBulkUnits = 16;

// The sixteen units at `at` narrowed to bytes.
[[gnu::always_inline]] inline __m128i narrowedUnits(const char16_t* at)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8));
    return _mm_packus_epi16(low, high);
}

[[gnu::always_inline]] inline unsigned bytesEqualTo(__m128i bytes, char byte)
{
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
}

// Control characters and, as narrowed, everything beyond ASCII: bytes of 0x80 and more are
// negative as signed, so one signed compare finds both.
[[gnu::always_inline]] inline unsigned bytesOutsideAscii(__m128i bytes)
{
    return unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20))));
}

// One step: writes the plain ASCII units at `at` before the first that needs a look of its own,
// and returns how many units it read; `written` is the number of bytes written, here the same.
struct PlainStep {
    static constexpr std::ptrdiff_t kUnits = kBulkUnits;

    [[gnu::always_inline]] int operator()(const char16_t* at, char* out, int& written) const
    {
        const __m128i bytes = narrowedUnits(at);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        const unsigned stops =
            bytesOutsideAscii(bytes) | bytesEqualTo(bytes, '"') | bytesEqualTo(bytes, '\\');
        written = std::countr_zero(stops | (1u << kBulkUnits));
        return written;
    }
};

// For each set of the eight bytes of a half step to drop, the shuffle that moves the kept ones to
// the front in their order.
constexpr std::array<std::array<char, 8>, 256> kKeptBytesShuffles = [] {
    std::array<std::array<char, 8>, 256> shuffles{};
    for (unsigned dropped = 0; dropped < 256; ++dropped) {
        int kept = 0;
        for (int i = 0; i < 8; ++i) {
            if ((dropped & (1u << i)) == 0)
                shuffles[dropped][kept++] = char(i);
        }
        // A set high bit makes the shuffle write a zero.
        while (kept < 8)
            shuffles[dropped][kept++] = char(0x80);
    }
    return shuffles;
}();

// A step that also takes escaped quotes and slashes, which stand for themselves: their
// backslashes are dropped in one shuffle. A JSON document carried as text has an escaped quote
// every few units, so a step per escape, with a branch the processor cannot foresee, would
// cost more than the rest of the reading. Steps with any other escape or a backslash escaped go
// as the plain step goes.
struct EscapedQuotesStep {
    static constexpr std::ptrdiff_t kUnits = kBulkUnits;

    [[gnu::target("ssse3,popcnt")]] int operator()(const char16_t* at, char* out,
                                                   int& written) const
    {
        const __m128i bytes = narrowedUnits(at);
        const unsigned backslashes = bytesEqualTo(bytes, '\\');
        const unsigned quotes = bytesEqualTo(bytes, '"');
        const unsigned outside = bytesOutsideAscii(bytes);
        // A backslash in the last unit escapes the first of the next step: this step stops
        // before it, rather than leaving the whole step to the plain way.
        const unsigned lastBackslash = backslashes & (1u << (kBulkUnits - 1));
        const unsigned escaped = (backslashes << 1) & ((1u << kBulkUnits) - 1);
        const unsigned standForThemselves = quotes | bytesEqualTo(bytes, '/');
        const bool onlySimpleEscapes =
            (escaped & ~standForThemselves) == 0 && (backslashes & escaped) == 0;
        if (!onlySimpleEscapes) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            written = std::countr_zero(outside | quotes | backslashes | (1u << kBulkUnits));
            return written;
        }
        // The first quote that is not escaped ends the text; anything beyond ASCII stops too.
        const unsigned stops = (quotes & ~escaped) | outside | lastBackslash;
        const int read = std::countr_zero(stops | (1u << kBulkUnits));
        const unsigned dropped = backslashes & ((1u << read) - 1);
        if (dropped == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            written = read;
            return read;
        }
        const auto shuffleFor = [](unsigned halfDropped) {
            return _mm_loadl_epi64(
                reinterpret_cast<const __m128i*>(kKeptBytesShuffles[halfDropped].data()));
        };
        const __m128i low = _mm_shuffle_epi8(bytes, shuffleFor(dropped & 0xFF));
        const __m128i high = _mm_shuffle_epi8(_mm_srli_si128(bytes, 8), shuffleFor(dropped >> 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8 - std::popcount(dropped & 0xFF)), high);
        written = read - std::popcount(dropped);
        return read;
    }
};

// The eight bytes of `bytes` (the low ones) without those set in `dropped`, stored at `out`
// followed by zeros up to eight bytes; returns the end of the kept ones.
[[gnu::target("ssse3,popcnt"), gnu::always_inline]] inline char* storeKeptBytes(__m128i bytes,
                                                                               unsigned dropped,
                                                                               char* out)
{
    const __m128i shuffle = _mm_loadl_epi64(
        reinterpret_cast<const __m128i*>(kKeptBytesShuffles[dropped].data()));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, shuffle));
    return out + 8 - std::popcount(dropped);
}

[[gnu::target("avx2"), gnu::always_inline]] inline std::uint32_t wideBytesEqualTo(__m256i bytes,
                                                                                  char byte)
{
    return std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(byte))));
}

// The escaped quotes step, thirty-two units a step where the processor has AVX2: half as many
// steps over a document carried as text, each barely dearer than one of sixteen units.
struct WideEscapedQuotesStep {
    static constexpr std::ptrdiff_t kUnits = 32;

    [[gnu::target("avx2,popcnt")]] int operator()(const char16_t* at, char* out,
                                                  int& written) const
    {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 16));
        // Narrowing packs each half of the registers on its own; the permute puts the four
        // groups of eight bytes back in the order of the units.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
        const std::uint32_t backslashes = wideBytesEqualTo(bytes, '\\');
        const std::uint32_t quotes = wideBytesEqualTo(bytes, '"');
        // Signed, as in the narrower step: control characters and everything beyond ASCII.
        const std::uint32_t outside = std::uint32_t(
            _mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), bytes)));
        const std::uint32_t lastBackslash = backslashes & (std::uint32_t(1) << 31);
        const std::uint32_t escaped = backslashes << 1;
        const std::uint32_t standForThemselves = quotes | wideBytesEqualTo(bytes, '/');
        const bool onlySimpleEscapes =
            (escaped & ~standForThemselves) == 0 && (backslashes & escaped) == 0;
        constexpr std::uint64_t kPastStep = std::uint64_t(1) << kUnits;
        if (!onlySimpleEscapes) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
            written = std::countr_zero(std::uint64_t(outside | quotes | backslashes) | kPastStep);
            return written;
        }
        const std::uint32_t stops = (quotes & ~escaped) | outside | lastBackslash;
        const int read = std::countr_zero(std::uint64_t(stops) | kPastStep);
        const std::uint32_t dropped =
            backslashes & std::uint32_t((std::uint64_t(1) << read) - 1);
        if (dropped == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
            written = read;
            return read;
        }
        const __m128i low = _mm256_castsi256_si128(bytes);
        const __m128i high = _mm256_extracti128_si256(bytes, 1);
        char* to = storeKeptBytes(low, dropped & 0xFF, out);
        to = storeKeptBytes(_mm_srli_si128(low, 8), (dropped >> 8) & 0xFF, to);
        to = storeKeptBytes(high, (dropped >> 16) & 0xFF, to);
        storeKeptBytes(_mm_srli_si128(high, 8), dropped >> 24, to);
        written = read - std::popcount(dropped);
        return read;
    }
};
#endif

// What the escapes of one character stand for, by the character after the backslash; 0 for the
// \u escape and for characters that escape nothing.
constexpr std::array<char, 128> kSimpleEscapes = [] {
    std::array<char, 128> table{};
    table['"'] = '"';
    table['\\'] = '\\';
    table['/'] = '/';
    table['b'] = '\b';
    table['f'] = '\f';
    table['n'] = '\n';
    table['r'] = '\r';
    table['t'] = '\t';
    return table;
}();

// Unescapes the string whose units start at `at` into `writer`, `Step` units a step where it
// can; on success `at` is past its closing quote. The loop keeps its positions in locals and
// handles the escapes of one character itself.
template <class Step>
[[gnu::always_inline]] inline bool unescapeStringBy(const char16_t*& at, const char16_t* end,
                                                    Utf8Writer& writer, [[maybe_unused]] Step step)
{
    const char16_t* in = at;
    char* out = writer.cursor();
    char* limit = writer.stepLimit();
    while (true) {
        if (out > limit) {
            out = writer.grownFrom(out);
            limit = writer.stepLimit();
        }
#if defined(__SSE2__)
        if (end - in >= Step::kUnits) {
            int written = 0;
            const int read = step(in, out, written);
            in += read;
            out += written;
            if (read == Step::kUnits)
                continue;
        }
#endif
        if (in == end)
            return false;
        const char16_t unit = *in;
        if (unit == u'"')
            break;
        if (unit == u'\\' && end - in >= 2 && in[1] < 0x80 && kSimpleEscapes[in[1]] != 0) {
            *out++ = kSimpleEscapes[in[1]];
            in += 2;
            continue;
        }
        writer.setCursor(out);
        if (!writeCharacter(in, end, writer))
            return false;
        out = writer.cursor();
    }
    writer.setCursor(out);
    at = in + 1;
    return true;
}

#if defined(__SSE2__)
bool unescapeStringInPlainSteps(const char16_t*& at, const char16_t* end, Utf8Writer& writer)
{
    return unescapeStringBy(at, end, writer, PlainStep());
}

[[gnu::target("ssse3,popcnt")]] bool
unescapeStringWithEscapedQuotes(const char16_t*& at, const char16_t* end, Utf8Writer& writer)
{
    return unescapeStringBy(at, end, writer, EscapedQuotesStep());
}

[[gnu::target("avx2,popcnt")]] bool
unescapeStringWithEscapedQuotesWide(const char16_t*& at, const char16_t* end, Utf8Writer& writer)
{
    return unescapeStringBy(at, end, writer, WideEscapedQuotesStep());
}

bool processorRunsSteps(JsonUnescapeSteps steps)
{
    static const bool ssse3 =
        __builtin_cpu_supports("ssse3") != 0 && __builtin_cpu_supports("popcnt") != 0;
    static const bool avx2 = ssse3 && __builtin_cpu_supports("avx2") != 0;
    switch (steps) {
    case JsonUnescapeSteps::Widest:
    case JsonUnescapeSteps::SixteenUnitsPlain:
        return true;
    case JsonUnescapeSteps::SixteenUnits:
        return ssse3;
    case JsonUnescapeSteps::ThirtyTwoUnits:
        return avx2;
    }
    return false;
}

JsonUnescapeSteps widestSteps()
{
    static const JsonUnescapeSteps widest =
        processorRunsSteps(JsonUnescapeSteps::ThirtyTwoUnits) ? JsonUnescapeSteps::ThirtyTwoUnits
        : processorRunsSteps(JsonUnescapeSteps::SixteenUnits) ? JsonUnescapeSteps::SixteenUnits
                                                              : JsonUnescapeSteps::SixteenUnitsPlain;
    return widest;
}

bool unescapeString(const char16_t*& at, const char16_t* end, Utf8Writer& writer,
                    JsonUnescapeSteps steps = JsonUnescapeSteps::Widest)
{
    switch (steps == JsonUnescapeSteps::Widest ? widestSteps() : steps) {
    case JsonUnescapeSteps::ThirtyTwoUnits:
        return unescapeStringWithEscapedQuotesWide(at, end, writer);
    case JsonUnescapeSteps::SixteenUnits:
        return unescapeStringWithEscapedQuotes(at, end, writer);
    default:
        return unescapeStringInPlainSteps(at, end, writer);
    }
}
#else
struct NoStep {
    static constexpr std::ptrdiff_t kUnits = 1;

    int operator()(const char16_t*, char*, int&) const { return 0; }
};

bool processorRunsSteps(JsonUnescapeSteps steps)
{
    return steps == JsonUnescapeSteps::Widest;
}

bool unescapeString(const char16_t*& at, const char16_t* end, Utf8Writer& writer,
                    JsonUnescapeSteps = JsonUnescapeSteps::Widest)
{
    return unescapeStringBy(at, end, writer, NoStep());
}
#endif

bool isJsonSpace(char16_t unit)
{
    return unit == u' ' || unit == u'\n' || unit == u'\r' || unit == u'\t';
}

// Reads the outer object one member at a time. Values other than the carried member are only
// delimited here: decoding the object of the other members checks them.
class EmbeddedScanner {
public:
    EmbeddedScanner(QStringView text, QStringView embeddedKey, QByteArray& utf8Room,
                    qsizetype paddingBytes)
        : m_at(text.utf16())
        , m_end(text.utf16() + text.size())
        , m_key(embeddedKey)
        , m_room(utf8Room)
        , m_paddingBytes(paddingBytes)
    {}

    std::optional<EmbeddedJsonScan> scan()
    {
        if (m_at < m_end && *m_at == u'\xFEFF')
            ++m_at;
        if (!expect(u'{'))
            return std::nullopt;
        m_result.others = QStringLiteral("{");
        skipSpace();
        if (m_at < m_end && *m_at == u'}') {
            ++m_at;
        } else if (!scanMembers()) {
            return std::nullopt;
        }
        skipSpace();
        if (m_at != m_end)
            return std::nullopt;
        m_result.others += u'}';
        if (m_embeddedBytes) {
            Utf8Writer padding(m_room, *m_embeddedBytes);
            padding.ensureRoom(m_paddingBytes);
            m_result.embedded = std::string_view(m_room.constData(), std::size_t(*m_embeddedBytes));
        }
        return std::move(m_result);
    }

private:
    bool scanMembers()
    {
        bool first = true;
        while (true) {
            skipSpace();
            const char16_t* const memberStart = m_at;
            std::optional<QStringView> name = plainKey();
            if (!name || !expect(u':'))
                return false;
            skipSpace();
            if (*name == m_key) {
                if (!embeddedText())
                    return false;
            } else {
                if (!skipValue())
                    return false;
                if (!first)
                    m_result.others += u',';
                m_result.others.append(QStringView(memberStart, m_at));
                first = false;
            }
            skipSpace();
            if (m_at == m_end)
                return false;
            const char16_t separator = *m_at++;
            if (separator == u'}')
                return true;
            if (separator != u',')
                return false;
        }
    }

    // A key without escapes; a key with them is left to the general reader, which knows what
    // it stands for.
    std::optional<QStringView> plainKey()
    {
        if (m_at == m_end || *m_at != u'"')
            return std::nullopt;
        const char16_t* const start = ++m_at;
        while (m_at < m_end && *m_at != u'"') {
            if (*m_at == u'\\' || *m_at < 0x20)
                return std::nullopt;
            ++m_at;
        }
        if (m_at == m_end)
            return std::nullopt;
        return QStringView(start, m_at++);
    }

    // The carried member's text; a repeated one takes the last.
    bool embeddedText()
    {
        if (m_at == m_end || *m_at != u'"')
            return false;
        ++m_at;
        Utf8Writer out(m_room, 0);
        // Most texts are ASCII, one byte a unit: room for the rest of the object and the padding
        // after it is mostly all the text needs.
        out.ensureRoom((m_end - m_at) + m_paddingBytes);
        if (!unescapeString(m_at, m_end, out))
            return false;
        m_embeddedBytes = out.written();
        return true;
    }

    bool skipValue()
    {
        if (m_at == m_end)
            return false;
        if (*m_at == u'"')
            return skipString();
        if (*m_at == u'[' || *m_at == u'{')
            return skipCollection();
        const char16_t* const start = m_at;
        while (m_at < m_end && !isJsonSpace(*m_at) && *m_at != u',' && *m_at != u'}' &&
               *m_at != u']')
            ++m_at;
        return m_at != start;
    }

    bool skipString()
    {
        ++m_at;
        while (m_at < m_end && *m_at != u'"')
            m_at += *m_at == u'\\' ? 2 : 1;
        if (m_at >= m_end)
            return false;
        ++m_at;
        return true;
    }

    // Brackets are only counted: whether they match is checked when the others are decoded.
    bool skipCollection()
    {
        std::size_t depth = 0;
        while (m_at < m_end) {
            const char16_t unit = *m_at;
            if (unit == u'"') {
                if (!skipString())
                    return false;
                continue;
            }
            ++m_at;
            if (unit == u'[' || unit == u'{') {
                ++depth;
            } else if (unit == u']' || unit == u'}') {
                if (--depth == 0)
                    return true;
            }
        }
        return false;
    }

    void skipSpace()
    {
        while (m_at < m_end && isJsonSpace(*m_at))
            ++m_at;
    }

    bool expect(char16_t unit)
    {
        skipSpace();
        if (m_at == m_end || *m_at != unit)
            return false;
        ++m_at;
        return true;
    }

    const char16_t* m_at;
    const char16_t* const m_end;
    const QStringView m_key;
    QByteArray& m_room;
    const qsizetype m_paddingBytes;
    EmbeddedJsonScan m_result;
    std::optional<qsizetype> m_embeddedBytes;
};

} // namespace

std::optional<EmbeddedJsonScan> scanEmbeddedJson(QStringView text, QStringView embeddedKey,
                                                 QByteArray& utf8Room, qsizetype paddingBytes)
{
    return EmbeddedScanner(text, embeddedKey, utf8Room, paddingBytes).scan();
}

bool processorRuns(JsonUnescapeSteps steps)
{
    return processorRunsSteps(steps);
}

std::optional<qsizetype> unescapeJsonStringToUtf8(QStringView text, QByteArray& out,
                                                  JsonUnescapeSteps steps)
{
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    Utf8Writer writer(out, 0);
    if (!processorRunsSteps(steps) || !unescapeString(at, end, writer, steps))
        return std::nullopt;
    out.resize(writer.written());
    return qsizetype(at - text.utf16());
}

} // namespace quorl
