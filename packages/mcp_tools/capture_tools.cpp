/*
 * Checks the arguments of the picture and film tools, hands them to an editor handler as a map,
 * and turns the answer into an image, a sentence or an error. The coroutines share one shape:
 * refuse what can't work, await the handler, then tell apart no answer, an answer with an error,
 * and an answer that lacks the expected picture or file. Moments and spans are read by
 * readSeconds, and a component is first composed into a page of markup. The preview and editor
 * screenshots, the export and the render tool report failures as JSON text, the seek and component
 * tools as markdown.
 */
#include "mcp_tools/capture_tools.h"

#include "base/json.h"
#include "base/number_text.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "engine_host/bytes_value.h"
#include "fs/path_guard.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

namespace quorl {

using namespace tool_args;

namespace {

// The caption is appended to the image result's own content list, so one result carries both the
// picture and its text.
Value imageWithCaption(const QByteArray& png, const QString& caption)
{
    Value result = mdImageResult(png);
    Value text = Value::map();
    text.toMap()->insert(Value(u"type"), Value(u"text"));
    text.toMap()->insert(Value(u"text"), Value(caption));
    field(result, u"content").toList()->push_back(text);
    return result;
}

Value named(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

// An argument that was not given becomes an empty Value, so its key still reaches the handler and
// the default is left to it.
Value optionalNumber(const std::optional<double>& number)
{
    return number ? Value(*number) : Value();
}

Value optionalWhole(const std::optional<std::int64_t>& number)
{
    return number ? Value(*number) : Value();
}

// Folds three failures into null: no answer, no `png` field, and a field that holds no bytes. The
// pointer is not owned by the caller.
const QByteArray* pngOf(const std::optional<Value>& answer)
{
    return answer ? bytesOf(field(*answer, u"png")) : nullptr;
}

// A number as a real: 1 as "1.0".
QString realText(double value)
{
    return doubleToText(value);
}

// Whole numbers as integers, others with three decimals and no trailing zeros.
QString seekNumber(double value)
{
    // Below 1e15 a double holds whole numbers exactly and the cast to 64 bits can't overflow;
    // infinities and NaN must not reach it.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<std::int64_t>(value));
    // 2.4 becomes "2.400" and then "2.4". 20.0004 becomes "20.000"; the point stops the loop, so
    // the result is "20" and not "2".
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}


// Starts with a space because it is appended after the full stop of the export's sentence. An
// audio error takes precedence over a track count, and a count of zero adds nothing.
QString soundNote(const Value& answer)
{
    if (!field(answer, u"audioError").isNull())
        return u" No audio track: " + fieldText(answer, u"audioError") + u'.';
    const Value tracks = field(answer, u"audioTracks");
    if (tracks.isNumber() && tracks.toNumber() != 0)
        return u" Audio: " + valueToText(tracks) + u" sound(s) mixed in.";
    return {};
}

// Drops the decimals of a pixel size, so 1920.0 reads "1920"; what is not a number is shown as it
// came.
QString wholeText(const Value& value)
{
    return value.isNumber() ? QString::number(static_cast<std::int64_t>(value.toNumber()))
                            : valueToText(value);
}

const QString kComponentUsageError =
    u"**Error:** Say what to render: `file` + `macro` (with `args`/`body` as needed), or `source`."_qs;

QString componentUsage()
{
    return mdUsage(u"quorl_preview_component"_qs,
                   {u"{file, macro, args?, body?, width?}"_qs, u"{source, width?}"_qs});
}

// Takes off one leading `$`, so "Card" and "$Card" give the same name; callers write the sign back
// themselves.
QString macroName(QString macro)
{
    macro = macro.trimmed();
    if (macro.startsWith(u'$'))
        macro.remove(0, 1);
    return macro;
}

// The component file must lie in the project (as "quorl/x", "x" or "x.quorl").
bool componentFileInside(const QString& workspace, const QString& file)
{
    // Without a project root there is nothing to lie inside of, so the file is refused.
    if (workspace.isEmpty())
        return false;
    QString path = file.trimmed();
    // "card" is tried as "card.quorl" from the root and then as "quorl/card.quorl"; one of the two
    // lying inside is enough.
    if (!path.endsWith(u".quorl"))
        path += u".quorl";
    return resolveInside(workspace, path).has_value() ||
           resolveInside(workspace, u"quorl/" + path).has_value();
}

// Judges by content, not by name: an MP4 has the box type "ftyp" in bytes 4 to 7, after the
// four-byte box size. A file that can't be opened or is shorter than eight bytes counts as not an
// MP4.
bool isMp4File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    return head.size() >= 8 && head.mid(4, 4) == "ftyp";
}

} // namespace

// The message is encoded as JSON rather than pasted into it, so quotes and line breaks in it can't
// break the text. If encoding fails, the text is empty but the error flag still stands.
Value jsonErrorResult(const QString& message, bool isError)
{
    Value error = Value::map();
    error.toMap()->insert(Value(u"error"), Value(message));
    return mdResult(encodeJson(error).value_or(QString()), isError);
}

QString shortNumber(double value)
{
    // The same bound as in seekNumber, but other values are not rounded to three decimals.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<std::int64_t>(value));
    return doubleToText(value);
}

// A name that doesn't exist yet passes on its ending alone; an existing one must also hold an MP4,
// so that a mistyped path can't overwrite some other file.
std::optional<QString> refusedChosenFilmPath(const QString& path)
{
    if (!path.endsWith(u".mp4", Qt::CaseInsensitive))
        return u"quorl_export: `path` must end in .mp4."_qs;
    if (QFileInfo::exists(path) && !isMp4File(path))
        return u"quorl_export: `path` names a file that is not an MP4; it is not replaced."_qs;
    return std::nullopt;
}

std::optional<QString> refusedFilmPath(const QString& workspace, const QString& path)
{
    // Tested ahead of the folders so that a wrong ending is reported before a wrong place.
    if (!path.endsWith(u".mp4", Qt::CaseInsensitive))
        return u"quorl_export: `path` must end in .mp4."_qs;
    QStringList folders;
    if (!workspace.isEmpty())
        folders.append(workspace);
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (!videos.isEmpty())
        folders.append(videos);
    bool inside = false;
    for (const QString& folder : folders) {
        // A folder that doesn't exist on disk can't make a path acceptable. One match is enough,
        // so the project and the videos folder are alternatives.
        if (QFileInfo(folder).isDir() && resolveInside(folder, path)) {
            inside = true;
            break;
        }
    }
    if (!inside)
        return u"quorl_export: `path` must lie in the project or in your videos folder."_qs;
    // The place is settled by now; what is left is whether an existing file may be replaced.
    return refusedChosenFilmPath(path);
}

// Numbers pass through unchanged, negative ones included, so a caller that needs a range must test
// it. The text patterns have no sign, so "-1" gives nothing.
std::optional<double> readSeconds(const Value& value)
{
    if (value.isNumber())
        return value.toNumber();
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    // The patterns let through several points, as in "1.2.3"; the conversion to a number then
    // fails and the result is nothing.
    static const QRegularExpression millis(u"^([0-9.]+)\\s*ms$"_qs);
    static const QRegularExpression seconds(u"^([0-9.]+)\\s*s?$"_qs);
    bool ok = false;
    // "800ms" gives 800 / 1000 = 0.8 seconds.
    if (const auto match = millis.match(text); match.hasMatch()) {
        const double number = match.captured(1).toDouble(&ok);
        return ok ? std::optional(number / 1000.0) : std::nullopt;
    }
    if (const auto match = seconds.match(text); match.hasMatch()) {
        const double number = match.captured(1).toDouble(&ok);
        return ok ? std::optional(number) : std::nullopt;
    }
    return std::nullopt;
}

// Builds the page from the outside in: each wrapper that is asked for adds a line and deepens the
// indent by two spaces, which is what nests the next line under it. With a theme and padding 16
// but no background, Theme stands at 0 spaces, Column at 2, Padding at 4, and the macro at 6.
QString composeComponentPage(const QString& args, const QString& background, const QString& body,
                             const QString& file, const QString& macro, const QString& theme,
                             double padding)
{
    QString target = file.trimmed();
    // The import takes the bare name, so "quorl/card.quorl" and "card" both give "import card".
    if (target.startsWith(u"quorl/"))
        target.remove(0, 6);
    if (target.endsWith(u".quorl"))
        target.chop(6);
    QString page = u"import " + target + u"\n\n";
    QString indent;
    if (!theme.trimmed().isEmpty()) {
        page += u"Theme mode:\"" + theme.trimmed() + u"\"\n";
        indent += u"  ";
    }
    if (!background.trimmed().isEmpty()) {
        page += indent + u"Container color:" + background.trimmed() + u'\n';
        indent += u"  ";
    }
    page += indent + u"Column crossAxisAlignment:stretch\n";
    indent += u"  ";
    // Zero or negative padding leaves the wrapper out, and the macro then sits directly under the
    // Column.
    if (padding > 0) {
        page += indent + u"Padding\n" + indent + u"  #padding all " + shortNumber(padding) + u'\n';
        indent += u"  ";
    }
    page += indent + u'$' + macroName(macro);
    if (!args.trimmed().isEmpty())
        page += u' ' + args.trimmed();
    page += u'\n';
    // Only the end is trimmed: leading spaces carry the body's own nesting and must survive.
    QString trimmedBody = body;
    while (!trimmedBody.isEmpty() && trimmedBody.back().isSpace())
        trimmedBody.chop(1);
    if (!trimmedBody.trimmed().isEmpty()) {
        // The body goes one level below the macro, each line shifted by the same amount so that
        // its inner nesting holds. Blank lines are written without indent.
        for (const QString& line : trimmedBody.split(u'\n'))
            page += line.trimmed().isEmpty() ? u"\n"_qs : indent + u"  " + line + u'\n';
    }
    return page;
}

// Two captures behind one tool: `fullPage` goes to its own handler and returns with a caption, and
// there `at` and `pixelRatio` are not looked at. Otherwise the live preview is captured, at a
// moment if `at` is given.
Task<Value> callScreenshotPreviewTool(CaptureHandlers handlers, Value args)
{
    if (flag(args, u"fullPage") == true) {
        if (!handlers.screenshotPreviewFullPage) {
            co_return jsonErrorResult(u"Whole-page capture needs the website preview (a "
                                      u"`kind:website` configuration)."_qs);
        }
        auto capturing = handlers.screenshotPreviewFullPage(
            named({{u"width"_qs, optionalWhole(whole(args, u"width"))}}));
        const std::optional<Value> answer = co_await std::move(capturing);
        // An error from the handler is passed on in its own words; the fixed sentence serves for
        // no answer.
        if (!answer || answerError(*answer)) {
            co_return jsonErrorResult(answer ? *answerError(*answer)
                                             : u"No website is being served by the preview."_qs);
        }
        const QByteArray* png = pngOf(answer);
        if (!png)
            co_return jsonErrorResult(u"The browser returned no image."_qs);
        const QString width = fieldText(*answer, u"width", u"the preview"_qs);
        co_return imageWithCaption(*png, u"The whole page at " + width +
                                             u" px wide, as a fresh visitor sees it.");
    }
    std::optional<double> atSeconds;
    // A missing `at` leaves the moment empty, while one that can't be read is refused, so the
    // agent doesn't take a picture of another moment for the one it asked for.
    if (!arg(args, u"at").isNull()) {
        atSeconds = readSeconds(arg(args, u"at"));
        if (!atSeconds) {
            co_return jsonErrorResult(u"quorl_screenshot_preview: `at` must be seconds (2.4) or "
                                      u"a duration (\"800ms\"), got " +
                                      valueToText(arg(args, u"at")));
        }
    }
    if (!handlers.screenshotPreview)
        co_return jsonErrorResult(u"Preview capture backend not available."_qs);
    auto capturing = handlers.screenshotPreview(
        named({{u"pixelRatio"_qs, optionalNumber(number(args, u"pixelRatio"))},
               {u"atSeconds"_qs, optionalNumber(atSeconds)}}));
    const std::optional<Value> answer = co_await std::move(capturing);
    // No answer and an answer without a picture end in the same message here.
    const QByteArray* png = pngOf(answer);
    if (!png) {
        co_return jsonErrorResult(
            u"No live preview to capture (preview not running or not yet rendered)."_qs);
    }
    co_return mdImageResult(*png);
}

Task<Value> callScreenshotEditorTool(ToolArgsHandler handler, Value args)
{
    if (!handler)
        co_return jsonErrorResult(u"Editor capture not available in this context."_qs);
    auto capturing =
        handler(named({{u"pixelRatio"_qs, optionalNumber(number(args, u"pixelRatio"))}}));
    const std::optional<Value> answer = co_await std::move(capturing);
    const QByteArray* png = pngOf(answer);
    if (!png)
        co_return jsonErrorResult(u"Could not capture the editor (no app surface mounted)."_qs);
    co_return mdImageResult(*png);
}

// The span, path, rate and length are all checked before the handler is looked at, so a bad
// request is explained even without a preview and no rendering starts for it.
Task<Value> callExportTool(ToolArgsHandler handler, QString workspace, Value args)
{
    const std::optional<double> from = readSeconds(arg(args, u"from"));
    const std::optional<double> to = readSeconds(arg(args, u"to"));
    if (!from || !to) {
        co_return jsonErrorResult(u"quorl_export: `from` and `to` must be seconds (1.5) or "
                                  u"durations (\"800ms\")."_qs);
    }
    // Equal ends are allowed and count as one frame.
    if (*to < *from) {
        co_return jsonErrorResult(u"quorl_export: `to` (" + realText(*to) +
                                  u") is before `from` (" + realText(*from) + u").");
    }
    const QString path = text(args, u"path").value_or(QString()).trimmed();
    if (path.isEmpty())
        co_return jsonErrorResult(u"quorl_export: `path` is required — name the .mp4 to write."_qs);
    // Absolute means a leading "/" or a drive with a slash, as in "C:\" or "C:/"; "C:film.mp4" is
    // refused because it depends on the drive's current folder.
    static const QRegularExpression drive(u"^[A-Za-z]:[\\\\/]"_qs);
    if (!path.startsWith(u'/') && !drive.match(path).hasMatch()) {
        co_return jsonErrorResult(u"quorl_export: `path` must be absolute; \"" + path +
                                  u"\" is not.");
    }
    if (const auto refused = refusedFilmPath(workspace, path))
        co_return jsonErrorResult(*refused);
    const std::optional<double> fps = number(args, u"fps");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (fps && !(*fps > 0 && *fps <= 120)) {
        co_return jsonErrorResult(u"quorl_export: `fps` must be between 1 and 120, not " +
                                  realText(*fps) + u'.');
    }
    // Both ends count: 1 s to 3 s at 30 fps is 2 × 30 + 1 = 61 frames. Without `fps` the highest
    // rate, 120, is assumed, so a span of 150 s gives 18,001 and is refused. The count stays a
    // double, since a huge span would overflow an integer.
    const double frameCount = std::floor((*to - *from) * fps.value_or(120.0)) + 1;
    if (frameCount > static_cast<double>(kExportFrameLimit)) {
        co_return jsonErrorResult(u"quorl_export: " + shortNumber(frameCount) +
                                  u" frames is past the " + QString::number(kExportFrameLimit) +
                                  u" this waits for — shorten the span or lower `fps`.");
    }
    if (!handler)
        co_return jsonErrorResult(u"quorl_export: no preview to render from."_qs);
    // The missing `fps` is passed on as missing; the 120 above serves the length check alone.
    auto exporting =
        handler(named({{u"fromSeconds"_qs, Value(*from)},
                       {u"toSeconds"_qs, Value(*to)},
                       {u"fps"_qs, optionalNumber(fps)},
                       {u"path"_qs, Value(path)},
                       {u"pixelRatio"_qs, optionalNumber(number(args, u"pixelRatio"))},
                       {u"codec"_qs, text(args, u"codec") ? Value(*text(args, u"codec")) : Value()},
                       {u"bitrate"_qs, optionalWhole(whole(args, u"bitrate"))}}));
    const std::optional<Value> answer = co_await std::move(exporting);
    if (!answer)
        co_return jsonErrorResult(u"quorl_export: nothing came back from the preview."_qs);
    if (const auto error = answerError(*answer))
        co_return jsonErrorResult(u"quorl_export: " + *error);
    // An answer without an error is not yet a film: the file name in it is what proves that one
    // was written.
    const Value file = field(*answer, u"file");
    if (!file.isString()) {
        co_return jsonErrorResult(
            u"quorl_export: the preview wrote no file (this build may have no encoder)."_qs);
    }
    QString reply = u"Wrote " + file.toString() + u" — " + fieldText(*answer, u"frames") +
                    u" frames from " + shortNumber(*from) + u"s to " + shortNumber(*to) + u"s";
    // Rate and size are mentioned if the answer has them, as in "… 61 frames from 1s to 3s at 30
    // fps, 1920×1080."
    const Value rate = field(*answer, u"fps");
    if (!rate.isNull())
        reply += u" at " + (rate.isNumber() ? shortNumber(rate.toNumber()) : valueToText(rate)) +
                 u" fps";
    const Value width = field(*answer, u"width");
    const Value height = field(*answer, u"height");
    if (!width.isNull() && !height.isNull())
        reply += u", " + wholeText(width) + u"×" + wholeText(height);
    reply += u'.' + soundNote(*answer);
    co_return mdResult(reply);
}

Task<Value> callSeekTool(ToolArgsHandler handler, Value args)
{
    const std::optional<double> asked = readSeconds(arg(args, u"at"));
    // readSeconds lets negative numbers through, so they are stopped here.
    if (!asked || *asked < 0) {
        co_return mdErrorResult(u"`at` is required: seconds (20) or a duration (\"1500ms\")."_qs);
    }
    const QString noFilm = u"No film preview to move — open a motion project."_qs;
    if (!handler)
        co_return mdErrorResult(noFilm);
    auto seeking = handler(named({{u"seconds"_qs, Value(*asked)}}));
    const std::optional<Value> answer = co_await std::move(seeking);
    if (!answer)
        co_return mdErrorResult(noFilm);
    if (const auto error = answerError(*answer))
        co_return mdErrorResult(*error);
    const Value reachedValue = field(*answer, u"at");
    // If the answer doesn't say where the preview stopped, the asked moment is taken as reached,
    // and the nearest-frame note stays away.
    const double reached = reachedValue.isNumber() ? reachedValue.toNumber() : *asked;
    const Value duration = field(*answer, u"duration");
    QString note;
    // A microsecond of tolerance keeps rounding noise from causing a note. The end of the scene is
    // tested first because a seek past it also lands away from the asked moment: 25 asked of a 20
    // s scene should name the end, not a nearest frame.
    if (duration.isNumber() && *asked - duration.toNumber() > 0.000001) {
        note = u" (asked " + seekNumber(*asked) + u"s — the scene ends at " +
               seekNumber(duration.toNumber()) + u"s)";
    } else if (std::abs(reached - *asked) > 0.000001) {
        note = u" (the nearest frame to " + seekNumber(*asked) + u"s)";
    }
    co_return mdResult(u"✓ The preview stands on " + seekNumber(reached) + u"s" + note +
                       u". `quorl_screen` and a look at the preview now describe it.");
}

// Takes either a whole page in `source` or a `file` and `macro` to compose one from; a `source`
// that isn't blank wins, and the other two are then not checked.
Task<Value> callPreviewComponentTool(ToolArgsHandler handler, QString workspace, Value args)
{
    if (!handler)
        co_return mdErrorResult(u"Component preview not available in this editor."_qs);
    const auto source = nonBlankText(args, u"source");
    QString page;
    if (source) {
        page = *text(args, u"source");
    } else {
        const auto file = nonBlankText(args, u"file");
        const auto macro = nonBlankText(args, u"macro");
        // The macro must be a single identifier, with or without `$`, because it is written
        // straight into the page's markup.
        static const QRegularExpression macroPattern(u"^\\$?[A-Za-z_][A-Za-z0-9_]*$"_qs);
        if (!file || !macro || !macroPattern.match(*macro).hasMatch() ||
            !componentFileInside(workspace, *file)) {
            // One answer covers a missing file, a missing or malformed macro and a file outside
            // the project, and it shows both ways to call the tool.
            co_return mdResult(mdSections({kComponentUsageError, componentUsage()}), true);
        }
        page = composeComponentPage(
            text(args, u"args").value_or(QString()), text(args, u"background").value_or(QString()),
            text(args, u"body").value_or(QString()), *file, *macro,
            text(args, u"theme").value_or(QString()), number(args, u"padding").value_or(0));
    }
    // Width and height are passed on just as they were given, without a check here.
    auto rendering = handler(named({{u"name"_qs, Value(u"_component_preview")},
                                    {u"source"_qs, Value(page)},
                                    {u"width"_qs, arg(args, u"width")},
                                    {u"height"_qs, arg(args, u"height")}}));
    const std::optional<Value> answer = co_await std::move(rendering);
    if (!answer) {
        co_return mdErrorResult(
            u"No web preview is running — open a `kind:website` configuration first."_qs);
    }
    if (const auto error = answerError(*answer))
        co_return mdErrorResult(*error);
    const QByteArray* png = pngOf(answer);
    if (!png)
        co_return mdErrorResult(u"The browser returned no image."_qs);
    const QString what =
        has(args, u"source")
            ? u"the given page"_qs
            : mdCodeSpan(u'$' + macroName(text(args, u"macro").value_or(QString()))) + u" from " +
                  mdCodeSpan(text(args, u"file").value_or(QString()).trimmed());
    // When no width is given the handler receives none either, so this 1280 has to stay in step
    // with the width it then renders at.
    const QString width =
        arg(args, u"width").isNull() ? u"1280"_qs : valueToText(arg(args, u"width"));
    co_return imageWithCaption(*png,
                               u"Rendered " + what + u" at " + width + u" px wide, whole height.");
}

// Gives the same answer whatever the arguments. The result is not flagged as an error, though its
// JSON carries an `error` text.
Value callRenderTool(const Value& args)
{
    (void)text(args, u"content");
    (void)number(args, u"width");
    (void)number(args, u"height");
    return jsonErrorResult(u"Render backend not available."_qs, false);
}

} // namespace quorl
