/*
 * Asks a handler for a span of sound and describes it in words and a text graph. The request goes
 * out as a map of from, to and path, and the answer's raw bytes are turned into float samples. The
 * report cuts these into windows of 50 ms and takes the level of each. The audible range, the
 * silences, the overall level and the envelope all come from that one row of levels, so a change
 * to the window length shifts all of them.
 */
#include "mcp_tools/listen_tool.h"

#include "base/value_map.h"
#include "engine_host/bytes_value.h"
#include "mcp_tools/capture_tools.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorl {

using namespace tool_args;

namespace {

// Quieter windows than this (-50 dBFS) count as silence.
const double kAudibleRms = std::pow(10.0, -2.5);
constexpr double kSilenceSeconds = 0.3;
// An upper bound on the lines of the graph, reached by merging windows.
constexpr int kEnvelopeLines = 60;
constexpr int kBarWidth = 20;

// Full scale 1.0 gives 0 dB and 0.5 about -6.0. Zero gets a floor of -120, as its logarithm would
// be minus infinity.
double dbfs(double amplitude)
{
    return amplitude > 0 ? 20.0 * std::log10(amplitude) : -120.0;
}

QString tenths(double value)
{
    return QString::number(value, 'f', 1);
}

// Covers begin up to but not including end. An empty range gives 0 and avoids dividing by zero.
double rootMeanSquare(const std::vector<double>& values, std::size_t begin, std::size_t end)
{
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i)
        sum += values[i] * values[i];
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

QString envelopeBar(double level)
{
    const double clamped = std::clamp(level, -60.0, 0.0);
    // 60 dB spread over 20 cells is 3 dB a cell: -30 fills (-30 + 60) / 3 = 10. The clamp keeps
    // the count within 0 to 20, so the remainder below can't go negative. The 3 has to change
    // along with kBarWidth.
    const int filled = static_cast<int>(std::lround((clamped + 60.0) / 3.0));
    return QString(filled, QChar(0x2588)) + QString(kBarWidth - filled, QChar(0x00B7));
}

std::optional<ListenAudio> listenAudioOf(const Value& answer)
{
    const QByteArray* bytes = bytesOf(field(answer, u"samples"));
    if (!bytes)
        return std::nullopt;
    ListenAudio sound;
    // Integer division drops trailing bytes too few for a float: 10 bytes give 2 samples. Copying
    // avoids any demand on how the byte buffer is aligned.
    sound.samples.resize(static_cast<std::size_t>(bytes->size()) / sizeof(float));
    std::memcpy(sound.samples.data(), bytes->constData(), sound.samples.size() * sizeof(float));
    const Value rate = field(answer, u"sampleRate");
    const Value channels = field(answer, u"channels");
    const Value start = field(answer, u"start");
    const Value peak = field(answer, u"peak");
    const Value note = field(answer, u"note");
    // A missing rate or channel count becomes 0, which listenReport answers as an empty span.
    sound.sampleRate = rate.isNumber() ? static_cast<int>(rate.toNumber()) : 0;
    sound.channels = channels.isNumber() ? static_cast<int>(channels.toNumber()) : 0;
    sound.from = start.isNumber() ? start.toNumber() : 0;
    if (peak.isNumber())
        sound.peak = peak.toNumber();
    if (note.isString() && !note.toString().isEmpty())
        sound.note = note.toString();
    return sound;
}

} // namespace

QString listenReport(const ListenAudio& sound)
{
    // Samples are interleaved, one per channel in a frame, and an incomplete last frame is
    // dropped. Without channels the count is 0, which also avoids the division.
    const std::size_t frames =
        sound.channels > 0 ? sound.samples.size() / static_cast<std::size_t>(sound.channels) : 0;
    if (frames == 0 || sound.sampleRate <= 0)
        return u"Nothing to hear: the span is empty."_qs;
    // At 44100 Hz this is 2205 frames. The minimum of 1 keeps the divisions below valid at very
    // low rates.
    const auto window = static_cast<std::size_t>(
        std::max<long>(1, std::lround(0.05 * sound.sampleRate)));
    // Rounds up, so a rest shorter than a window gets one of its own and no window is empty.
    const std::size_t windows = (frames + window - 1) / window;
    const double duration = static_cast<double>(frames) / sound.sampleRate;
    const auto channels = static_cast<std::size_t>(sound.channels);

    std::vector<double> rms(windows);
    double decodedPeak = 0;
    for (std::size_t w = 0; w < windows; ++w) {
        const std::size_t begin = w * window * channels;
        // Limits the last window to the frames that exist. All channels of a window go into one
        // level.
        const std::size_t end = std::min(frames, (w + 1) * window) * channels;
        double sum = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const double sample = sound.samples[i];
            sum += sample * sample;
            decodedPeak = std::max(decodedPeak, std::abs(sample));
        }
        rms[w] = std::sqrt(sum / static_cast<double>(end - begin));
    }
    // Turns a window index into seconds on the scene's or file's own clock: from 2.0 at 44100 Hz,
    // k = 3 gives 2.0 + 6615 / 44100 = 2.15. The cap stops a short last window from reaching past
    // the end.
    const auto boundary = [&](std::size_t k) {
        return sound.from +
               std::min(duration, static_cast<double>(k * window) / sound.sampleRate);
    };
    const auto audible = [&](std::size_t w) { return rms[w] > kAudibleRms; };

    const auto first = std::find_if(rms.begin(), rms.end(), [](double r) { return r > kAudibleRms; });
    if (first == rms.end()) {
        return u"Silent: nothing above -50.0 dBFS from " + tenths(sound.from) + u"s to " +
               tenths(sound.from + duration) + u"s.";
    }
    std::size_t lastAudible = windows - 1;
    // Ends before the index can drop below zero, because the search above found at least one
    // audible window.
    while (!audible(lastAudible))
        --lastAudible;
    QStringList lines;
    lines.append(u"Audible from " + tenths(boundary(std::size_t(first - rms.begin()))) +
                 u"s to " + tenths(boundary(lastAudible + 1)) + u"s of " + tenths(sound.from) +
                 u"–" + tenths(sound.from + duration) + u"s.");

    QStringList silences;
    // Has no step in its header: the body moves on by one audible window or past a whole quiet
    // run. Quiet at the start and end of the span is listed too.
    for (std::size_t w = 0; w < windows;) {
        if (audible(w)) {
            ++w;
            continue;
        }
        std::size_t end = w;
        while (end < windows && !audible(end))
            ++end;
        const double length = static_cast<double>((end - w) * window) / sound.sampleRate;
        // Six windows are needed at 44100 Hz: 6 * 2205 / 44100 = 0.3.
        if (length >= kSilenceSeconds)
            silences.append(tenths(boundary(w)) + u"s–" + tenths(boundary(end)) + u's');
        w = end;
    }
    if (!silences.isEmpty()) {
        lines.append(u"Silences (below -50.0 dBFS, 0.3s or longer): " + silences.join(u", ") +
                     u'.');
    }

    // This peak comes with the answer and can exceed 1.0, unlike a limited signal: 1.5 is reported
    // as +3.5 dB. Without such an excess, the samples' own peak decides.
    if (sound.peak && *sound.peak > 1.0) {
        const double level = dbfs(*sound.peak);
        lines.append(u"CLIPPING: the layers together reach " +
                     (level >= 0 ? u"+"_qs : QString()) + tenths(level) +
                     u" dB over full scale before the limiter, which rounds it off — lower the "
                     u"music's `gain:` under the voice.");
    } else if (decodedPeak >= 0.999) {
        lines.append(u"CLIPPING: samples touch full scale — the file itself is clipped."_qs);
    }
    // The level is taken over the window levels, so a short last window weighs as much as a full
    // one.
    lines.append(u"Overall " + tenths(dbfs(rootMeanSquare(rms, 0, windows))) +
                 u" dBFS RMS, peak " + tenths(dbfs(decodedPeak)) + u" dBFS.");
    if (sound.note)
        lines.append(*sound.note);

    // Rounds up to stay within the line limit: 10 s make 200 windows, (200 + 59) / 60 = 4 windows
    // a line, so 50 lines. Up to 60 windows get a line each.
    const std::size_t group =
        std::max<std::size_t>(1, (windows + kEnvelopeLines - 1) / kEnvelopeLines);
    QStringList envelope;
    for (std::size_t g = 0; g < windows; g += group) {
        const double level = dbfs(rootMeanSquare(rms, g, std::min(windows, g + group)));
        envelope.append(tenths(boundary(g)) + u"s " + envelopeBar(level) + u' ' +
                        QString::number(level, 'f', 0));
    }
    const QString report = lines.join(u'\n') + u"\n\nEnvelope (RMS dBFS):\n" +
                           mdCode(envelope.join(u'\n'), u"text"_qs);
    return report.trimmed();
}

// Takes its arguments by value because the coroutine keeps them across the wait, when a caller's
// temporaries may be gone.
Task<Value> callListenTool(ToolArgsHandler handler, Value args)
{
    if (!handler)
        co_return mdErrorResult(u"quorl_listen: no preview to listen to — open the scene first."_qs);
    const double from = readSeconds(arg(args, u"from")).value_or(0);
    const std::optional<double> to = readSeconds(arg(args, u"to"));
    const double end = to.value_or(INFINITY);
    // Written as a negation so that NaN is refused too, as comparisons with it are false. A
    // missing `to` counts as infinity and passes for any finite `from`.
    if (!(from < end))
        co_return mdErrorResult(u"quorl_listen: `to` must be after `from`."_qs);
    const std::optional<QString> path = nonBlankText(args, u"path");
    Value request = Value::map();
    request.toMap()->insert(Value(u"from"), Value(from));
    // An open or infinite end is sent as an empty value.
    request.toMap()->insert(Value(u"to"), to && std::isfinite(*to) ? Value(*to) : Value());
    request.toMap()->insert(Value(u"path"), path ? Value(*path) : Value());
    auto listening = handler(std::move(request));
    const std::optional<Value> answer = co_await std::move(listening);
    if (answer) {
        // An error in the answer is reported first, since it says more than the general message
        // that there is no sound. No answer at all falls through to that message.
        if (const auto error = answerError(*answer))
            co_return mdErrorResult(u"quorl_listen: " + *error);
    }
    const std::optional<ListenAudio> sound = answer ? listenAudioOf(*answer) : std::nullopt;
    if (!sound) {
        co_return mdErrorResult(
            path ? u"quorl_listen: there is no sound to listen to in `" + *path + u"`."
                 : u"quorl_listen: there is no sound to listen to — the scene has no "
                   u"`*Sound`/`*Footage` audio."_qs);
    }
    co_return mdResult(listenReport(*sound));
}

} // namespace quorl
