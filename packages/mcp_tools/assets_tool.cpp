/*
 * Lists the pictures under data/ as a Markdown table and ends with ready markup for the first of
 * them. `call` walks the folder twice through `walkData`: once to collect pictures that pass the
 * filters, with a probe of their first bytes, and once to gather descriptions from the index
 * files. The two results are joined by bare file name. Each walk has its own file budget, and the
 * second is skipped when no picture was found.
 */
#include "mcp_tools/assets_tool.h"

#include "assets/asset_mime.h"
#include "assets/image_probe.h"
#include "base/number_text.h"
#include "fs/files.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

constexpr QStringView kPictureExtensions[] = {u".png",  u".jpg", u".jpeg", u".gif", u".webp",
                                              u".bmp",  u".wbmp", u".avif", u".ico", u".svg"};
constexpr int kAssetsDefaultLimit = 40;
const QString kPicturesFolder = u"data/images"_qs;

struct Asset {
    QString path;
    qint64 length = 0;
    std::optional<QuorlImageProbe> probe;

    [[nodiscard]] QString kind() const
    {
        // What the bytes say wins over the name: PNG data saved as `a.jpg` is listed as png.
        // Without a probe the extension is used, less its dot.
        if (probe)
            return probe->format;
        return quorlAssetExtension(path).mid(1);
    }
    [[nodiscard]] QString dimensions() const
    {
        // A file can hold several sizes, as icons do, and all are shown, such as `16×16 32×32`.
        // The dash stands for a failed probe or one without sizes.
        if (!probe || probe->sizes.isEmpty())
            return u"—"_qs;
        QStringList sizes;
        for (const QuorlImageSize& size : probe->sizes)
            sizes.append(intToText(size.width) + u"×"_qs + intToText(size.height));
        return sizes.join(u' ');
    }
};

bool isListedPicture(const QString& path)
{
    const QString extension = quorlAssetExtension(path);
    return std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                       [&](QStringView picture) { return extension == picture; });
}

// Works on the project-relative path, so a hidden folder above the project does not count.
// `data/.cache/a.png` is hidden because of its middle segment.
bool hasHiddenSegment(const QString& relative)
{
    const QStringList segments = relative.split(u'/');
    return std::any_of(segments.begin(), segments.end(),
                       [](const QString& segment) { return segment.startsWith(u'.'); });
}

// Every regular file under the data folder, links to files inside the project included; the walk
// never enters folder links.
template <class Visit> void walkData(const ProjectFiles& project, int budget, Visit visit)
{
    const std::optional<QString> data = project.inside(u"data"_qs);
    if (!data || !QFileInfo(*data).isDir())
        return;
    QDirIterator it(*data, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Every file the iterator yields uses up budget, also those skipped below or ignored by the
    // visitor. When it runs out the walk just stops, and the caller is not told.
    while (it.hasNext() && budget-- > 0) {
        const QString file = it.next();
        const std::optional<QString> inside = project.inside(file);
        if (!inside || !QFileInfo(*inside).isFile())
            continue;
        // The visitor gets both paths: the walked one for the name to show, the resolved one for
        // reading.
        visit(file, *inside);
    }
}

// Only the first `headBytes` are read, so large pictures stay cheap. A file that cannot be opened
// gives no probe but is still listed.
std::optional<QuorlImageProbe> probeFile(const QString& path, qint64 headBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return probeImage(file.read(headBytes));
}

// Base name -> description, from every INDEX.MD under data/ (hidden folders included).
QHash<QString, QString> descriptions(const ProjectFiles& project, int budget)
{
    static const QRegularExpression bullet(
        u"^\\s*[-*]\\s+`?([^`\\s—-]+)`?\\s*[—-]\\s*(.+)$"_qs);
    QStringList indexes;
    walkData(project, budget, [&](const QString&, const QString& resolved) {
        if (QFileInfo(resolved).fileName().toUpper() == u"INDEX.MD")
            indexes.append(resolved);
    });
    // Later entries overwrite earlier ones for the same name, and directory order is not fixed, so
    // sorting makes the winner predictable.
    std::sort(indexes.begin(), indexes.end());
    QHash<QString, QString> out;
    for (const QString& index : indexes) {
        // An index that cannot be read within the limit of 1 MiB is skipped, costing only its
        // descriptions.
        const Result<QString> text = readTextFile(index, qint64(1) << 20);
        if (!text)
            continue;
        for (const QString& line : text->split(u'\n')) {
            QString trimmedEnd = line;
            if (trimmedEnd.endsWith(u'\r'))
                trimmedEnd.chop(1);
            const QRegularExpressionMatch match = bullet.match(trimmedEnd);
            if (!match.hasMatch())
                continue;
            // The folder part is dropped: a bullet naming `images/logo.png` is stored under
            // `logo.png`. Pictures with equal base names in different folders therefore share one
            // description.
            out.insert(match.captured(1).section(u'/', -1), match.captured(2).trimmed());
        }
    }
    return out;
}

QString noPicturesAnswer(const std::optional<QString>& query)
{
    QString out = mdH(u"Assets"_qs) + u'\n';
    out += query ? u"Nothing matches \""_qs + *query + u"\"."_qs
                 : u"No pictures in this project yet."_qs;
    out += u"\n\nPictures live in `"_qs + kPicturesFolder +
           u"/` (subdirectories are fine, e.g. `"_qs + kPicturesFolder +
           u"/onboarding/hero.png`) and are referenced BY PATH FROM THE PROJECT ROOT: `Image "
           u"src:\""_qs +
           kPicturesFolder + u"/logo.png\"`.\n\nTo put a file there — one the user attached, say "
                             u"— use `quorl_add_asset` with its path."_qs;
    return out;
}

QString markupFor(const Asset& asset)
{
    QString line = u"Image src:\""_qs + asset.path + u'"';
    if (asset.probe) {
        // A probe may know the format but no size; the markup then leaves out width and height.
        if (const std::optional<QuorlImageSize> size = asset.probe->size())
            line += u" width:"_qs + intToText(size->width) + u" height:"_qs +
                    intToText(size->height);
    }
    return line;
}

} // namespace

// 1023 stays in bytes, 1536 is 1.5 units of 1024 and rounds to 2, and 1572864 takes the last unit
// as 1.5. The middle range ends at 1048575, which rounds to 1024.
QString AssetsTool::weight(qint64 bytes)
{
    if (bytes < 1024)
        return intToText(bytes) + u" Б"_qs;
    if (bytes > 1048575)
        return formatFixed(double(bytes) / 1048576.0, 1) + u" МБ"_qs;
    return intToText(std::llround(double(bytes) / 1024.0)) + u" КБ"_qs;
}

Value AssetsTool::call(const Value& args) const
{
    const ProjectFiles project = m_settings.project();
    std::optional<QString> query = tool_args::text(args, u"query");
    if (query) {
        *query = query->trimmed().toLower();
        // A blank query is treated as none, so an empty project is not answered with a failed
        // search for nothing.
        if (query->isEmpty())
            query.reset();
    }
    // Below 1 lists one picture: the answer's markup needs a first one.
    const std::int64_t limit =
        std::max<std::int64_t>(1, tool_args::whole(args, u"limit").value_or(kAssetsDefaultLimit));

    std::vector<Asset> assets;
    walkData(project, m_limits.files, [&](const QString& file, const QString& resolved) {
        const QString relative = project.relative(file);
        if (hasHiddenSegment(relative) || !isListedPicture(relative))
            return;
        if (query && !relative.toLower().contains(*query))
            return;
        // Size and probe come from the resolved file, while the listed path stays the one walked,
        // so a link appears under its own name.
        assets.push_back(
            {relative, QFileInfo(resolved).size(), probeFile(resolved, m_limits.probeBytes)});
    });
    // Returning here also guarantees the first element that the markup at the end relies on.
    if (assets.empty())
        return mdResult(noPicturesAnswer(query));
    // Sorting before the cut makes the listed pictures the first by path and not the first the
    // disk happened to yield.
    std::sort(assets.begin(), assets.end(),
              [](const Asset& a, const Asset& b) { return a.path < b.path; });

    const QHash<QString, QString> described = descriptions(project, m_limits.files);
    const std::size_t listed = std::min<std::size_t>(assets.size(), std::size_t(limit));
    QList<QStringList> rows;
    for (std::size_t i = 0; i < listed; ++i) {
        const Asset& asset = assets[i];
        // A picture no index mentions gets an empty last cell.
        rows.append({mdCodeSpan(asset.path), asset.kind(), asset.dimensions(),
                     weight(asset.length), described.value(asset.path.section(u'/', -1))});
    }
    QString out = mdH(u"Assets"_qs) + u'\n';
    out += mdTable({u"path"_qs, u"kind"_qs, u"size"_qs, u"weight"_qs, u"what it is"_qs}, rows) +
           u'\n';
    out += u'\n';
    // With 45 pictures and the default limit of 40 the line reports 5 more.
    if (listed < assets.size())
        out += u"…и ещё "_qs + QString::number(assets.size() - listed) +
               u". Уточните `query` или поднимите `limit`.\n\n"_qs;
    out += u"Reference a picture BY PATH FROM THE PROJECT ROOT — never relative to the file:\n"_qs;
    out += u"```quorl\n"_qs + markupFor(assets.front()) + u"\n```\n"_qs;
    return mdResult(out);
}

} // namespace quorl
