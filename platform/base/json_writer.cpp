#include "base/json.h"

#include "base/number_text.h"
#include "base/value_map.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorl {

namespace {

// The text being written, straight into the QByteArray (UTF-8) or QString (UTF-16) that is
// returned: one buffer that doubles when full, written through a plain pointer.
template <class Text> class TextBuffer {
public:
    using Unit = std::conditional_t<std::is_same_v<Text, QString>, char16_t, char>;

    // Room for `count` more units; write them at the pointer returned, then call commit().
    Unit* reserve(qsizetype count)
    {
        if (m_size + count > m_capacity)
            grow(count);
        return m_data + m_size;
    }
    // Marks everything up to `end` (a pointer from reserve() moved forward) as written.
    void commit(Unit* end) { m_size = end - m_data; }

    void append(char c)
    {
        *reserve(1) = Unit(c);
        ++m_size;
    }
    void appendAscii(std::string_view text)
    {
        Unit* out = reserve(qsizetype(text.size()));
        commit(std::copy(text.begin(), text.end(), out));
    }

    qsizetype size() const { return m_size; }
    const Unit* at(qsizetype position) const { return m_data + position; }

    Text take()
    {
        m_text.resize(m_size);
        return std::move(m_text);
    }

private:
    void grow(qsizetype count)
    {
        m_capacity = std::max({2 * m_capacity, m_size + count, qsizetype(256)});
        m_text.resize(m_capacity);
        m_data = reinterpret_cast<Unit*>(m_text.data());
    }

    Text m_text;
    Unit* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// Writes one value as JSON text, in the pretty style or the compact one (chosen when the writer is
// compiled, so that the compact writer never asks about indentation). Lists and maps are written
// recursively; the depth is bounded by kJsonMaxDepth, and the collections being written are
// remembered so that one that contains itself is reported instead of followed.
template <class Text, bool kPretty> class JsonWriter {
public:
    using Unit = typename TextBuffer<Text>::Unit;
    static constexpr bool kUtf8 = std::is_same_v<Unit, char>;

    Result<Text> write(const Value& value)
    {
        if (!writeValue(value))
            return tl::unexpected<Error>(std::move(m_error));
        return m_out.take();
    }

private:
    // Each write returns false when it failed, with the reason in m_error.
    bool writeValue(const Value& value)
    {
        switch (value.type()) {
        case Value::Type::Null:
            m_out.appendAscii("null");
            return true;
        case Value::Type::Bool:
            m_out.appendAscii(value.toBool() ? "true" : "false");
            return true;
        case Value::Type::Int:
            writeInt(value.toInt());
            return true;
        case Value::Type::Double:
            return writeDouble(value.toDouble());
        case Value::Type::String:
            writeText(value.toString());
            return true;
        case Value::Type::List:
            return writeList(*value.toList());
        case Value::Type::Map:
            return writeMap(*value.toMap());
        case Value::Type::Duration:
        case Value::Type::Host:
            break;
        }
        return unwritable(
            QStringLiteral("a value of type %1 has no JSON form").arg(typeDisplayName(value)));
    }

    void writeInt(std::int64_t value)
    {
        constexpr qsizetype kLongestInt = 20;
        if constexpr (kUtf8) {
            char* const out = m_out.reserve(kLongestInt);
            m_out.commit(std::to_chars(out, out + kLongestInt, value).ptr);
        } else {
            char digits[kLongestInt];
            const char* const end = std::to_chars(digits, digits + kLongestInt, value).ptr;
            m_out.appendAscii(std::string_view(digits, std::size_t(end - digits)));
        }
    }

    bool writeDouble(double value)
    {
        if (!std::isfinite(value))
            return unwritable(formatShortestDouble(value) +
                              QStringLiteral(" is not a JSON number"));
        // The shortest form writes negative zero as "0"; JSON can say what it is.
        if (value == 0 && std::signbit(value)) {
            m_out.appendAscii("-0.0");
            return true;
        }
        if constexpr (kUtf8) {
            // The digits go straight into the text.
            char* const out = m_out.reserve(kDoubleTextMaxLength);
            m_out.commit(out + writeDoubleText(
                                   value, *reinterpret_cast<char(*)[kDoubleTextMaxLength]>(out)));
        } else {
            char digits[kDoubleTextMaxLength];
            m_out.appendAscii(
                std::string_view(digits, std::size_t(writeDoubleText(value, digits))));
        }
        return true;
    }

    // A text in quotes, escaped only where JSON needs it. Written in pieces, each with room for
    // its longest form (a six-unit escape per code unit) and the quotes, so a long text never
    // asks for six times its size at once.
    void writeText(QStringView text)
    {
        constexpr qsizetype kPiece = 4096;
        constexpr qsizetype kLongestForm = 6;
        const char16_t* const chars = text.utf16();
        const qsizetype size = text.size();
        // One unit more: a surrogate pair may end one past the piece. Two more for the quotes.
        const auto room = [](qsizetype units) { return kLongestForm * (units + 1) + 2; };
        Unit* out = m_out.reserve(room(std::min(size, kPiece)));
        *out++ = Unit('"');
        for (qsizetype i = 0; i < size;) {
            const qsizetype pieceEnd = std::min(size, i + kPiece);
            if (i > 0) {
                m_out.commit(out);
                out = m_out.reserve(room(pieceEnd - i));
            }
            while (i < pieceEnd) {
                i += copyPlainAscii(out, chars + i, pieceEnd - i);
                if (i == pieceEnd)
                    break;
                const char16_t c = chars[i++];
                if (c < 0x80) {
                    if (c >= 0x20 && c != u'"' && c != u'\\')
                        *out++ = Unit(c);
                    else
                        out = writeEscape(out, c);
                } else if (!QChar::isSurrogate(c)) {
                    out = writeCharacter(out, c);
                } else if (QChar::isHighSurrogate(c) && i < size &&
                           QChar::isLowSurrogate(chars[i])) {
                    out = writePair(out, c, chars[i++]);
                } else {
                    // A lone surrogate has no character; JSON can still name the code unit.
                    out = writeUnicodeEscape(out, c);
                }
            }
        }
        *out++ = Unit('"');
        m_out.commit(out);
    }

#if defined(__SSE2__)
    // Copies the printable ASCII units other than '"' and '\\' at the start of `chars` (at most
    // `count`) eight at a time, narrowed to bytes for UTF-8, and returns how many it copied: most
    // texts are such units only, and go out without a look at each unit. Each step stores all
    // eight units and keeps those before the first that needs more than a copy; the caller has
    // reserved room for the longest form of every unit, so the units stored beyond it are
    // overwritten later.
    static qsizetype copyPlainAscii(Unit*& out, const char16_t* chars, qsizetype count)
    {
        const __m128i belowSpace = _mm_set1_epi16(0x20);
        const __m128i lastAscii = _mm_set1_epi16(0x7F);
        const __m128i quote = _mm_set1_epi16('"');
        const __m128i backslash = _mm_set1_epi16('\\');
        qsizetype copied = 0;
        while (count - copied >= 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + copied));
            // Compared as signed: units at and above 0x8000 are negative, so below the space too.
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi16(units, belowSpace), _mm_cmpgt_epi16(units, lastAscii)),
                _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)));
            const unsigned mask = unsigned(_mm_movemask_epi8(special));
            if constexpr (kUtf8)
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
            else
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
            // Two mask bits a unit.
            const qsizetype plain = mask == 0 ? 8 : qsizetype(__builtin_ctz(mask) / 2);
            out += plain;
            copied += plain;
            if (plain < 8)
                break;
        }
        return copied;
    }
#else
    // As above, four units at a time, tested at once on the 64 bits they occupy.
    static qsizetype copyPlainAscii(Unit*& out, const char16_t* chars, qsizetype count)
    {
        qsizetype copied = 0;
        while (count - copied >= 4 && fourArePlainAscii(chars + copied)) {
            for (int k = 0; k < 4; ++k)
                *out++ = Unit(chars[copied + k]);
            copied += 4;
        }
        return copied;
    }

    static bool fourArePlainAscii(const char16_t* chars)
    {
        constexpr std::uint64_t kLanes = 0x0001000100010001u;
        constexpr std::uint64_t kBit7 = 0x80 * kLanes;
        std::uint64_t four;
        std::memcpy(&four, chars, sizeof four);
        if (four & (0xFF80 * kLanes))
            return false;
        // Every unit is below 0x80 now, so adding to a unit never carries into the next one:
        // bit 7 of (unit + 0x80 - n) is set exactly when the unit is at least n.
        const bool noControl = ((four + (0x80 - 0x20) * kLanes) & kBit7) == kBit7;
        const auto noneIs = [four](std::uint64_t c) {
            return (((four ^ (c * kLanes)) + 0x7F * kLanes) & kBit7) == kBit7;
        };
        return noControl && noneIs('"') && noneIs('\\');
    }
#endif

    // A character of the Basic Multilingual Plane at or above U+0080.
    static Unit* writeCharacter(Unit* out, char16_t c)
    {
        if constexpr (kUtf8) {
            if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
            } else {
                *out++ = char(0xE0 | (c >> 12));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
            }
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = c;
        }
        return out;
    }

    static Unit* writePair(Unit* out, char16_t high, char16_t low)
    {
        if constexpr (kUtf8) {
            const char32_t codePoint = QChar::surrogateToUcs4(high, low);
            *out++ = char(0xF0 | (codePoint >> 18));
            *out++ = char(0x80 | ((codePoint >> 12) & 0x3F));
            *out++ = char(0x80 | ((codePoint >> 6) & 0x3F));
            *out++ = char(0x80 | (codePoint & 0x3F));
        } else {
            *out++ = high;
            *out++ = low;
        }
        return out;
    }

    static Unit* writeEscape(Unit* out, char16_t c)
    {
        char letter = 0;
        switch (c) {
        case u'"':
            letter = '"';
            break;
        case u'\\':
            letter = '\\';
            break;
        case u'\b':
            letter = 'b';
            break;
        case u'\f':
            letter = 'f';
            break;
        case u'\n':
            letter = 'n';
            break;
        case u'\r':
            letter = 'r';
            break;
        case u'\t':
            letter = 't';
            break;
        default:
            return writeUnicodeEscape(out, c);
        }
        *out++ = Unit('\\');
        *out++ = Unit(letter);
        return out;
    }

    static Unit* writeUnicodeEscape(Unit* out, char16_t c)
    {
        constexpr char kHexDigits[] = "0123456789abcdef";
        *out++ = Unit('\\');
        *out++ = Unit('u');
        for (int shift = 12; shift >= 0; shift -= 4)
            *out++ = Unit(kHexDigits[(c >> shift) & 0xF]);
        return out;
    }

    bool writeList(const ValueList& list)
    {
        if (!enter(&list, u"a list contains itself"))
            return false;
        m_out.append('[');
        const Value* const items = list.data();
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count; ++i) {
            prefetchAhead(items, i, count);
            if (i > 0)
                m_out.append(',');
            newLine(m_open.size());
            if (!writeValue(items[i]))
                return false;
        }
        if (count > 0)
            newLine(m_open.size() - 1);
        m_out.append(']');
        m_open.pop_back();
        return true;
    }

    bool writeMap(const ValueMap& map)
    {
        if (!enter(&map, u"a map contains itself"))
            return false;
        m_out.append('{');
        const ValueMap::Entry* const entries = map.begin();
        const std::size_t count = map.size();
        for (std::size_t i = 0; i < count; ++i) {
            prefetchAhead(entries, i, count);
            const auto& [key, value] = entries[i];
            if (!key.isString())
                return unwritable(
                    QStringLiteral("a map key must be text, got %1").arg(typeDisplayName(key)));
            if (i > 0)
                m_out.append(',');
            newLine(m_open.size());
            writeKey(key.toString(), keyFormSlot(m_open.size(), i));
            if (!writeValue(value))
                return false;
        }
        if (count > 0)
            newLine(m_open.size() - 1);
        m_out.append('}');
        m_open.pop_back();
        return true;
    }

    // A key with its colon (and the space after it in the pretty style). The objects of a list
    // mostly have the same keys in the same order, so the written form of the key last seen at a
    // place (its depth and its position in its map) is kept and copied when the key there has
    // the same characters: found at once when it shares them, as a reader's repeated keys do,
    // else compared. The kept key's characters belong to the tree, which does not change while
    // it is written, so they are still there to compare.
    void writeKey(const QString& key, std::size_t slot)
    {
        const QChar* const chars = key.constData();
        const qsizetype size = key.size();
        KeyForm& form = m_keyForms[slot];
        const std::uint64_t placeBit = std::uint64_t(1) << slot;
        if ((m_keyPlacesHeld & placeBit) != 0 && form.size == size &&
            (form.chars == chars ||
             std::memcmp(form.chars, chars, std::size_t(size) * sizeof(QChar)) == 0)) {
            Unit* const out = m_out.reserve(kKeyFormUnits);
            std::memcpy(out, form.units, sizeof form.units);
            m_out.commit(out + form.length);
            return;
        }
        // Room for a whole form from the start (a buffer only grows), so that a form that fits is
        // kept by a copy of fixed size.
        m_out.reserve(kKeyFormUnits);
        const qsizetype start = m_out.size();
        writeText(key);
        m_out.appendAscii(kPretty ? ": " : ":");
        const qsizetype length = m_out.size() - start;
        if (length <= kKeyFormUnits) {
            m_keyPlacesHeld |= placeBit;
            form.chars = chars;
            form.size = size;
            form.length = int(length);
            std::memcpy(form.units, m_out.at(start), sizeof form.units);
        }
    }

    // Sixteen places a level, four levels apart before they meet again.
    static std::size_t keyFormSlot(std::size_t depth, std::size_t position)
    {
        constexpr std::size_t kPlacesPerDepth = 16;
        return (depth * kPlacesPerDepth + position) % kKeyPlaces;
    }

    // A tree built value by value lies scattered in memory, and the writer would wait for each
    // text and collection it reaches. While one item of a list is written, the memory of the
    // items after it is asked for in steps, each reading only what the step before asked for:
    // three items ahead the collection's own object, two ahead its item array, one ahead what
    // its first items point to (keys, texts, the objects of nested collections). The items of a
    // map are written in less time than that takes, so a map asks for its nested collections'
    // arrays and items only, and for its own keys and values past those its list asked for.
    [[gnu::always_inline]] static void prefetchAhead(const Value* items, std::size_t i,
                                                     std::size_t count)
    {
        if (i + 3 < count)
            prefetchObject(items[i + 3]);
        if (i + 2 < count)
            prefetchItemArray(items[i + 2]);
        if (i + 1 < count)
            prefetchItemTargets(items[i + 1]);
    }
    [[gnu::always_inline]] static void prefetchAhead(const ValueMap::Entry* entries, std::size_t i,
                                                     std::size_t count)
    {
        if (i + 2 < count) {
            if (i + 2 >= kFirstItems) {
                prefetchObject(entries[i + 2].first);
                prefetchObject(entries[i + 2].second);
            }
            prefetchItemArray(entries[i + 2].second);
        }
        if (i + 1 < count)
            prefetchItemTargets(entries[i + 1].second);
    }

    // A text's characters, or a collection's object.
    [[gnu::always_inline]] static void prefetchObject(const Value& value)
    {
        switch (value.type()) {
        case Value::Type::String:
            __builtin_prefetch(value.toString().constData());
            break;
        case Value::Type::List:
            __builtin_prefetch(value.toList().get());
            break;
        case Value::Type::Map:
            __builtin_prefetch(value.toMap().get());
            break;
        default:
            break;
        }
    }

    // The lines of a collection's first items.
    [[gnu::always_inline]] static void prefetchItemArray(const Value& value)
    {
        if (value.isList()) {
            const ValueList& list = *value.toList();
            prefetchLines(list.data(), std::min(list.size(), kFirstItems) * sizeof(Value));
        } else if (value.isMap()) {
            const ValueMap& map = *value.toMap();
            prefetchLines(map.begin(), std::min(map.size(), kFirstItems) * sizeof(ValueMap::Entry));
        }
    }

    [[gnu::always_inline]] static void prefetchItemTargets(const Value& value)
    {
        if (value.isList()) {
            const ValueList& list = *value.toList();
            const std::size_t count = std::min(list.size(), kFirstItems);
            for (std::size_t i = 0; i < count; ++i)
                prefetchObject(list[i]);
        } else if (value.isMap()) {
            const ValueMap& map = *value.toMap();
            const std::size_t count = std::min(map.size(), kFirstItems);
            for (std::size_t i = 0; i < count; ++i) {
                prefetchObject(map.at(i).first);
                prefetchObject(map.at(i).second);
            }
        }
    }

    [[gnu::always_inline]] static void prefetchLines(const void* start, std::size_t bytes)
    {
        constexpr std::size_t kLine = 64;
        const char* const first = static_cast<const char*>(start);
        for (std::size_t offset = 0; offset < bytes; offset += kLine)
            __builtin_prefetch(first + offset);
    }

    // How many items of a collection are asked for ahead: the ones written first; the loop over
    // the collection asks for the rest as it reaches them.
    static constexpr std::size_t kFirstItems = 16;

    bool enter(const void* collection, const char16_t* cycleMessage)
    {
        if (std::find(m_open.begin(), m_open.end(), collection) != m_open.end())
            return unwritable(QString::fromUtf16(cycleMessage));
        if (m_open.size() == std::size_t(kJsonMaxDepth)) {
            m_error = Error(QStringLiteral("json.depth"),
                            QStringLiteral("nesting deeper than %1 levels").arg(kJsonMaxDepth));
            return false;
        }
        m_open.push_back(collection);
        return true;
    }

    bool unwritable(QString message)
    {
        m_error = Error(QStringLiteral("json.unwritable"), std::move(message));
        return false;
    }

    // In the pretty style, starts a new line indented two spaces per open collection: copied in
    // whole blocks from a line of spaces, and only the units of the indentation kept.
    void newLine(std::size_t depth)
    {
        if constexpr (kPretty) {
            constexpr qsizetype kBlock = 16;
            static constexpr auto kSpaces = [] {
                std::array<Unit, kBlock> spaces{};
                spaces.fill(Unit(' '));
                return spaces;
            }();
            const qsizetype indent = qsizetype(2 * depth);
            Unit* out = m_out.reserve(1 + indent + kBlock);
            *out++ = Unit('\n');
            Unit* const end = out + indent;
            for (Unit* block = out; block < end; block += kBlock)
                std::memcpy(block, kSpaces.data(), sizeof kSpaces);
            m_out.commit(end);
        }
    }

    // The written forms of the keys last seen at each place; a form of at most kKeyFormUnits
    // units (the key with its quotes and colon) is kept.
    static constexpr qsizetype kKeyFormUnits = 32;
    // One bit a place in m_keyPlacesHeld.
    static constexpr std::size_t kKeyPlaces = 64;
    struct KeyForm {
        const QChar* chars;
        qsizetype size;
        int length;
        Unit units[kKeyFormUnits];
    };

    TextBuffer<Text> m_out;
    // The collections being written, outermost first.
    std::vector<const void*> m_open;
    // Left uninitialised, so that writing a small value costs nothing for them: a place's form
    // is read only once its bit in m_keyPlacesHeld says it was written.
    std::array<KeyForm, kKeyPlaces> m_keyForms;
    std::uint64_t m_keyPlacesHeld = 0;
    Error m_error;
};

// Each writer is default-initialised, not value-initialised ("JsonWriter()"), which would clear
// its kept key forms first.
template <class Text> Result<Text> writeJson(const Value& value, JsonStyle style)
{
    if (style == JsonStyle::Pretty) {
        JsonWriter<Text, true> writer;
        return writer.write(value);
    }
    JsonWriter<Text, false> writer;
    return writer.write(value);
}

} // namespace

Result<QString> encodeJson(const Value& value, JsonStyle style)
{
    return writeJson<QString>(value, style);
}

Result<QByteArray> encodeJsonUtf8(const Value& value, JsonStyle style)
{
    // Lone surrogates are escaped, so the text is well-formed UTF-8.
    return writeJson<QByteArray>(value, style);
}

} // namespace quorl
