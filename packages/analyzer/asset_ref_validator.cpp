/*
 * Turns the paths found by the text scans into diagnostics. For each path, validate works out
 * where its first character stands and how its line uses it, then hands both to one Checker, which
 * appends to the caller's list. The checker tests in a fixed order (can the path be published, is
 * the file in the catalogue, can its format be drawn) and stops at the first finding, so a
 * reference yields at most one. Findings follow the order of the scans, not that of the text.
 */
#include "analyzer/asset_ref_validator.h"

#include "analyzer/line_text.h"

#include "analyzer/asset_ref_scan.h"
#include "analyzer/project_catalogues.h"
#include "assets/asset_ref.h"
#include "diagnostics/diagnostic.h"

#include <QRegularExpression>

namespace quorl {

namespace {

// What a reference is used for where it stands.
struct Use {
    // False for paths given to file actions, whose format is not checked.
    bool drawn = true;
    bool background = false;
    // Wins over `background` when the finding is worded.
    bool sprite = false;
};

struct LineView {
    int start = 0;
    // Points into the source string, without the line break; valid while that string lives.
    QStringView text;
};

LineView lineAt(const QString& source, int position)
{
    // The last line may have no line break; it then ends where the text ends.
    const int start = lineStartOf(source, position);
    int end = int(source.indexOf(u'\n', position));
    if (end < 0)
        end = int(source.size());
    return {start, QStringView(source).mid(start, end - start)};
}

bool isSpriteLine(const QString& source, int position)
{
    return lineAt(source, position).text.trimmed().startsWith(u"*Sprite");
}

bool isBackgroundLine(const QString& source, int position)
{
    const LineView line = lineAt(source, position);
    if (line.text.contains(u"backgroundImage") || line.text.contains(u"foregroundImage"))
        return true;
    if (!line.text.contains(u"#image"))
        return false;
    // The owner of a "#image" line: the nearest earlier non-blank line indented less. Walked line
    // by line upwards, so the cost stays with the lines passed.
    const int indentation = indentationOf(line.text);
    int end = line.start - 1; // the line break that ends the line above, or -1
    // An unindented `#image` line has no owner, so the loop is not entered.
    while (end >= 0 && indentation > 0) {
        const int start = lineStartOf(source, end);
        const QStringView above = QStringView(source).mid(start, end - start);
        // The first such line decides, whether or not it is a `#decoration`. With `#decoration` at
        // indentation 2, then a blank line, then `#image` at 4, the blank line is passed over and
        // the result is true.
        if (!above.trimmed().isEmpty() && indentationOf(above) < indentation)
            return above.contains(u"#decoration");
        // Becomes -1 after the document's first line, which ends the walk.
        end = start - 1;
    }
    return false;
}

bool hasExtensionIn(const QString& extension, std::initializer_list<const char16_t*> extensions)
{
    for (const char16_t* candidate : extensions) {
        // An exact comparison, so the lists must spell an extension just as `extension()` returns
        // it, dot included.
        if (extension == QStringView(candidate))
            return true;
    }
    return false;
}

bool isRaster(const QString& extension)
{
    return hasExtensionIn(extension,
                          {u".jpg", u".jpeg", u".png", u".gif", u".webp", u".bmp", u".wbmp"});
}

// Parameters such as `url` and `path` may name files that are not pictures: sound, video, JSON, or
// whatever lies under `data/web/`. Those skip the format test, though by then they have been
// through the catalogue test.
bool isNotAPicture(const QuorlProjectAsset& file)
{
    const QString extension = file.extension();
    return hasExtensionIn(extension,
                          {u".wav", u".mp3", u".flac", u".ogg", u".oga", u".opus", u".m4a", u".aac",
                           u".aiff", u".aif", u".mp4", u".mov", u".m4v", u".json", u".jsonl"}) ||
           file.path.startsWith(u"data/web/");
}

// The three wordings share one code and severity and differ in the advice. The sprite branch comes
// first, so a reference that is both sprite and background gets the sprite text.
Diagnostic formatFinding(const SourceRange& range, const QString& extension, const Use& use)
{
    const QString quoted = u'"' + extension + u'"';
    QString message;
    QString messageRu;
    if (use.sprite) {
        message =
            QStringLiteral("`*Sprite` draws raster pictures only: ") + quoted +
            QStringLiteral(" never becomes a picture the image decoder can read, so the sprite "
                           "is blank. Export it to PNG, or draw the shape with `*Path`.");
        messageRu = QStringLiteral("`*Sprite` рисует только растр: ") + quoted +
                    QStringLiteral(" картинкой для декодера не становится, и на месте спрайта — "
                                   "пусто. Сохраните его в PNG или нарисуйте форму `*Path`.");
    } else if (use.background) {
        message = QStringLiteral("The app cannot use ") + quoted +
                  QStringLiteral(" as a background — it never becomes a picture the image decoder "
                                 "can read. A site paints it, so this is blank only where Toolkit "
                                 "draws.");
        messageRu = QStringLiteral("Фоном ") + quoted +
                    QStringLiteral(" рисует только сайт: картинкой для фона вектор не становится, "
                                   "и в приложении на этом месте будет пусто.");
    } else {
        message = QStringLiteral("The app cannot decode ") + quoted +
                  QStringLiteral(" — it will show on the site and be blank in the app.");
        messageRu = QStringLiteral("Формат ") + quoted +
                    QStringLiteral(" приложение не рисует: на сайте картинка будет, в приложении — "
                                   "пусто.");
    }
    return Diagnostic{DiagnosticSeverity::warning, range, message,
                      QStringLiteral("asset_format_unsupported"), messageRu};
}

// Holds references, so it must not outlive the source text, the catalogue or the list given to it;
// validate makes one for each call.
class Checker {
public:
    Checker(const SourceText& text, const QuorlAssetCatalog& catalog,
            std::vector<Diagnostic>& diagnostics)
        : m_text(text)
        , m_catalog(catalog)
        , m_diagnostics(diagnostics)
    {}

    // `start` is the offset of the path's first character.
    void check(const QString& path, int start, const Use& use)
    {
        // Covers the path as written, without its quotes.
        const SourceRange range = m_text.map.rangeOf(start, start + int(path.size()));
        const QuorlAssetRef reference = QuorlAssetRef::parse(path);
        if (const auto* invalid = reference.as<QuorlInvalidAsset>()) {
            // A path made of spaces passes the scans' first-character test; when it parses as
            // invalid it is left unreported.
            if (path.trimmed().isEmpty())
                return;
            const QString quoted = u'"' + path + u'"';
            m_diagnostics.push_back(
                Diagnostic{DiagnosticSeverity::error, range,
                           QStringLiteral("Asset path ") + quoted +
                               QStringLiteral(" cannot be published: ") + invalid->reason,
                           QStringLiteral("asset_path_not_syncable"),
                           QStringLiteral("Путь ") + quoted +
                               QStringLiteral(" не переживёт публикацию: ") + invalid->reason});
            return;
        }
        const auto* file = reference.as<QuorlProjectAsset>();
        // Valid references of another kind have no project file to look up.
        if (!file)
            return;
        // A missing file ends the check, so its format is not judged on top of that.
        if (!m_catalog.isEmpty() && !m_catalog.has(file->path)) {
            const QString quoted = u'"' + file->path + u'"';
            m_diagnostics.push_back(Diagnostic{
                DiagnosticSeverity::warning, range,
                QStringLiteral("No file ") + quoted + QStringLiteral(" in the project."),
                QStringLiteral("asset_not_found"),
                QStringLiteral("Файла ") + quoted +
                    QStringLiteral(" в проекте нет — на его месте останется пустое место.")});
            return;
        }
        if (!use.drawn || isNotAPicture(*file))
            return;
        const QString extension = file->extension();
        // SVG passes as a plain picture and fails as a background or sprite: `src:"logo.svg"`
        // gives no finding here, `backgroundImage:"logo.svg"` gives a warning.
        const bool supported = (use.background || use.sprite)
                                   ? isRaster(extension)
                                   : isRaster(extension) || extension == u".svg";
        if (!supported)
            m_diagnostics.push_back(formatFinding(range, extension, use));
    }

private:
    const SourceText& m_text;
    const QuorlAssetCatalog& m_catalog;
    std::vector<Diagnostic>& m_diagnostics;
};

// One past the opening quote of the first `"path"` at or after the mention's start.
int pathStart(const QString& source, const asset_ref_scan::Mention& mention)
{
    // The search cannot fail, since the text was cut from between two quotes after this start. No
    // other quote stands between the keyword and the path, so the first hit is the mention's own:
    // for `file.open("a.pdf")` at offset 0 it is 10, and the result 11.
    const qsizetype quoted = source.indexOf(u'"' + mention.text + u'"', mention.start);
    return int(quoted) + 1;
}

} // namespace

// Replacing null here lets validate dereference `m_catalog` without a test.
AssetRefValidator::AssetRefValidator(std::shared_ptr<const QuorlAssetCatalog> catalog)
    : m_catalog(catalog ? std::move(catalog) : QuorlAssetCatalog::empty())
{}

void AssetRefValidator::validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const
{
    // Built once, on the first call. It applies to the frames of a list the same first-character
    // rule that the scans apply to single paths.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"$&{@][^\"]*)\""));

    const QString& source = text.source;
    Checker checker(text, *m_catalog, diagnostics);
    // These files are opened or saved, not drawn, so their check ends with the catalogue.
    for (const asset_ref_scan::Mention& mention : asset_ref_scan::handedToFileActions(source))
        checker.check(mention.text, pathStart(source, mention), Use{false, false, false});
    const auto checkDrawn = [&](const std::vector<asset_ref_scan::Mention>& mentions) {
        for (const asset_ref_scan::Mention& mention : mentions) {
            checker.check(mention.text, pathStart(source, mention),
                          Use{true, isBackgroundLine(source, mention.start),
                              isSpriteLine(source, mention.start)});
        }
    };
    checkDrawn(asset_ref_scan::sourceParameters(source));
    checkDrawn(asset_ref_scan::pictureValues(source));
    for (const asset_ref_scan::Mention& list : asset_ref_scan::frameLists(source)) {
        // The line holding the word `frames` decides for the whole list, even when the list runs
        // over several lines.
        const bool sprite = isSpriteLine(source, list.start);
        auto frames = quoted.globalMatch(list.text);
        while (frames.hasNext()) {
            const QRegularExpressionMatch frame = frames.next();
            // `capturedStart()` is the frame's opening quote within the list's text; `inner`
            // shifts it into the source and 1 steps past the quote. In `frames:["a.png","b.png"]`
            // at offset 0 the second path starts at 8 + 8 + 1 = 17.
            const int start = list.inner + int(frame.capturedStart()) + 1;
            checker.check(frame.captured(1), start, Use{true, false, sprite});
        }
    }
}

} // namespace quorl
