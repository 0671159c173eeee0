#include "base/json.h"

#include "base/json_embedded_scan.h"
#include "base/json_reporting_reader.h"
#include "base/text_pool.h"
#include "base/value_map.h"

#include <QStringEncoder>

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace quorl {

namespace {

namespace dom = simdjson::dom;

// Converts UTF-8 that the parser has already validated into UTF-16 and returns the number of code
// units written, which is never more than the number of bytes.
qsizetype utf8ToUtf16(std::string_view utf8, char16_t* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = in + utf8.size();
    char16_t* const start = out;
    while (in < end) {
#if defined(__SSE2__)
        // Runs of ASCII, sixteen bytes at a time, widened to units with zeros.
        while (end - in >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            if (_mm_movemask_epi8(bytes) != 0)
                break;
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            in += 16;
            out += 16;
        }
#endif
        // Runs of ASCII, eight bytes at a time.
        std::uint64_t eight;
        while (end - in >= 8 && (std::memcpy(&eight, in, 8), (eight & 0x8080808080808080u) == 0)) {
            for (int i = 0; i < 8; ++i)
                out[i] = in[i];
            in += 8;
            out += 8;
        }
        if (in == end)
            break;
        const unsigned lead = *in;
        if (lead < 0x80) {
            *out++ = char16_t(lead);
            in += 1;
        } else if (lead < 0xE0) {
            *out++ = char16_t(((lead & 0x1F) << 6) | (in[1] & 0x3F));
            in += 2;
        } else if (lead < 0xF0) {
            *out++ = char16_t(((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
            in += 3;
        } else {
            const std::uint32_t codePoint = ((lead & 0x07u) << 18) | ((in[1] & 0x3Fu) << 12) |
                                            ((in[2] & 0x3Fu) << 6) | (in[3] & 0x3Fu);
            *out++ = char16_t(0xD800 + ((codePoint - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            in += 4;
        }
    }
    return out - start;
}

template <class Word> Word wordAt(const char* bytes)
{
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Keys are short: comparing them a word or two at a time here costs less than a call to memcmp.
// Two words that may overlap cover every length between one word and two.
bool sameKeyBytes(std::string_view a, std::string_view b)
{
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    const char* const x = a.data();
    const char* const y = b.data();
    if (size >= 8) {
        for (std::size_t i = 0; i + 8 < size; i += 8) {
            if (wordAt<std::uint64_t>(x + i) != wordAt<std::uint64_t>(y + i))
                return false;
        }
        return wordAt<std::uint64_t>(x + size - 8) == wordAt<std::uint64_t>(y + size - 8);
    }
    if (size >= 4) {
        return wordAt<std::uint32_t>(x) == wordAt<std::uint32_t>(y) &&
               wordAt<std::uint32_t>(x + size - 4) == wordAt<std::uint32_t>(y + size - 4);
    }
    return size == 0 || (x[0] == y[0] && x[size / 2] == y[size / 2] && x[size - 1] == y[size - 1]);
}

// Builds the Value of a document the fast parser has read and validated.
//
// Texts are packed into a TextPool, and every distinct short key is converted once: objects in a
// document repeat the same keys, and each repetition then shares the first one's characters.
class DocumentValueBuilder {
    // Objects up to this many members have their keys told apart by address.
    static constexpr std::size_t kMaxKeysToldApart = 16;

public:
    Result<Value> build(dom::element root)
    {
        Value value = build(root, 0);
        if (m_tooDeep)
            return fail(QStringLiteral("json.depth"),
                        QStringLiteral("nesting deeper than %1 levels").arg(kJsonMaxDepth));
        return value;
    }

    // The members of an object without the one (or ones, when repeated) under `skipped`, for a
    // reader that takes that member apart.
    Result<Value> buildWithout(dom::object object, std::string_view skipped)
    {
        Value value = buildMap(object, 0, &skipped);
        if (m_tooDeep)
            return fail(QStringLiteral("json.depth"),
                        QStringLiteral("nesting deeper than %1 levels").arg(kJsonMaxDepth));
        return value;
    }

private:
    // A key's bytes (inside the parser's buffer, alive while the document is built) and its text.
    struct KeySlot {
        bool used = false;
        std::string_view utf8;
        QString text;
    };
    // A key's text, and whether it is the one text of its characters in the document: two such
    // keys are the same key exactly when they share their characters' address.
    struct KeyText {
        QString text;
        bool shared = false;
    };
    struct RecentKey {
        bool used = false;
        std::string_view utf8;
        KeyText key;
    };

    // `depth` counts the lists and maps around the element.
    Value build(dom::element element, int depth)
    {
        switch (element.type()) {
        case dom::element_type::ARRAY:
            return depth == kJsonMaxDepth ? tooDeep()
                                          : buildList(element.get_array().value_unsafe(), depth);
        case dom::element_type::OBJECT:
            return depth == kJsonMaxDepth ? tooDeep()
                                          : buildMap(element.get_object().value_unsafe(), depth);
        case dom::element_type::INT64:
            return Value(element.get_int64().value_unsafe());
        case dom::element_type::UINT64:
            // Only literals above the int64 range arrive as unsigned; they become doubles.
            return Value(double(element.get_uint64().value_unsafe()));
        case dom::element_type::DOUBLE:
            return Value(element.get_double().value_unsafe());
        case dom::element_type::STRING:
            return Value(text(element.get_string().value_unsafe()));
        case dom::element_type::BOOL:
            return Value(element.get_bool().value_unsafe());
        case dom::element_type::NULL_VALUE:
            break;
        }
        return Value();
    }

    Value buildList(dom::array array, int depth)
    {
        auto list = std::make_shared<ValueList>();
        // The parser counts up to 0xFFFFFF items; beyond that the list grows as it goes.
        list->reserve(array.size());
        for (dom::element item : array) {
            // Made in its place in the list, not moved there.
            const auto makeItem = [&] { return build(item, depth + 1); };
            list->emplace_back(ValueMadeInPlace<const decltype(makeItem)>{makeItem});
            if (m_tooDeep)
                break;
        }
        return Value(std::move(list));
    }

    Value buildMap(dom::object object, int depth, const std::string_view* skipped = nullptr)
    {
        MapRef map = ValueMap::withRoom(object.size());
        // The addresses of the keys so far while they are all shared, to tell a new key from a
        // repeated one without comparing characters; past that (a key of its own, a large
        // object) the map looks for each key itself.
        std::array<const QChar*, kMaxKeysToldApart> sharedKeys;
        std::size_t sharedKeyCount = 0;
        bool keysShared = true;
        std::size_t position = 0;
        for (dom::key_value_pair member : object) {
            if (skipped && member.key == *skipped)
                continue;
            // Taken before the value is built: a nested object reads keys of its own.
            const KeyText& name = key(member.key, position++);
            const QChar* const address = name.text.constData();
            keysShared = keysShared && name.shared && sharedKeyCount < kMaxKeysToldApart;
            const auto makeValue = [&] { return build(member.value, depth + 1); };
            if (keysShared && !holdsAddress(sharedKeys, sharedKeyCount, address)) {
                sharedKeys[sharedKeyCount++] = address;
                // The key is copied before the value reads keys of its own.
                map->insertNewMade([&] { return Value(name.text); }, makeValue);
            } else {
                // A repeated key keeps its first position and takes the last value.
                Value keyValue(name.text);
                map->insert(std::move(keyValue), makeValue());
            }
            if (m_tooDeep)
                break;
        }
        return Value(std::move(map));
    }

    // A plain loop: objects have a few members, and std::find's unrolled form spends more on
    // setting out than on the few compares.
    static bool holdsAddress(const std::array<const QChar*, kMaxKeysToldApart>& addresses,
                             std::size_t count, const QChar* address)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (addresses[i] == address)
                return true;
        }
        return false;
    }

    Value tooDeep()
    {
        m_tooDeep = true;
        return Value();
    }

    QString text(std::string_view utf8)
    {
        char16_t* out = m_texts.prepare(qsizetype(utf8.size()));
        return m_texts.take(utf8ToUtf16(utf8, out));
    }

    // The text of the key at `position` in its object, valid until the next key is read. The
    // objects of a list mostly repeat the keys of the one before in the same order, so the key last
    // seen at each of the first positions is compared before the table is searched.
    const KeyText& key(std::string_view utf8, std::size_t position)
    {
        if (position >= m_recentKeys.size()) {
            m_farKey = sharedKey(utf8);
            return m_farKey;
        }
        RecentKey& recent = m_recentKeys[position];
        if (!recent.used || !sameKeyBytes(recent.utf8, utf8))
            recent = {true, utf8, sharedKey(utf8)};
        return recent.key;
    }

    // Long keys are rarely repeated, and the table stops growing at a size that no sensible
    // document's vocabulary reaches, so a hostile one cannot make it huge. Keys the table does
    // not keep are copied each time.
    KeyText sharedKey(std::string_view utf8)
    {
        constexpr std::size_t kMaxSharedKeyBytes = 64;
        constexpr std::size_t kMaxSharedKeys = 4096;
        if (utf8.size() > kMaxSharedKeyBytes)
            return {text(utf8), false};
        KeySlot& slot = keySlot(utf8);
        if (slot.used)
            return {slot.text, true};
        QString keyText = text(utf8);
        if (m_keyCount >= kMaxSharedKeys)
            return {std::move(keyText), false};
        slot = {true, utf8, keyText};
        if (++m_keyCount * 2 > m_keySlots.size())
            growKeyTable();
        return {std::move(keyText), true};
    }

    // The slot that holds the key, or the free slot where it belongs.
    KeySlot& keySlot(std::string_view utf8)
    {
        const std::size_t mask = m_keySlots.size() - 1;
        std::size_t slot = std::hash<std::string_view>()(utf8) & mask;
        while (m_keySlots[slot].used && m_keySlots[slot].utf8 != utf8)
            slot = (slot + 1) & mask;
        return m_keySlots[slot];
    }

    void growKeyTable()
    {
        std::vector<KeySlot> old =
            std::exchange(m_keySlots, std::vector<KeySlot>(m_keySlots.size() * 2));
        for (KeySlot& entry : old) {
            if (entry.used)
                keySlot(entry.utf8) = std::move(entry);
        }
    }

    TextPool m_texts;
    // Open addressing, at most half full; the size is a power of two.
    std::vector<KeySlot> m_keySlots = std::vector<KeySlot>(64);
    std::size_t m_keyCount = 0;
    // The key last seen at each of the first positions of an object.
    std::array<RecentKey, 16> m_recentKeys;
    // The key at a later position, while it is used.
    KeyText m_farKey;
    bool m_tooDeep = false;
};

// The fast parser's buffers (its copy of the text, the tape and the string buffer: several times
// the size of the text) are kept for the thread's next read, so reading a file again, or another of
// its size, writes into memory that is already mapped instead of faulting every page in anew. A
// parser grown for a rare huge file gives its memory back.
dom::parser& threadParser()
{
    thread_local dom::parser parser;
    return parser;
}

void releaseIfHuge(dom::parser& parser)
{
    constexpr std::size_t kMaxKeptCapacity = 16u << 20;
    if (parser.capacity() > kMaxKeptCapacity)
        parser = dom::parser();
}

// Reads with the fast parser; text it turns down goes to the reporting reader, which says what is
// wrong, or reads what only it can (integers beyond 64 bits). `padded` says whether the bytes after
// the text may be read, as the fast parser does.
Result<Value> decodeUtf8(std::string_view utf8, bool padded)
{
    const std::string_view afterByteOrderMark =
        utf8.starts_with(kUtf8ByteOrderMark) ? utf8.substr(kUtf8ByteOrderMark.size()) : utf8;
    dom::parser& parser = threadParser();
    dom::element root;
    if (parser.parse(afterByteOrderMark.data(), afterByteOrderMark.size(), !padded).get(root) !=
        simdjson::SUCCESS) {
        releaseIfHuge(parser);
        return decodeJsonReporting(utf8);
    }
    Result<Value> value = DocumentValueBuilder().build(root);
    releaseIfHuge(parser);
    return value;
}

// Whether the text holds a surrogate at all. Most texts hold none, and a block of units is
// checked without a branch per unit, which the compiler turns into wide compares; checking
// pairs one unit at a time cost more than converting the text.
bool holdsSurrogate(QStringView text)
{
    constexpr qsizetype kBlockUnits = 32;
    const char16_t* const units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (; i + kBlockUnits <= size; i += kBlockUnits) {
        unsigned found = 0;
        for (qsizetype j = 0; j < kBlockUnits; ++j)
            found |= unsigned((units[i + j] & 0xF800) == 0xD800);
        if (found != 0)
            return true;
    }
    for (; i < size; ++i) {
        if ((units[i] & 0xF800) == 0xD800)
            return true;
    }
    return false;
}

// The index of the first surrogate that is not half of a pair, or -1.
qsizetype findLoneSurrogate(QStringView text)
{
    if (!holdsSurrogate(text) || text.isValidUtf16())
        return -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return i;
    }
    return -1;
}

tl::unexpected<Error> loneSurrogateError(QStringView text, qsizetype index)
{
    const QStringView before = text.first(index);
    const qsizetype lineStart = before.lastIndexOf(u'\n') + 1;
    return fail(QStringLiteral("json.syntax"),
                QStringLiteral("invalid text: unpaired surrogate U+%1 at line %2, column %3")
                    .arg(QString::number(text[index].unicode(), 16).toUpper())
                    .arg(before.count(u'\n') + 1)
                    .arg(index - lineStart + 1));
}

// Text as UTF-8, in a buffer with the room after the end that the fast parser reads, converted
// once. A byte-order mark becomes the UTF-8 one, which the reader skips.
struct PaddedUtf8 {
    QByteArray buffer;
    std::string_view text;
};

Result<PaddedUtf8> paddedUtf8Of(QStringView text)
{
    // UTF-8 has no form for a lone surrogate; the conversion would silently put "?" in its place.
    const QStringView afterByteOrderMark = text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    if (const qsizetype lone = findLoneSurrogate(afterByteOrderMark); lone >= 0)
        return loneSurrogateError(afterByteOrderMark, lone);
    QStringEncoder encoder(QStringEncoder::Utf8);
    PaddedUtf8 utf8;
    utf8.buffer =
        QByteArray(encoder.requiredSpace(text.size()) + qsizetype(simdjson::SIMDJSON_PADDING),
                   Qt::Uninitialized);
    const char* const end = encoder.appendToBuffer(utf8.buffer.data(), text);
    utf8.text =
        std::string_view(utf8.buffer.constData(), std::size_t(end - utf8.buffer.constData()));
    return utf8;
}

tl::unexpected<Error> embeddedError(QString message)
{
    return fail(QStringLiteral("json.embedded"), std::move(message));
}

// The outer document of an embedded read has a parser of its own: the thread's parser reads the
// embedded document while the outer one's bytes are still in use.
dom::parser& threadEnvelopeParser()
{
    thread_local dom::parser parser;
    return parser;
}

// The embedded read of an outer document that only the reporting reader reads: the member's text
// is decoded the ordinary way.
Result<Value> decodeEmbeddedFromValue(const Value& outer, QStringView embeddedKey,
                                      const std::function<bool(const ValueMap&)>& accept)
{
    if (!outer.isMap())
        return embeddedError(QStringLiteral("the document is not an object"));
    const Value key{embeddedKey.toString()};
    ValueMap others;
    for (const auto& [name, value] : *outer.toMap()) {
        if (name != key)
            others.insert(name, value);
    }
    if (!accept(others))
        return embeddedError(QStringLiteral("the document was turned down"));
    const Value embedded = outer.toMap()->value(key);
    if (!embedded.isString())
        return embeddedError(QStringLiteral("the member is missing or not text"));
    return decodeJson(embedded.toString());
}

// The embedded read on the fast parser's document.
Result<Value> decodeEmbeddedFromDocument(dom::element root, QStringView embeddedKey,
                                         const std::function<bool(const ValueMap&)>& accept)
{
    if (!root.is_object())
        return embeddedError(QStringLiteral("the document is not an object"));
    const dom::object object = root.get_object().value_unsafe();
    const QByteArray keyUtf8 = embeddedKey.toUtf8();
    const std::string_view key(keyUtf8.constData(), std::size_t(keyUtf8.size()));
    Result<Value> others = DocumentValueBuilder().buildWithout(object, key);
    if (!others)
        return others;
    if (!accept(*others->toMap()))
        return embeddedError(QStringLiteral("the document was turned down"));
    // A repeated key takes the last value.
    std::optional<std::string_view> embedded;
    for (dom::key_value_pair member : object) {
        if (member.key == key)
            embedded = member.value.is_string()
                           ? std::optional(member.value.get_string().value_unsafe())
                           : std::nullopt;
    }
    if (!embedded)
        return embeddedError(QStringLiteral("the member is missing or not text"));
    // Valid UTF-8, already unescaped in the outer parser's buffer.
    return decodeUtf8(*embedded, /*padded=*/false);
}

// The embedded read of any outer document: converted to UTF-8 and parsed whole.
Result<Value> decodeEmbeddedInGeneral(QStringView text, QStringView embeddedKey,
                                      const std::function<bool(const ValueMap&)>& accept)
{
    TRY_ASSIGN(utf8, paddedUtf8Of(text));
    const std::string_view afterByteOrderMark = utf8.text.starts_with(kUtf8ByteOrderMark)
                                                    ? utf8.text.substr(kUtf8ByteOrderMark.size())
                                                    : utf8.text;
    dom::parser& parser = threadEnvelopeParser();
    dom::element root;
    if (parser.parse(afterByteOrderMark.data(), afterByteOrderMark.size(), false).get(root) !=
        simdjson::SUCCESS) {
        releaseIfHuge(parser);
        TRY_ASSIGN(outer, decodeJsonReporting(utf8.text));
        return decodeEmbeddedFromValue(outer, embeddedKey, accept);
    }
    Result<Value> value = decodeEmbeddedFromDocument(root, embeddedKey, accept);
    releaseIfHuge(parser);
    return value;
}

// The buffer the carried member is unescaped into, kept for the thread's next read as the
// parser's buffers are. A read takes it for the time it reads, so a read started inside `accept`
// gets a buffer of its own.
QByteArray& threadEmbeddedRoom()
{
    thread_local QByteArray room;
    return room;
}

// The embedded read of an outer document the scan takes apart: the carried member's text goes to
// the parser as the scan unescaped it, and only the small object of the other members is parsed
// besides. Nothing when the scan turns the document down or the other members do not decode; the
// general read then says what is wrong.
std::optional<Result<Value>>
decodeScannedEmbedded(QStringView text, QStringView embeddedKey,
                      const std::function<bool(const ValueMap&)>& accept, QByteArray& room)
{
    std::optional<EmbeddedJsonScan> scan =
        scanEmbeddedJson(text, embeddedKey, room, qsizetype(simdjson::SIMDJSON_PADDING));
    if (!scan)
        return std::nullopt;
    Result<Value> others = decodeJson(scan->others);
    if (!others || !others->isMap())
        return std::nullopt;
    if (!accept(*others->toMap()))
        return embeddedError(QStringLiteral("the document was turned down"));
    if (!scan->embedded)
        return embeddedError(QStringLiteral("the member is missing or not text"));
    return decodeUtf8(*scan->embedded, /*padded=*/true);
}

} // namespace

Result<Value> decodeJson(QStringView text)
{
    TRY_ASSIGN(utf8, paddedUtf8Of(text));
    return decodeUtf8(utf8.text, /*padded=*/true);
}

Result<Value> decodeJsonEmbedded(QStringView text, QStringView embeddedKey,
                                 const std::function<bool(const ValueMap&)>& accept)
{
    constexpr qsizetype kMaxKeptRoomBytes = qsizetype(16) << 20;
    QByteArray room = std::exchange(threadEmbeddedRoom(), QByteArray());
    std::optional<Result<Value>> scanned = decodeScannedEmbedded(text, embeddedKey, accept, room);
    if (room.size() <= kMaxKeptRoomBytes)
        threadEmbeddedRoom() = std::move(room);
    if (scanned)
        return std::move(*scanned);
    return decodeEmbeddedInGeneral(text, embeddedKey, accept);
}

Result<Value> decodeJsonUtf8(QByteArrayView utf8)
{
    return decodeUtf8(std::string_view(utf8.data(), std::size_t(utf8.size())), /*padded=*/false);
}

} // namespace quorl
