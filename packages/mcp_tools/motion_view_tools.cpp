/*
 * Films a scene at a list of moments through a handler and returns the captured PNG as a picture
 * with a caption. Both tools take the same path: check the arguments, round the moments, await the
 * handler, sort its answer with capturedOf, fit the picture to the image budget and join it with
 * the caption in pictureResult. The contact sheet covers a span and may also be saved in the
 * project. The motion strip takes frames a fixed step apart from one start, with an optional
 * region or element.
 */
#include "mcp_tools/motion_view_tools.h"

#include "agent_api/image_fit.h"
#include "base/number_text.h"
#include "base/value_map.h"
#include "engine_host/bytes_value.h"
#include "fs/files.h"
#include "mcp_tools/capture_tools.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/value_build.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace quorl {

using namespace tool_args;
using value_build::object;

namespace {

const QString kSheetTool = u"quorl_contact_sheet"_qs;
const QString kStripTool = u"quorl_motion_strip"_qs;

// Removes the tail that binary fractions leave: 3 × 0.1 is 0.30000000000000004 and becomes 0.3,
// and a thirtieth becomes 0.033333.
double wholeMicroseconds(double seconds)
{
    return std::round(seconds * 1e6) / 1e6;
}

Value secondsList(const std::vector<double>& moments)
{
    ValueList list;
    list.reserve(moments.size());
    for (double t : moments)
        list.push_back(Value(t));
    return Value::list(std::move(list));
}

// QBuffer wants a QByteArray it could write to, hence the copy, which shares its data until
// changed. Bytes that cannot be read as a picture give an invalid size, which the caller has to
// test for.
QSize pictureSize(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// The picture item of a fitted image, then the caption.
Value pictureResult(const FittedImage& picture, const QString& caption)
{
    const Value image = object({{u"type"_qs, Value(u"image")},
                               {u"data"_qs, Value(QString::fromLatin1(picture.bytes.toBase64()))},
                               {u"mimeType"_qs, Value(picture.mime)}});
    const Value text = object({{u"type"_qs, Value(u"text")}, {u"text"_qs, Value(caption)}});
    return object({{u"content"_qs, Value::list({image, text})}, {u"isError"_qs, Value(false)}});
}

// What the handler captured: the PNG, the preview's refusal, or nothing.
struct Captured {
    // Borrowed from the handler's answer, so the answer must stay alive while this is used; both
    // callers keep it in a local. Null together with no refusal means that nothing was captured.
    const QByteArray* png = nullptr;
    std::optional<QString> refusal;
};

Captured capturedOf(const std::optional<Value>& answer)
{
    if (!answer)
        return {};
    // The refusal is looked at first, so an answer with both an error and a picture counts as
    // refused.
    if (const auto error = answerError(*answer))
        return {nullptr, error};
    return {bytesOf(field(*answer, u"png")), std::nullopt};
}

// Keeps the captured sheet in the project for later reading; the path relative to the root, or
// nothing when the root is no project or the write fails.
std::optional<QString> keepSheet(const QString& workspace, const QByteArray& png, double from,
                                 double to)
{
    // Requiring project.json keeps the sheets folder from being created in a directory that is no
    // project.
    if (workspace.isEmpty() || !QFileInfo(QDir(workspace).filePath(u"project.json"_qs)).isFile())
        return std::nullopt;
    // The name is made from the span alone, so another sheet of the same span gets the same path,
    // whatever its columns or frame count.
    const QString relative =
        u".quorl/sheets/sheet-" + shortNumber(from) + u'-' + shortNumber(to) + u".png";
    if (!createFolderInside(workspace, u".quorl/sheets"_qs))
        return std::nullopt;
    if (!writeFileAtomicallyInside(workspace, relative, png))
        return std::nullopt;
    return relative;
}

} // namespace

std::vector<double> contactSheetMoments(double from, double to, std::optional<double> every,
                                        std::int64_t count)
{
    std::vector<double> moments;
    if (every && *every > 0) {
        // The limit ends the walk when the step is tiny for the span. It has to be larger than the
        // frame limit, or callContactSheetTool would take a cut-off walk for a complete one.
        for (std::int64_t i = 0; static_cast<int>(moments.size()) < kContactSheetWalkLimit; ++i) {
            // Multiplying from the start, not adding step to step, keeps rounding errors from
            // piling up.
            const double t = from + static_cast<double>(i) * *every;
            // The slack saves the last frame: for 0 to 0.3 every 0.1, the fourth moment computes
            // to slightly more than 0.3 and would be lost without it.
            if (t > to + 1e-9)
                break;
            moments.push_back(wholeMicroseconds(t));
        }
        return moments;
    }
    if (count < 1)
        return moments;
    // Handled apart because the spacing below divides by count - 1.
    if (count == 1)
        return {from};
    // A count past the walk limit is refused by its size alone; no need to build it.
    const std::int64_t built = std::min<std::int64_t>(count, kContactSheetWalkLimit);
    for (std::int64_t i = 0; i < built; ++i) {
        // The divisor is the full count even when fewer are built, so a shortened list holds the
        // true first moments.
        moments.push_back(wholeMicroseconds(from + static_cast<double>(i) * (to - from) /
                                                       static_cast<double>(count - 1)));
    }
    return moments;
}

Task<Value> callContactSheetTool(ToolArgsHandler handler, QString workspace, Value args)
{
    const std::optional<double> from = readSeconds(arg(args, u"from"));
    const std::optional<double> to = readSeconds(arg(args, u"to"));
    // Infinite or NaN ends are refused here, before they reach the comparison and the frame
    // arithmetic.
    if (!from || !to || !std::isfinite(*from) || !std::isfinite(*to)) {
        co_return jsonErrorResult(kSheetTool + u": `from` and `to` must be seconds (1.5) or "
                                               u"durations (\"800ms\").");
    }
    if (*from > *to) {
        co_return jsonErrorResult(kSheetTool + u": `to` (" + doubleToText(*to) +
                                  u") is before `from` (" + doubleToText(*from) + u").");
    }
    // When `every` yields no seconds, `count` decides, with nine frames as its default.
    const std::optional<double> every = readSeconds(arg(args, u"every"));
    const std::int64_t count = whole(args, u"count").value_or(9);
    const std::vector<double> moments = contactSheetMoments(*from, *to, every, count);
    if (moments.empty())
        co_return jsonErrorResult(kSheetTool + u": that span holds no frames.");
    // A walk stops past the limit; a count names itself.
    const std::int64_t asked =
        every && *every > 0 ? static_cast<std::int64_t>(moments.size()) : count;
    // The text spells out 36, so it has to follow kContactSheetFrameLimit. The check runs before
    // the handler is asked, so no frames are rendered for a sheet that would be refused.
    if (asked > kContactSheetFrameLimit) {
        co_return jsonErrorResult(kSheetTool + u": " + QString::number(asked) + u" frames is past the 36 a sheet stays readable at — widen "
                                  u"`every` or lower `count`.");
    }
    if (!handler)
        co_return jsonErrorResult(kSheetTool + u": no preview to render frames from.");
    const std::optional<std::int64_t> columns = whole(args, u"columns");
    const std::optional<double> pixelRatio = number(args, u"pixelRatio");
    // Options that were not given are sent as null under their keys, which leaves the choice to
    // the handler.
    auto capturing = handler(object({{u"seconds"_qs, secondsList(moments)},
                                    {u"columns"_qs, columns ? Value(*columns) : Value()},
                                    {u"pixelRatio"_qs, pixelRatio ? Value(*pixelRatio) : Value()}}));
    const std::optional<Value> answer = co_await std::move(capturing);
    const Captured captured = capturedOf(answer);
    if (captured.refusal)
        co_return jsonErrorResult(kSheetTool + u": " + *captured.refusal);
    if (!captured.png) {
        co_return jsonErrorResult(kSheetTool + u": nothing was captured (no scene in the preview, "
                                               u"or it is not running).");
    }
    const QByteArray png = *captured.png;
    const FittedImage fitted = fitImageForModel(png, u"image/png"_qs, ImageBudget());
    // A picture that cannot be sent ends the call before keepSheet, so no file is left behind for
    // it.
    if (fitted.outcome == ImageFitOutcome::rejected)
        co_return jsonErrorResult(kSheetTool + u": " + fitted.reason.value_or(QString()));
    // Taken from the moments and not from `to`, since a step walk can stop short: 0 to 1 every 0.4
    // leaves the preview on 0.8.
    const QString last = shortNumber(moments.back());
    QString caption = QString::number(moments.size()) + u" frames from " + shortNumber(*from) +
                      u"s to " + shortNumber(*to) +
                      u"s, left to right, top to bottom. The preview now stands on " + last +
                      u"s — `quorl_seek {at}` moves it.";
    // The captured PNG is saved, not the fitted one, so the file keeps the full detail. If saving
    // fails, the caption just lacks this sentence and the picture is still returned.
    if (const auto kept = keepSheet(workspace, png, *from, *to)) {
        caption += u" Saved as `" + *kept + u"` — `quorl_look {source:\"" + *kept +
                   u"\"}` reads it if you cannot see this picture.";
    }
    if (fitted.outcome == ImageFitOutcome::resized) {
        const QSize before = pictureSize(png);
        const QSize after = pictureSize(fitted.bytes);
        // If either size cannot be read, the note on scaling is left out.
        if (before.isValid() && after.isValid()) {
            caption += u" The sheet was " + QString::number(before.width()) + u"×" +
                       QString::number(before.height()) + u" and is sent at " +
                       QString::number(after.width()) + u"×" + QString::number(after.height()) +
                       u" — ask for fewer frames or a narrower span to see more detail.";
        }
    }
    co_return pictureResult(fitted, caption);
}

Task<Value> callMotionStripTool(ToolArgsHandler handler, Value args)
{
    if (!handler)
        co_return mdErrorResult(kStripTool + u": no preview to film — open the scene first.");
    const std::optional<double> at = readSeconds(arg(args, u"at"));
    if (!at || !std::isfinite(*at))
        co_return mdErrorResult(kStripTool + u": give `at` — the first moment, in seconds.");
    const std::int64_t frames = whole(args, u"frames").value_or(8);
    if (frames < 2 || frames > 16) {
        co_return mdErrorResult(kStripTool +
                                u": `frames` must be 2…16 — more stops being readable as one row.");
    }
    // Null is tested before reading, so a missing step means a thirtieth of a second while a given
    // but unreadable one is an error.
    const Value stepArg = arg(args, u"step");
    const std::optional<double> step =
        stepArg.isNull() ? std::optional(1.0 / 30.0) : readSeconds(stepArg);
    // Written as a negated comparison so that NaN is refused along with zero and negative steps.
    if (!step || !(*step > 0) || !std::isfinite(*step))
        co_return mdErrorResult(kStripTool + u": `step` must be positive.");
    std::vector<double> moments;
    // With the defaults and `at` 2, the eight moments run 2, 2.033333, 2.066667 and so on to
    // 2.233333.
    for (std::int64_t i = 0; i < frames; ++i)
        moments.push_back(wholeMicroseconds(*at + static_cast<double>(i) * *step));

    // Stays null unless a map was given. A map must bring all four numbers and a positive width
    // and height; a partial one is refused, not filled in.
    Value region;
    if (const Value given = arg(args, u"region"); given.isMap()) {
        const auto coordinate = [&given](QStringView key) { return number(given, key); };
        const auto x = coordinate(u"x");
        const auto y = coordinate(u"y");
        const auto w = coordinate(u"w");
        const auto h = coordinate(u"h");
        if (!x || !y || !w || !h || !(*w > 0) || !(*h > 0)) {
            co_return mdErrorResult(kStripTool +
                                    u": `region` is {x, y, w, h} in fractions of the frame.");
        }
        region = object({{u"x"_qs, Value(*x)}, {u"y"_qs, Value(*y)}, {u"w"_qs, Value(*w)},
                        {u"h"_qs, Value(*h)}});
    }
    const std::optional<QString> element = nonBlankText(args, u"element");
    // The overlay is on unless the argument is exactly false, so leaving it out keeps the extra
    // cell.
    const bool onion = arg(args, u"onion") != Value(false);
    auto capturing = handler(object({{u"seconds"_qs, secondsList(moments)},
                                    {u"region"_qs, region},
                                    {u"element"_qs, element ? Value(*element) : Value()},
                                    {u"onion"_qs, Value(onion)}}));
    const std::optional<Value> answer = co_await std::move(capturing);
    const Captured captured = capturedOf(answer);
    if (captured.refusal)
        co_return mdErrorResult(kStripTool + u": " + *captured.refusal);
    if (!captured.png)
        co_return mdErrorResult(kStripTool + u": nothing was captured (no scene in the preview).");
    // The captured bytes are used in place here; `answer` is still in scope and keeps them alive.
    const FittedImage fitted = fitImageForModel(*captured.png, u"image/png"_qs, ImageBudget());
    if (fitted.outcome == ImageFitOutcome::rejected)
        co_return mdErrorResult(kStripTool + u": " + fitted.reason.value_or(QString()));
    const QString last = shortNumber(moments.back());
    // The frame count in the caption leaves out the overlay cell, which is mentioned separately
    // when it was asked for.
    co_return pictureResult(
        fitted, QString::number(frames) + u" frames from " + shortNumber(moments.front()) +
                    u"s to " + last + u"s, " + shortNumber(*step) + u"s apart, left to right" +
                    (onion ? u"; the last cell overlays them, earlier ones fainter"_qs : QString()) +
                    u". The preview now stands on " + last + u"s.");
}

} // namespace quorl
