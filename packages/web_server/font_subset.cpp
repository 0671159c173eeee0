#include "web_server/font_subset.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <map>
#include <memory>

namespace quorl {

namespace {

// ---- Owners of HarfBuzz objects

struct BlobRelease {
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct FaceRelease {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct FontRelease {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
struct BufferRelease {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};
struct SetRelease {
    void operator()(hb_set_t* set) const { hb_set_destroy(set); }
};
struct SubsetInputRelease {
    void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};
using BlobPtr = std::unique_ptr<hb_blob_t, BlobRelease>;
using FacePtr = std::unique_ptr<hb_face_t, FaceRelease>;
using FontPtr = std::unique_ptr<hb_font_t, FontRelease>;
using BufferPtr = std::unique_ptr<hb_buffer_t, BufferRelease>;
using SetPtr = std::unique_ptr<hb_set_t, SetRelease>;
using SubsetInputPtr = std::unique_ptr<hb_subset_input_t, SubsetInputRelease>;

Error fontCutError(const QString& message)
{
    return Error(QStringLiteral("font.cut"), message);
}

// A blob over a copy of the bytes, so it outlives the caller's buffer.
BlobPtr blobOf(const QByteArray& bytes)
{
    return BlobPtr(hb_blob_create(bytes.constData(), static_cast<unsigned>(bytes.size()),
                                  HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr));
}

QByteArray bytesOf(hb_blob_t* blob)
{
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    return QByteArray(data, qsizetype(length));
}

Result<FacePtr> faceOf(const QByteArray& font)
{
    if (font.size() > kMaxCutFontBytes)
        return tl::unexpected(
            fontCutError(QStringLiteral("the font is larger than %1 bytes").arg(kMaxCutFontBytes)));
    const BlobPtr blob = blobOf(font);
    FacePtr face(hb_face_create(blob.get(), 0));
    if (hb_face_get_glyph_count(face.get()) == 0)
        return tl::unexpected(fontCutError(QStringLiteral("the file is no font")));
    return face;
}

Result<QByteArray> subsetBytes(hb_face_t* face, const hb_subset_input_t* input)
{
    const FacePtr cut(hb_subset_or_fail(face, input));
    if (!cut)
        return tl::unexpected(fontCutError(QStringLiteral("the font cannot be cut")));
    const BlobPtr blob(hb_face_reference_blob(cut.get()));
    QByteArray bytes = bytesOf(blob.get());
    if (bytes.isEmpty())
        return tl::unexpected(fontCutError(QStringLiteral("the cut font is empty")));
    return bytes;
}

// ---- A ligature table of the icons a page uses

// One ligature: the glyphs of its letters and the glyph they form.
struct IconLigature {
    std::vector<hb_codepoint_t> components;
    hb_codepoint_t glyph = 0;
};

// Big-endian table bytes.
class TableWriter {
public:
    void u16(unsigned value)
    {
        m_bytes.append(char((value >> 8) & 0xFF));
        m_bytes.append(char(value & 0xFF));
    }
    void tag(const char (&text)[5]) { m_bytes.append(text, 4); }
    [[nodiscard]] qsizetype size() const { return m_bytes.size(); }
    void append(const QByteArray& bytes) { m_bytes.append(bytes); }
    [[nodiscard]] const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The ligature substitution subtable (format 1) of the ligatures, grouped by their first glyph;
// none when it needs offsets past 16 bits.
std::optional<QByteArray> ligatureSubtable(const std::vector<IconLigature>& ligatures)
{
    std::map<hb_codepoint_t, std::vector<const IconLigature*>> byFirst;
    for (const IconLigature& ligature : ligatures)
        byFirst[ligature.components.front()].push_back(&ligature);

    // The sets follow the header and the coverage table; each set holds its ligatures.
    const qsizetype setCount = qsizetype(byFirst.size());
    const qsizetype coverageOffset = 6 + 2 * setCount;
    qsizetype next = coverageOffset + 4 + 2 * setCount;
    TableWriter sets;
    std::vector<qsizetype> setOffsets;
    for (auto& [first, entries] : byFirst) {
        // The first ligature that matches wins: longer ones go first ("home_work" before "home").
        std::stable_sort(entries.begin(), entries.end(),
                         [](const IconLigature* a, const IconLigature* b) {
                             return a->components.size() > b->components.size();
                         });
        setOffsets.push_back(next + sets.size());
        const qsizetype setStart = sets.size();
        sets.u16(unsigned(entries.size()));
        qsizetype ligatureOffset = 2 + 2 * qsizetype(entries.size());
        for (const IconLigature* entry : entries) {
            if (ligatureOffset > 0xFFFF)
                return std::nullopt;
            sets.u16(unsigned(ligatureOffset));
            ligatureOffset += 4 + 2 * qsizetype(entry->components.size() - 1);
        }
        for (const IconLigature* entry : entries) {
            sets.u16(entry->glyph);
            sets.u16(unsigned(entry->components.size()));
            for (std::size_t i = 1; i < entry->components.size(); ++i)
                sets.u16(entry->components[i]);
        }
        if (sets.size() - setStart > 0xFFFF)
            return std::nullopt;
    }
    if (!setOffsets.empty() && setOffsets.back() > 0xFFFF)
        return std::nullopt;

    TableWriter table;
    table.u16(1);
    table.u16(unsigned(coverageOffset));
    table.u16(unsigned(setCount));
    for (const qsizetype offset : setOffsets)
        table.u16(unsigned(offset));
    table.u16(1);
    table.u16(unsigned(setCount));
    for (const auto& entry : byFirst)
        table.u16(entry.first);
    table.append(sets.bytes());
    return table.bytes();
}

// A GSUB table with the scripts "DFLT" and "latn", the features "liga" and "rlig" and one
// lookup: the ligatures.
std::optional<QByteArray> ligatureGsub(const std::vector<IconLigature>& ligatures)
{
    const std::optional<QByteArray> subtable = ligatureSubtable(ligatures);
    if (!subtable)
        return std::nullopt;
    constexpr unsigned kScriptListOffset = 10;
    constexpr unsigned kScriptListSize = 14 + 2 * 14;
    constexpr unsigned kFeatureListOffset = kScriptListOffset + kScriptListSize;
    constexpr unsigned kFeatureListSize = 14 + 2 * 6;
    constexpr unsigned kLookupListOffset = kFeatureListOffset + kFeatureListSize;
    TableWriter table;
    table.u16(1);
    table.u16(0);
    table.u16(kScriptListOffset);
    table.u16(kFeatureListOffset);
    table.u16(kLookupListOffset);
    // Script list: two records, each script with a default language system that uses both
    // features.
    table.u16(2);
    table.tag("DFLT");
    table.u16(14);
    table.tag("latn");
    table.u16(28);
    for (int script = 0; script < 2; ++script) {
        table.u16(4);      // default language system, right after the script
        table.u16(0);      // no other language systems
        table.u16(0);      // lookup order
        table.u16(0xFFFF); // no required feature
        table.u16(2);
        table.u16(0);
        table.u16(1);
    }
    // Feature list, sorted by tag: both features run the one lookup.
    table.u16(2);
    table.tag("liga");
    table.u16(14);
    table.tag("rlig");
    table.u16(20);
    for (int feature = 0; feature < 2; ++feature) {
        table.u16(0);
        table.u16(1);
        table.u16(0);
    }
    // Lookup list: one ligature lookup with one subtable.
    table.u16(1);
    table.u16(4);
    table.u16(4); // lookup type: ligature substitution
    table.u16(0); // flags
    table.u16(1);
    table.u16(8);
    table.append(*subtable);
    return table.bytes();
}

// The face with its GSUB table replaced.
FacePtr withGsub(hb_face_t* face, const QByteArray& gsub)
{
    const FacePtr builder(hb_face_builder_create());
    constexpr unsigned kTagBatch = 32;
    hb_tag_t tags[kTagBatch];
    unsigned start = 0;
    for (;;) {
        unsigned count = kTagBatch;
        hb_face_get_table_tags(face, start, &count, tags);
        for (unsigned i = 0; i < count; ++i) {
            if (tags[i] == HB_TAG('G', 'S', 'U', 'B'))
                continue;
            const BlobPtr table(hb_face_reference_table(face, tags[i]));
            hb_face_builder_add_table(builder.get(), tags[i], table.get());
        }
        if (count < kTagBatch)
            break;
        start += count;
    }
    const BlobPtr gsubBlob = blobOf(gsub);
    hb_face_builder_add_table(builder.get(), HB_TAG('G', 'S', 'U', 'B'), gsubBlob.get());
    const BlobPtr built(hb_face_reference_blob(builder.get()));
    return FacePtr(hb_face_create(built.get(), 0));
}

// The ligature the name forms in the font, or none (a name it has no ligature for, or a name of
// one letter, which needs none).
std::optional<IconLigature> ligatureOf(hb_font_t* font, const QString& name)
{
    const QList<uint> codePoints = name.toUcs4();
    if (codePoints.size() < 2)
        return std::nullopt;
    IconLigature ligature;
    for (const uint codePoint : codePoints) {
        hb_codepoint_t glyph = 0;
        if (!hb_font_get_nominal_glyph(font, codePoint, &glyph))
            return std::nullopt;
        ligature.components.push_back(glyph);
    }
    const BufferPtr buffer(hb_buffer_create());
    hb_buffer_add_utf16(buffer.get(), reinterpret_cast<const uint16_t*>(name.utf16()),
                        int(name.size()), 0, int(name.size()));
    hb_buffer_guess_segment_properties(buffer.get());
    hb_feature_t features[2];
    hb_feature_from_string("liga", -1, &features[0]);
    hb_feature_from_string("rlig", -1, &features[1]);
    hb_shape(font, buffer.get(), features, 2);
    unsigned glyphCount = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer.get(), &glyphCount);
    if (glyphCount != 1)
        return std::nullopt;
    ligature.glyph = glyphs[0].codepoint;
    return ligature;
}

// The code points of `ranges` that the face has glyphs for.
SetPtr mappedCodePoints(hb_face_t* face, const CodePointRanges& ranges)
{
    const SetPtr mapped(hb_set_create());
    hb_face_collect_unicodes(face, mapped.get());
    SetPtr wanted(hb_set_create());
    for (const auto& [first, last] : ranges)
        hb_set_add_range(wanted.get(), first, last);
    hb_set_intersect(wanted.get(), mapped.get());
    return wanted;
}

} // namespace

Result<std::optional<FontChunkCut>> cutFontToRanges(const QByteArray& font,
                                                    const CodePointRanges& ranges)
{
    TRY_ASSIGN(face, faceOf(font));
    const SetPtr wanted = mappedCodePoints(face.get(), ranges);
    if (hb_set_is_empty(wanted.get()))
        return std::nullopt;

    FontChunkCut cut;
    hb_codepoint_t first = HB_SET_VALUE_INVALID;
    hb_codepoint_t last = HB_SET_VALUE_INVALID;
    while (hb_set_next_range(wanted.get(), &first, &last))
        cut.covered.emplace_back(first, last);

    const SubsetInputPtr input(hb_subset_input_create_or_fail());
    if (!input)
        return tl::unexpected(fontCutError(QStringLiteral("out of memory")));
    hb_set_union(hb_subset_input_unicode_set(input.get()), wanted.get());
    TRY_ASSIGN(bytes, subsetBytes(face.get(), input.get()));
    cut.bytes = std::move(bytes);
    return cut;
}

Result<bool> fontMapsAnyOf(const QByteArray& font, const CodePointRanges& ranges)
{
    TRY_ASSIGN(face, faceOf(font));
    return !hb_set_is_empty(mappedCodePoints(face.get(), ranges).get());
}

Result<QByteArray> cutIconFont(const QByteArray& font, const QStringList& names)
{
    if (names.size() > kMaxCutIconNames)
        return tl::unexpected(
            fontCutError(QStringLiteral("more than %1 icon names").arg(kMaxCutIconNames)));
    TRY_ASSIGN(face, faceOf(font));
    const FontPtr shaper(hb_font_create(face.get()));

    // Keep the letters of every name the font knows, and the glyphs its ligatures form; the
    // font's own ligature table would keep every icon those letters spell.
    std::vector<IconLigature> ligatures;
    const SubsetInputPtr input(hb_subset_input_create_or_fail());
    if (!input)
        return tl::unexpected(fontCutError(QStringLiteral("out of memory")));
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    hb_set_t* glyphs = hb_subset_input_glyph_set(input.get());
    for (const QString& name : names) {
        std::optional<IconLigature> ligature = ligatureOf(shaper.get(), name);
        if (!ligature)
            continue;
        for (const uint codePoint : name.toUcs4())
            hb_set_add(unicodes, codePoint);
        hb_set_add(glyphs, ligature->glyph);
        ligatures.push_back(std::move(*ligature));
    }
    if (ligatures.empty())
        return tl::unexpected(fontCutError(QStringLiteral("the font has none of the icons")));
    const std::optional<QByteArray> gsub = ligatureGsub(ligatures);
    if (!gsub)
        return tl::unexpected(fontCutError(QStringLiteral("too many icons for one table")));
    const FacePtr pruned = withGsub(face.get(), *gsub);
    return subsetBytes(pruned.get(), input.get());
}

} // namespace quorl
