/*
 * Measures a scene by sampling it. The call checks its arguments, awaits the handler once per
 * moment, sorts the answers into kept and dropped, and gives the kept frames to checkMotion for
 * the report. A refusal by the preview or a version error in the facts ends the call at once,
 * whereas a missing answer or a frame of another time costs just that sample. At least two kept
 * frames are needed for a report.
 */
#include "mcp_tools/motion_check_tool.h"

#include "base/number_text.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "mcp_tools/capture_tools.h"
#include "mcp_tools/md.h"
#include "mcp_tools/screen_tools.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/value_build.h"
#include "mcp_tools/vision/motion/motion_model.h"
#include "mcp_tools/vision/screen_model.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace quorl {

namespace {

const QString kMotionCheckPrefix = u"quorl_motion_check: "_qs;

// The refusal texts in call spell out 2 and 36, so a changed limit needs its text changed too.
constexpr std::int64_t kDefaultMoments = 12;
constexpr std::int64_t kFewestMoments = 2;
constexpr std::int64_t kMostMoments = 36;
// A frame drawn further than this from the moment asked for belongs to another moment.
constexpr double kMomentTolerance = 0.02;
// Source files are read only for line numbers; a larger file is shown without one.
constexpr qint64 kMostSourceBytes = qint64(16) << 20;

// A moment the preview answered for with a frame of another time.
struct DroppedMoment {
    double asked = 0;
    double drawn = 0;
};

// For mistakes in the arguments; failures of the preview go through mdErrorResult without this
// prefix.
Value motionCheckError(const QString& text)
{
    return mdErrorResult(kMotionCheckPrefix + text);
}

// The moment the facts say they were drawn at; nothing when they do not say.
std::optional<double> drawnAt(const Value& facts)
{
    const ValueMap* map = value_fields::mapOf(facts);
    const Value at = map ? value_fields::field(*map, u"at") : Value();
    if (at.isNull())
        return std::nullopt;
    if (!at.isNumber()) {
        const QString message =
            u"`at` of the screen facts must be a number, got "_qs + typeDisplayName(at);
        throw ToolError(message.toStdString());
    }
    return at.toNumber();
}

// Both ends are included: 1 to 3 with five samples gives 1, 1.5, 2, 2.5 and 3. The count must be
// at least 2, or the division is by zero; call checks this first.
double momentAt(double from, double to, std::int64_t index, std::int64_t count)
{
    return from + double(index) * (to - from) / double(count - 1);
}

QString droppedPair(const DroppedMoment& dropped)
{
    return u"asked "_qs + formatSeconds(dropped.asked) + u"s, drawn "_qs +
           formatSeconds(dropped.drawn) + u"s"_qs;
}

} // namespace

MotionCheckTool::MotionCheckTool(QString workspace, ToolArgsHandler motionFacts)
    : m_workspace(std::move(workspace))
    , m_motionFacts(std::move(motionFacts))
{}

// The tool is taken by value, so the coroutine owns the handler and the workspace across its
// awaits.
Task<Value> MotionCheckTool::call(MotionCheckTool tool, Value args)
{
    const std::optional<double> from = readSeconds(tool_args::arg(args, u"from"));
    const std::optional<double> to = readSeconds(tool_args::arg(args, u"to"));
    if (!from || !to)
        co_return motionCheckError(
            u"`from` and `to` must be seconds (1.5) or durations (\"800ms\")."_qs);
    // Equal ends pass, and then every sample asks for the same moment.
    if (*from > *to)
        co_return motionCheckError(u"`to` ("_qs + doubleToText(*to) + u") is before `from` ("_qs +
                                   doubleToText(*from) + u")."_qs);
    const std::int64_t count = tool_args::whole(args, u"samples").value_or(kDefaultMoments);
    if (count < kFewestMoments)
        co_return motionCheckError(u"`samples` must be at least 2 — one frame is not a span."_qs);
    if (count > kMostMoments)
        co_return motionCheckError(QString::number(count) +
                                   u" samples is past the 36 this measures."_qs);
    if (!tool.m_motionFacts)
        co_return mdErrorResult(
            u"No live preview — open the scene and start the preview to measure it."_qs);

    std::vector<MotionSample> kept;
    std::vector<DroppedMoment> dropped;
    for (std::int64_t i = 0; i < count; ++i) {
        const double t = momentAt(*from, *to, i, count);
        auto asking = tool.m_motionFacts(value_build::object({{u"seconds"_qs, Value(t)}}));
        const std::optional<Value> facts = co_await std::move(asking);
        // A missing answer is not counted as dropped, which lets the messages after the loop tell
        // a silent preview from one that is moving.
        if (!facts)
            continue;
        // Refusal and version are looked at before the facts are decoded, so the agent gets the
        // plain reason and not a decoding error.
        if (const std::optional<QString> refusal = screenFactsError(*facts))
            co_return mdErrorResult(*refusal);
        if (const std::optional<QString> version = screenFactsVersionError(*facts))
            co_return mdErrorResult(*version);
        // Asked for 1.5, a frame drawn at 1.51 is kept and one drawn at 1.6 is dropped. Facts that
        // name no time are taken as drawn at the right moment.
        if (const std::optional<double> drawn = drawnAt(*facts);
            drawn && std::abs(*drawn - t) > kMomentTolerance) {
            dropped.push_back({t, *drawn});
            continue;
        }
        Result<ScreenModel> screen = ScreenModel::fromWire(*facts);
        if (!screen)
            throw ToolError(screen.error().message.toStdString());
        // The sample is filed under the moment asked for, not the one drawn, so kept samples stay
        // on the even grid.
        kept.push_back({t, std::move(*screen)});
    }

    const QString asked = QString::number(count);
    // One dropped moment is enough to choose this explanation, even if other moments went
    // unanswered. It must come before the general shortage message, which would otherwise hide the
    // advice to pause.
    if (!dropped.empty() && kept.size() < 2)
        co_return mdErrorResult(u"The preview drew other moments than the ones asked for ("_qs +
                                droppedPair(dropped.front()) + u"; "_qs +
                                QString::number(dropped.size()) + u" of "_qs + asked +
                                u") — it is playing or exporting. Pause it, or wait for the "
                                u"export to finish, and measure again."_qs);
    if (kept.size() < 2)
        co_return mdErrorResult(u"The preview answered for "_qs + QString::number(kept.size()) +
                                u" of "_qs + asked +
                                u" moments — not enough to measure a span. It may not have "
                                u"rendered yet, or this backend cannot report screen facts."_qs);
    const std::optional<QString> root =
        tool.m_workspace.isEmpty() ? std::nullopt : std::optional<QString>(tool.m_workspace);
    QString report =
        checkMotion(MotionModel(std::move(kept)), sourceReader(tool.m_workspace), root);
    // A report made from part of the samples says so, quoting the first mismatch as an example.
    if (!dropped.empty())
        report += u"\n\n_"_qs + QString::number(dropped.size()) + u" of "_qs + asked +
                  u" moments were dropped: the preview drew another second there ("_qs +
                  droppedPair(dropped.front()) + u")._"_qs;
    co_return mdResult(report);
}

SourceReader MotionCheckTool::sourceReader(const QString& workspace)
{
    std::optional<ResolvedFolder> root;
    // The folder is resolved once, here. If that fails, the root stays empty and the reader
    // answers nothing for each path.
    if (!workspace.isEmpty()) {
        if (Result<ResolvedFolder> resolved = resolveFolder(workspace))
            root = std::move(*resolved);
    }
    // The root is captured by copy, so the reader may outlive the workspace text it was made from.
    return [root](const QString& path) -> std::optional<QString> {
        if (!root)
            return std::nullopt;
        const Result<QByteArray> bytes = readFileBytesInside(*root, path, kMostSourceBytes);
        if (!bytes)
            return std::nullopt;
        return decodeUtf8Strict(*bytes);
    };
}

} // namespace quorl
