#include "web_server/site_fonts.h"

#include "web_render/font_ranges.h"
#include "web_server/font_subset.h"

#include "toolkit/text/font_registry.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

namespace quorl {

namespace {

const QLatin1String kCutFontFolder("_fonts/");
constexpr QStringView kLatinChunk = u"latin";

QString withoutLeadingSlash(const QString& path)
{
    return path.startsWith(u'/') ? path.mid(1) : path;
}

// The chunk whose ranges, written for CSS, are the text.
std::optional<QString> chunkNamed(const QString& rangeText)
{
    const std::vector<QString>& texts = webFontRangesCss();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == rangeText)
            return webFontRanges()[i].name;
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

// Every (font, chunk) cut of `fonts` fonts by `chunks` chunks, in font-major order. HarfBuzz's
// subsetter takes most of a small site's build, and the cuts are independent: they run on every
// core.
std::vector<Result<std::optional<FontChunkCut>>> cutEveryChunk(
    std::size_t fonts, std::size_t chunks,
    const std::function<Result<std::optional<FontChunkCut>>(std::size_t, std::size_t)>& cut)
{
    const std::size_t total = fonts * chunks;
    std::vector<std::optional<Result<std::optional<FontChunkCut>>>> results(total);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t index = next++; index < total; index = next++)
            results[index].emplace(cut(index / chunks, index % chunks));
    };
    const std::size_t workers =
        std::min<std::size_t>(total, std::size_t(std::max(1, QThread::idealThreadCount())));
    // The calling thread is one of the workers.
    const std::size_t helpers = workers > 0 ? workers - 1 : 0;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    std::vector<Result<std::optional<FontChunkCut>>> out;
    out.reserve(total);
    for (auto& result : results)
        out.push_back(std::move(*result));
    return out;
}

} // namespace

std::optional<QString> productFontFile(const QString& sitePath)
{
    const QString path = withoutLeadingSlash(sitePath);
    if (!path.startsWith(kProductFontFolder))
        return std::nullopt;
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
        if (productFontFile(path))
            faces.push_back({tk::kInterFamily, weight, path});
    }
    return faces;
}

SiteFonts::SiteFonts(ReadProjectFile read)
    : m_read(std::move(read))
{}

void SiteFonts::cutFontChunks(const std::vector<std::pair<QString, QString>>& fonts)
{
    if (m_chunksCut)
        return;
    m_chunksCut = true;
    struct FontToCut {
        QString path;
        QByteArray bytes;
    };
    std::vector<FontToCut> toCut;
    for (const auto& [family, rawPath] : fonts) {
        const QString path = withoutLeadingSlash(rawPath);
        const bool seen = std::any_of(toCut.begin(), toCut.end(),
                                      [&](const FontToCut& font) { return font.path == path; });
        if (seen)
            continue;
        if (std::optional<QByteArray> font = m_read(path))
            toCut.push_back({path, std::move(*font)});
    }
    const std::vector<WebFontRange>& chunkRanges = webFontRanges();
    const std::vector<Result<std::optional<FontChunkCut>>> cuts =
        cutEveryChunk(toCut.size(), chunkRanges.size(), [&](std::size_t font, std::size_t range) {
            return cutFontToRanges(toCut[font].bytes, chunkRanges[range].ranges);
        });
    // The cuts are taken in font and chunk order, so the files and rules come out the same
    // however the work was spread.
    for (std::size_t font = 0; font < toCut.size(); ++font) {
        const QString& path = toCut[font].path;
        QHash<QString, QString> chunks;
        QHash<QString, QString> ranges;
        bool failed = false;
        for (std::size_t range = 0; range < chunkRanges.size(); ++range) {
            const Result<std::optional<FontChunkCut>>& cut = cuts[font * chunkRanges.size() + range];
            if (!cut) {
                failed = true;
                break;
            }
            if (!*cut)
                continue;
            const QString& name = chunkRanges[range].name;
            chunks.insert(name, storeFile(path, name, (*cut)->bytes));
            ranges.insert(path + QStringLiteral(" #") + name, rangesCss((*cut)->covered));
        }
        // A font that cannot be cut whole is served whole, for every chunk.
        if (failed || chunks.isEmpty())
            continue;
        m_fontChunks.insert(u'/' + path, chunks);
        m_fontChunkRanges.insert(ranges);
    }
}

void SiteFonts::adoptFontChunks(const SiteFonts& cut)
{
    m_chunksCut = true;
    m_fontChunks = cut.m_fontChunks;
    m_fontChunkRanges = cut.m_fontChunkRanges;
    m_files.insert(cut.m_files);
}

QString SiteFonts::withCutTextFonts(const QString& css) const
{
    if (m_fontChunks.isEmpty() || css.isEmpty())
        return css;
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
        const auto chunks = address.hasMatch() ? m_fontChunks.constFind(address.captured(1))
                                               : m_fontChunks.constEnd();
        const std::optional<QString> chunk =
            range.hasMatch() ? chunkNamed(range.captured(1)) : std::nullopt;
        if (chunks == m_fontChunks.constEnd() || !chunk)
            continue;
        out += QStringView(css).mid(copied, match.capturedStart() - copied);
        copied = match.capturedEnd();
        const auto file = chunks->constFind(*chunk);
        if (file == chunks->constEnd())
            continue;
        const QString fontPath = withoutLeadingSlash(address.captured(1));
        const QString covered =
            m_fontChunkRanges.value(fontPath + QStringLiteral(" #") + *chunk, range.captured(1));
        text.replace(QStringLiteral("url('") + address.captured(1) + QStringLiteral("')"),
                     QStringLiteral("url('") + *file + QStringLiteral("')"));
        text.replace(QStringLiteral("unicode-range: ") + range.captured(1) + u';',
                     QStringLiteral("unicode-range: ") + covered + u';');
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
            if (!out.contains(source))
                continue;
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

QStringList SiteFonts::preloadWithChunks(const QStringList& addresses) const
{
    if (m_fontChunks.isEmpty())
        return addresses;
    QStringList out;
    for (const QString& address : addresses) {
        const auto chunks = m_fontChunks.constFind(address);
        out.append(chunks == m_fontChunks.constEnd()
                       ? address
                       : chunks->value(kLatinChunk.toString(), address));
    }
    return out;
}

QString SiteFonts::storeFile(const QString& fontPath, const QString& tag, const QByteArray& bytes)
{
    const QFileInfo info(fontPath);
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(8));
    const QString path =
        kCutFontFolder + info.completeBaseName() + u'-' + tag + u'-' + hash + u'.' + info.suffix();
    m_files.insert(path, bytes);
    return u'/' + path;
}

std::optional<QString> SiteFonts::cutIconFontOf(const IconWebSet& set, const QStringList& names)
{
    const QString key = set.path + u'\n' + names.join(u'\n');
    if (const auto known = m_iconCuts.constFind(key); known != m_iconCuts.constEnd())
        return *known;
    std::optional<QString> address;
    if (const std::optional<QByteArray> font = m_read(withoutLeadingSlash(set.path))) {
        if (const Result<QByteArray> cut = cutIconFont(*font, names))
            address = storeFile(withoutLeadingSlash(set.path), QStringLiteral("icons"), *cut);
    }
    m_iconCuts.insert(key, address);
    return address;
}

} // namespace quorl
