/*
 * Rewrites the @font-face rules of a stylesheet to load cut fonts in place of whole ones, and
 * keeps the bytes of the cut files until files() hands them out. Text fonts are cut by chunks of
 * code points in a table that copies of a site can share between threads, while icon fonts are cut
 * by the names in use and stay with one object. The text fonts are listed, or another object's
 * table adopted, before CSS is rewritten, as an empty table leaves its text font rules alone. A
 * font that cannot be read or cut keeps its rule and its whole file.
 */
#include "web_server/site_fonts.h"

#include "web_render/font_ranges.h"
#include "web_server/font_subset.h"

#include "toolkit/text/font_registry.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <mutex>
#include <thread>

namespace quorl {

namespace {

// No leading slash: a path under it is a key of files(), which the build writes below its output
// folder. The address in the CSS adds the slash.
const QLatin1String kCutFontFolder("_fonts/");
constexpr QStringView kLatinChunk = u"latin";

QString withoutLeadingSlash(const QString& path)
{
    return path.startsWith(u'/') ? path.mid(1) : path;
}

// The index of the chunk whose ranges, written for CSS, are the text.
std::optional<std::size_t> chunkIndexOf(const QString& rangeText)
{
    // The match is character for character, so a rule with the same ranges spaced differently
    // finds no chunk. Callers use the index on webFontRanges() as well, so both lists must keep
    // one order.
    const std::vector<QString>& texts = webFontRangesCss();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == rangeText)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> chunkIndexNamed(QStringView name)
{
    const std::vector<WebFontRange>& chunks = webFontRanges();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].name == name)
            return i;
    }
    return std::nullopt;
}

QString rangesCss(const CodePointRanges& ranges)
{
    return WebFontRange{QString(), ranges}.css();
}

const QLatin1String kProductFontFolder("_quorl/fonts/");

// The weights of the default text font that pages draw with: body text, labels and buttons, and
// bold text (other weights are drawn from the nearest).
const std::pair<int, const char*> kProductWeights[] = {
    {400, "Inter-Regular.otf"}, {500, "Inter-Medium.otf"}, {700, "Inter-Bold.otf"}};

// The address of a cut file and its site path (without the leading "/"), named by its contents.
std::pair<QString, QString> cutFileName(const QString& fontPath, const QString& tag,
                                        const QByteArray& bytes)
{
    // The source folder is dropped, and the hash keeps fonts of one file name apart.
    // "fonts/Inter.ttf" with the tag "latin" and a hash starting 1a2b3c4d gives
    // "_fonts/Inter-latin-1a2b3c4d.ttf".
    const QFileInfo info(fontPath);
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(8));
    const QString path =
        kCutFontFolder + info.completeBaseName() + u'-' + tag + u'-' + hash + u'.' + info.suffix();
    return {u'/' + path, path};
}

} // namespace

std::optional<QString> productFontFile(const QString& sitePath)
{
    const QString path = withoutLeadingSlash(sitePath);
    if (!path.startsWith(kProductFontFolder))
        return std::nullopt;
    // The rest of the path is compared with bare file names and never joined to a folder, so a
    // name holding "../" or a subfolder matches nothing.
    const QString name = path.mid(kProductFontFolder.size());
    for (const QString& file : tk::FontRegistry::bundledFontFiles()) {
        if (QFileInfo(file).fileName() == name && QFileInfo::exists(file))
            return file;
    }
    return std::nullopt;
}

std::vector<QuorlWebFontFace> productTextFontFaces()
{
    std::vector<QuorlWebFontFace> faces;
    for (const auto& [weight, name] : kProductWeights) {
        const QString path = kProductFontFolder + QLatin1String(name);
        // A weight without its file gets no face, so no rule names an address that productFontFile
        // would refuse.
        if (productFontFile(path))
            faces.push_back({tk::kInterFamily, weight, path});
    }
    return faces;
}

// The text fonts of a site and their chunks, each cut once by whichever copy of the site needs
// it first; the others wait for that cut. The font list is set before any copy shares the table
// and never changes after; the cuts fill in under their once flags.
struct SiteFonts::ChunkTable {
    struct Chunk {
        std::once_flag once;
        // Unset after the once flag has run means the cut failed and the whole font stays in use.
        // Set with an empty address means the font has no character of this chunk.
        std::optional<CutChunk> cut;
    };
    struct Font {
        QString path;
        std::once_flag once;
        // Read as a font and mapping something of some chunk; otherwise served whole.
        bool cuttable = false;
        // Filled for a cuttable font only and unchanged afterwards, so several chunks can be cut
        // from it at once without a lock.
        QByteArray bytes;
        // Held by pointer because a once flag can be neither copied nor moved, which a growing
        // vector would need.
        std::vector<std::unique_ptr<Chunk>> chunks;
    };

    // Raised by the first list even if that list is empty, which tells a site without text fonts
    // from one not listed yet.
    bool listed = false;
    // By address ("/fonts/Inter.ttf").
    QHash<QString, std::shared_ptr<Font>> fonts;
    // Guards the files map: a once flag orders the work on one chunk only, while threads cutting
    // different chunks insert here at the same time.
    std::mutex filesMutex;
    QHash<QString, QByteArray> files;
};

SiteFonts::SiteFonts(ReadProjectFile read)
    : m_read(std::move(read))
    , m_chunks(std::make_shared<ChunkTable>())
{}

void SiteFonts::useFontsToCut(const std::vector<std::pair<QString, QString>>& fonts)
{
    if (m_chunks->listed)
        return;
    m_chunks->listed = true;
    for (const auto& [family, rawPath] : fonts) {
        const QString path = withoutLeadingSlash(rawPath);
        const QString address = u'/' + path;
        // Several families may name one file; they share its entry and its cuts.
        if (m_chunks->fonts.contains(address))
            continue;
        auto font = std::make_shared<ChunkTable::Font>();
        font->path = path;
        for (std::size_t i = 0; i < webFontRanges().size(); ++i)
            font->chunks.push_back(std::make_unique<ChunkTable::Chunk>());
        m_chunks->fonts.insert(address, std::move(font));
    }
}

bool SiteFonts::fontsListed() const
{
    return m_chunks->listed;
}

void SiteFonts::adoptFontChunks(const SiteFonts& cut)
{
    // The table this object had is dropped. If the adopted one is already listed, a later
    // useFontsToCut does nothing.
    m_chunks = cut.m_chunks;
}

void SiteFonts::cutLatinChunks(const QStringList& fontAddresses)
{
    static const std::optional<std::size_t> latin = chunkIndexNamed(kLatinChunk);
    if (!latin)
        return;
    std::vector<std::thread> cuts;
    // The read callback runs on these threads, for different fonts at once, so it must bear
    // parallel calls. An address given twice is still cut once.
    for (const QString& address : fontAddresses)
        cuts.emplace_back([this, address] { (void)chunkOf(address, *latin); });
    for (std::thread& cut : cuts)
        cut.join();
}

std::optional<SiteFonts::CutChunk> SiteFonts::chunkOf(const QString& address, std::size_t chunk)
{
    const std::shared_ptr<ChunkTable::Font> font = m_chunks->fonts.value(address);
    if (!font || chunk >= font->chunks.size())
        return std::nullopt;
    // Returning early also counts as done, so a font that could not be read is not tried again for
    // the next chunk.
    std::call_once(font->once, [&] {
        std::optional<QByteArray> bytes = m_read(font->path);
        if (!bytes)
            return;
        CodePointRanges everyChunk;
        for (const WebFontRange& range : webFontRanges())
            everyChunk.insert(everyChunk.end(), range.ranges.begin(), range.ranges.end());
        // Without this check, a font mapping nothing of any chunk would count as empty in each of
        // them, and all its chunk rules would be dropped.
        const Result<bool> mapsSome = fontMapsAnyOf(*bytes, everyChunk);
        font->cuttable = mapsSome && *mapsSome;
        if (font->cuttable)
            font->bytes = std::move(*bytes);
    });
    if (!font->cuttable)
        return std::nullopt;
    ChunkTable::Chunk& entry = *font->chunks[chunk];
    std::call_once(entry.once, [&] {
        const WebFontRange& range = webFontRanges()[chunk];
        const Result<std::optional<FontChunkCut>> cut = cutFontToRanges(font->bytes, range.ranges);
        if (!cut)
            return;
        if (!*cut) {
            entry.cut = CutChunk{};
            return;
        }
        auto [cutAddress, path] = cutFileName(font->path, range.name, (*cut)->bytes);
        {
            const std::lock_guard lock(m_chunks->filesMutex);
            m_chunks->files.insert(path, (*cut)->bytes);
        }
        // The ranges are those the cut font really covers, which can be fewer than the chunk's.
        entry.cut = CutChunk{std::move(cutAddress), rangesCss((*cut)->covered)};
    });
    return entry.cut;
}

QString SiteFonts::withCutTextFonts(const QString& css)
{
    if (m_chunks->fonts.isEmpty() || css.isEmpty())
        return css;
    // Finds only rules spelled this way, with one space before the brace and no closing brace
    // inside; others are copied as they stand.
    static const QRegularExpression rule(QStringLiteral("@font-face \\{[^}]*\\}\\n?"));
    static const QRegularExpression url(QStringLiteral("url\\('([^']+)'\\)"));
    static const QRegularExpression unicodeRange(QStringLiteral("unicode-range: ([^;]+);"));
    QString out;
    out.reserve(css.size());
    qsizetype copied = 0;
    QRegularExpressionMatchIterator rules = rule.globalMatch(css);
    while (rules.hasNext()) {
        const QRegularExpressionMatch match = rules.next();
        QString text = match.captured();
        const QRegularExpressionMatch address = url.match(text);
        const QRegularExpressionMatch range = unicodeRange.match(text);
        const std::optional<std::size_t> chunk =
            range.hasMatch() ? chunkIndexOf(range.captured(1)) : std::nullopt;
        const std::optional<CutChunk> cut =
            address.hasMatch() && chunk ? chunkOf(address.captured(1), *chunk) : std::nullopt;
        // The copied mark is not moved, so the untouched rule goes out with the next slice or with
        // the tail.
        if (!cut)
            continue;
        // For a rule at 100 to 180, the text up to 100 is appended and copying resumes at 180.
        // Leaving the loop body after this drops the rule.
        out += QStringView(css).mid(copied, match.capturedStart() - copied);
        copied = match.capturedEnd();
        if (cut->address.isEmpty())
            continue;
        text.replace(QStringLiteral("url('") + address.captured(1) + QStringLiteral("')"),
                     QStringLiteral("url('") + cut->address + QStringLiteral("')"));
        // A browser loads the file only for characters in this range, so narrowing it avoids a
        // download for characters the font lacks.
        text.replace(QStringLiteral("unicode-range: ") + range.captured(1) + u';',
                     QStringLiteral("unicode-range: ") + cut->covered + u';');
        out += text;
    }
    out += QStringView(css).mid(copied);
    return out;
}

QString SiteFonts::withCutIconFonts(const QString& css,
                                    const QHash<QString, QSet<QString>>& iconNames,
                                    const std::vector<IconWebSet>& customSets)
{
    if (iconNames.isEmpty() || !css.contains(QLatin1String("@font-face")))
        return css;
    QString out = css;
    for (const std::vector<IconWebSet>* group : {&IconWebNames::builtInSets(), &customSets}) {
        for (const IconWebSet& set : *group) {
            const auto names = iconNames.constFind(set.key);
            if (names == iconNames.constEnd() || names->isEmpty())
                continue;
            const QString source = QStringLiteral("@font-face { font-family: '") + set.family +
                                   QStringLiteral("'; src: url('") + set.path +
                                   QStringLiteral("')");
            // Checked before cutting, since a cut would add a file that this stylesheet never
            // loads.
            if (!out.contains(source))
                continue;
            // A set has no fixed order; sorting gives the same names the same cache key.
            QStringList sorted(names->begin(), names->end());
            sorted.sort();
            const std::optional<QString> cut = cutIconFontOf(set, sorted);
            if (!cut)
                continue;
            out.replace(source, QStringLiteral("@font-face { font-family: '") + set.family +
                                    QStringLiteral("'; src: url('") + *cut + QStringLiteral("')"));
        }
    }
    return out;
}

QStringList SiteFonts::preloadWithChunks(const QStringList& addresses)
{
    static const std::optional<std::size_t> latin = chunkIndexNamed(kLatinChunk);
    QStringList out;
    for (const QString& address : addresses) {
        const std::optional<CutChunk> cut = latin ? chunkOf(address, *latin) : std::nullopt;
        // A preload has to name the file the rewritten CSS loads, or the browser fetches two. The
        // given address stays where there is no Latin cut.
        out.append(cut && !cut->address.isEmpty() ? cut->address : address);
    }
    return out;
}

QHash<QString, QByteArray> SiteFonts::files() const
{
    // A snapshot: this object's icon cuts, then all chunks cut so far by any sharer of the table.
    QHash<QString, QByteArray> out = m_files;
    const std::lock_guard lock(m_chunks->filesMutex);
    out.insert(m_chunks->files);
    return out;
}

std::optional<QString> SiteFonts::cutIconFontOf(const IconWebSet& set, const QStringList& names)
{
    const QString key = set.path + u'\n' + names.join(u'\n');
    if (const auto known = m_iconCuts.constFind(key); known != m_iconCuts.constEnd())
        return *known;
    std::optional<QString> address;
    if (const std::optional<QByteArray> font = m_read(withoutLeadingSlash(set.path))) {
        if (const Result<QByteArray> cut = cutIconFont(*font, names)) {
            auto [cutAddress, path] =
                cutFileName(withoutLeadingSlash(set.path), QStringLiteral("icons"), *cut);
            m_files.insert(path, *cut);
            address = std::move(cutAddress);
        }
    }
    // Failures are remembered too, so a font that cannot be cut is not read again for each page.
    // This map and m_files have no lock, so calls on one object must not overlap.
    m_iconCuts.insert(key, address);
    return address;
}

} // namespace quorl
