/*
 * Runs two diagnostic modes chosen by argument, each of which builds one report map that ends as
 * tagged JSON on stdout and, where asked, in a file. The frame measurement renders a known picture
 * offscreen and times the stages from capture to the native sink at three pixel ratios. The core
 * probe initializes the DSP library, tries a push and can read the peaks of a file. Outside
 * services come in as callbacks that are tested before each call, so an absent one shows up in the
 * output and does not end the run.
 */
#include "preview/side_modes.h"

#include "app_builders/app_capture.h"

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "fs/files.h"

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/paint.h"
#include "toolkit/painting/shader.h"
#include "toolkit/rendering/boundary_capture.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/render_object_view.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorl {

namespace {

// The size in logical units. measureSize multiplies it by the ratio to name the pixel size, so the
// stand must lay the picture out at exactly this size.
constexpr double kStandWidth = 640;
constexpr double kStandHeight = 360;

// The line goes out as UTF-8 in one write with its newline and is flushed at once, so a process
// reading the pipe need not wait for the exit.
void printLine(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

Value fields(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

void put(Value& map, const QString& key, Value value)
{
    map.toMap()->insert(Value(key), std::move(value));
}

// ---- The test picture

// A gradient from blue to orange across the box, a grid of thin light lines (every 17 pixels
// across, every 13 down) and a yellow disc in the middle: content every stage must carry.
class KnownPictureBox final : public tk::RenderBox {
public:
    QString typeName() const override { return u"KnownPictureBox"_qs; }
    void paint(tk::PaintingContext& context, tk::Offset offset) override
    {
        tk::Canvas& canvas = context.canvas();
        const tk::Size box = size();
        tk::Paint gradient;
        gradient.shader = std::make_shared<const tk::Shader>(
            tk::Shader::linear(offset, tk::Offset{offset.dx + box.width, offset.dy},
                               {tk::Color(0xFF2233AA), tk::Color(0xFFCC4411)}));
        canvas.drawRect(tk::Rect::fromLTWH(offset.dx, offset.dy, box.width, box.height), gradient);
        const tk::Paint line = tk::Paint::stroke(tk::Color(0x66FFFFFF), 1);
        // The bound includes the far edge. On a 640 by 360 box this draws 38 vertical lines, at 0
        // to 629, and the loop below draws 28 horizontal ones, at 0 to 351.
        for (double x = 0; x <= box.width; x += 17)
            canvas.drawLine({offset.dx + x, offset.dy}, {offset.dx + x, offset.dy + box.height},
                            line);
        for (double y = 0; y <= box.height; y += 13)
            canvas.drawLine({offset.dx, offset.dy + y}, {offset.dx + box.width, offset.dy + y},
                            line);
        canvas.drawCircle({offset.dx + box.width / 2, offset.dy + box.height / 2},
                          std::min(box.width, box.height) / 4,
                          tk::Paint::fill(tk::Color(0xFFFFCC00)));
    }

protected:
    // Takes all the space offered; the SizedBox in stand() is what fixes the picture's size.
    void performLayout() override { setSize(constraints().biggest()); }
};

// Has no fields, so there is nothing to carry over to an existing render object and the update is
// empty.
class KnownPicture final : public tk::LeafRenderObjectView {
public:
    TK_VIEW_CLASS(KnownPicture)
    KnownPicture()
        : LeafRenderObjectView(nullptr)
    {}
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext&) const override
    {
        return std::make_unique<KnownPictureBox>();
    }
    void updateRenderObject(tk::BuildContext&, tk::RenderObject&) const override {}
};

// Center lets the SizedBox keep its own size instead of filling the 1280 by 800 window. The key
// sits on the repaint boundary, since measureFramePathReport looks up that render object to
// capture the picture without the background around it.
tk::ViewPtr stand(const tk::KeyPtr& boundaryKey)
{
    return tk::make<tk::ColoredBox>(
        {.color = tk::Color(0xFF101014),
         .child = tk::make<tk::Center>({.child = tk::make<tk::RepaintBoundary>(
                                            {.key = boundaryKey,
                                             .child = tk::make<tk::SizedBox>(
                                                 {.width = kStandWidth,
                                                  .height = kStandHeight,
                                                  .child = std::make_shared<KnownPicture>()})})})});
}

// ---- The media engine's channel

QString failureText(const ChannelFailure& failure)
{
    return failure.missing
               ? failure.message
               : u"PlatformException("_qs + failure.code + u", "_qs + failure.message + u')';
}

// Takes the place of an answer when the service callback is not set. The missing flag makes
// probeEngineChannel report "missing", and makes failureText show the message without a code.
ChannelFailure missingHandler(const QString& method)
{
    return ChannelFailure{.code = u"missing"_qs,
                          .message = u"no handler serves the method "_qs + method +
                                     u" on the channel "_qs + kMediaPlayerChannel.toString(),
                          .missing = true};
}

// Asks only whether a handler is there, not whether it can open media. The path is meant not to
// exist, so a failure with a code still counts as an answer and is reported as "answers (code)";
// only a failure flagged as missing counts against the channel.
QString probeEngineChannel(const SideModeServices& services)
{
    const Value arguments =
        fields({{u"src"_qs, u"/nonexistent/measure-probe.mp4"_qs}, {u"maxWidth"_qs, 0}});
    const tl::expected<Value, ChannelFailure> answer =
        services.frameOpen ? services.frameOpen(arguments)
                           : tl::unexpected(missingHandler(u"frameOpen"_qs));
    if (answer)
        return u"answers"_qs;
    if (answer.error().missing)
        return u"missing"_qs;
    return u"answers ("_qs + answer.error().code + u')';
}

Value measureSize(tk::RenderObject& boundary, double ratio, const SideModeServices& services,
                  int rounds)
{
    // QTemporaryDir deletes the folder and the pictures in it when the function returns. If the
    // folder could not be created, the rounds still run and the PNG stage covers the encoding
    // alone.
    const QTemporaryDir folder(QDir::tempPath() + u"/quorl_measure-XXXXXX"_qs);
    {
        // Warm-up, not timed.
        const QImage image = tk::captureBoundary(boundary, ratio);
        (void)tk::rawRgbaBytes(image);
    }
    std::vector<std::int64_t> toImage, png, rawRgba, straight, toNative;
    // Each keeps the first failure of its stage only; later rounds go on, so a report can hold
    // both a median and an error for one stage.
    std::optional<QString> straightError, nativeError;
    qsizetype bytesPerFrame = 0;
    QElapsedTimer watch;
    // Whole microseconds, the unit medianMilliseconds expects.
    const auto elapsed = [&watch] { return watch.nsecsElapsed() / 1000; };
    for (int i = 0; i < rounds; ++i) {
        watch.restart();
        QImage image = tk::captureBoundary(boundary, ratio);
        toImage.push_back(elapsed());

        // This stage covers the encoding and the file write together. The number is padded to five
        // digits, so the rounds write 00000.png, 00001.png and so on, never the same file twice in
        // a run of measureSize.
        watch.restart();
        const std::optional<QByteArray> encoded = encodePng(image);
        if (encoded && folder.isValid())
            (void)writeFileAtomicallyInside(
                folder.path(), QStringLiteral("%1.png").arg(i, 5, 10, QLatin1Char('0')), *encoded,
                WriteDurability::rebuildable);
        png.push_back(elapsed());

        watch.restart();
        const QByteArray raw = tk::rawRgbaBytes(image);
        rawRgba.push_back(elapsed());
        bytesPerFrame = raw.size();

        watch.restart();
        const QByteArray straightBytes = tk::straightRgbaBytes(image);
        // A round without pixels adds no sample, so it cannot pull the median towards zero.
        if (straightBytes.isEmpty()) {
            if (!straightError)
                straightError = u"the picture has no pixels to read"_qs;
        } else {
            straight.push_back(elapsed());
        }

        watch.restart();
        // Sends the raw bytes made earlier in this round, so the sample holds the time of the
        // hand-over without the conversion. Failed calls add no sample.
        const tl::expected<std::int64_t, ChannelFailure> sent =
            services.sinkProbe ? services.sinkProbe(raw)
                               : tl::unexpected(missingHandler(u"sinkProbe"_qs));
        if (sent)
            toNative.push_back(elapsed());
        else if (!nativeError)
            nativeError = failureText(sent.error());
        image = QImage();
    }
    // An empty list becomes null here because medianMilliseconds would return 0 for it, which
    // would read as a very fast stage. The stages without this wrapper take a sample in every
    // round.
    const auto medianOrNull = [](const std::vector<std::int64_t>& samples) {
        return samples.empty() ? Value() : Value(medianMilliseconds(samples));
    };
    const auto textOrNull = [](const std::optional<QString>& text) {
        return text ? Value(*text) : Value();
    };
    // For ratio 3 this gives 1920×1080, from 640 * 3 and 360 * 3. It is computed from the stand's
    // size, not read from the captured image.
    const QString pixels = QString::number(std::lround(kStandWidth * ratio)) + QChar(0x00D7) +
                           QString::number(std::lround(kStandHeight * ratio));
    return fields({{u"pixelRatio"_qs, ratio},
                   {u"pixels"_qs, pixels},
                   {u"bytesPerFrame"_qs, std::int64_t(bytesPerFrame)},
                   {u"toImageMs"_qs, medianMilliseconds(toImage)},
                   {u"pngMs"_qs, medianMilliseconds(png)},
                   {u"rawRgbaMs"_qs, medianMilliseconds(rawRgba)},
                   {u"rawStraightRgbaMs"_qs, medianOrNull(straight)},
                   {u"rawStraightRgbaError"_qs, textOrNull(straightError)},
                   {u"toNativeMs"_qs, medianOrNull(toNative)},
                   {u"toNativeError"_qs, textOrNull(nativeError)}});
}

// Prints the report behind its tag and writes it where asked; the exit code.
int finish(const QString& tag, const Value& report, const std::optional<QString>& outPath)
{
    const Result<QString> json = encodeJson(report, JsonStyle::Pretty);
    if (!json) {
        printLine(stderr, tag + u" the report could not be written: "_qs + json.error().message);
        return 2;
    }
    // Printed before the file is tried, so the report is still on stdout when the path turns out
    // to be unusable.
    printLine(stdout, tag + u' ' + *json);
    if (!outPath)
        return 0;
    // Happens when the argument ends right after its "="; an absent argument is a nullopt instead
    // and has already returned 0.
    if (outPath->isEmpty()) {
        printLine(stderr, tag + u" the report path is empty"_qs);
        return 2;
    }
    if (Result<void> written = writeTextFileAtomically(*outPath, *json); !written) {
        printLine(stderr, tag + u" the report could not be written to "_qs + *outPath + u": "_qs +
                              written.error().message);
        return 2;
    }
    return 0;
}

} // namespace

// The first match wins. The prefix includes the "=", so "--probe-out=a.json" yields "a.json" and a
// bare "--probe-out=" yields an empty string, which callers can tell from nullopt.
std::optional<QString> sideModeArgument(const QStringList& arguments, QStringView prefix)
{
    for (const QString& argument : arguments)
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size());
    return std::nullopt;
}

// Takes microseconds and returns milliseconds rounded to two decimals; the samples are a copy, so
// sorting leaves the caller's order alone. For 1234, 900 and 1510 the middle one is 1234, which
// gives 1.23. For 900, 1000, 1200 and 1510 the mean of the middle two is 1100, which gives 1.1.
double medianMilliseconds(std::vector<std::int64_t> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    const double micros = samples.size() % 2 == 1
                              ? double(samples[middle])
                              : (double(samples[middle - 1]) + double(samples[middle])) / 2;
    return std::round(micros / 1000 * 100) / 100;
}

// Returns null when the boundary has no render object, which runSideMode turns into exit code 2.
// The engine, its scope and the host are locals declared in order of need, so they are torn down
// in reverse, with the host first.
Value measureFramePathReport(const SideModeServices& services, int rounds)
{
    EngineContext engine({{}, u"measure"_qs});
    EngineContext::Scope scope(engine);
    tk::OffscreenHost host(engine, {.size = {1280, 800}});
    const tk::KeyPtr boundaryKey = tk::globalKey(u"measureBoundary"_qs);
    host.binding().attachRootView(stand(boundaryKey));
    // The frame must come before the lookup and the captures, which need the boundary laid out and
    // painted.
    host.renderFrame();
    tk::Element* element = tk::currentElementOf(boundaryKey);
    tk::RenderObject* boundary = element ? element->findRenderObject() : nullptr;
    if (!boundary)
        return Value();
    // qGuiApp is null in a process without a QGuiApplication, and "device" is then null. The
    // screen's ratio is only reported; the measured ratios are the fixed ones below.
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    Value sizes = Value::list();
    for (const double ratio : {2.0, 3.0, 6.0})
        sizes.toList()->push_back(measureSize(*boundary, ratio, services, rounds));
    return fields({{u"engineChannel"_qs, probeEngineChannel(services)},
                   {u"device"_qs, screen ? Value(screen->devicePixelRatio()) : Value()},
                   {u"sizes"_qs, sizes}});
}

// The report grows with what works: the first four keys are always there, "callWorked" needs an
// available library, and "peaks" needs the path argument as well. Failures are recorded as values
// in the report, not returned as errors.
Value probeCoreReport(const QStringList& arguments, const SideModeServices& services)
{
    const bool inProcess =
        services.coreProcessProvidesSymbol && services.coreProcessProvidesSymbol();
    bool available = false;
    if (services.ensureDspInitialized)
        available = services.ensureDspInitialized();
    else
        printLine(stderr, u"[probe-core] the DSP library is not available in this build"_qs);
    Value report = fields({{u"probeSymbol"_qs, u"me_push_pcm"_qs},
                           {u"processProvidesSymbol"_qs, inProcess},
                           {u"route"_qs, inProcess ? u"process"_qs : u"file"_qs},
                           {u"available"_qs, available}});
    if (!available)
        return report;
    const Result<void> called =
        services.pushPcm ? services.pushPcm()
                         : Result<void>(fail(u"probe"_qs, u"the library has no push entry"_qs));
    put(report, u"callWorked"_qs, called.has_value());
    // A failed push is noted but does not end the probe, so the peaks are still tried.
    if (!called)
        put(report, u"callError"_qs, called.error().message);
    if (const std::optional<QString> path = sideModeArgument(arguments, u"--probe-peaks=")) {
        QElapsedTimer watch;
        watch.start();
        const Result<std::vector<float>> peaks =
            services.coreAudioPeaks
                ? services.coreAudioPeaks(*path, 800, 0, 20000)
                : Result<std::vector<float>>(fail(u"probe"_qs, u"the library reads no peaks"_qs));
        if (!peaks) {
            put(report, u"peaks"_qs,
                fields({{u"path"_qs, *path}, {u"error"_qs, peaks.error().message}}));
            return report;
        }
        // The values are read as pairs, a low at each even index and a high at each odd one: -0.5,
        // 0.25, -0.25, 0.75 gives min -0.5 and max 0.75. Both start at 0, so min is never above 0
        // and max never below it, and an empty result reports 0 for both.
        double low = 0;
        double high = 0;
        const std::size_t n = peaks->size();
        for (std::size_t i = 0; i < n; i += 2) {
            low = std::min(low, double((*peaks)[i]));
            // With an odd number of values the last low has no partner; without this test the read
            // would run past the end.
            if (i + 1 < n)
                high = std::max(high, double((*peaks)[i + 1]));
        }
        // The clock is read here, so "ms" covers the peak call and the short scan above.
        put(report, u"peaks"_qs,
            fields({{u"path"_qs, *path},
                    {u"values"_qs, std::int64_t(n)},
                    {u"min"_qs, low},
                    {u"max"_qs, high},
                    {u"ms"_qs, std::int64_t(watch.elapsed())}}));
    }
    return report;
}

// Ask this before runSideMode, which takes any arguments without "--measure-frame-path" as a
// request for the core probe.
bool isSideMode(const QStringList& arguments)
{
    return arguments.contains(u"--measure-frame-path"_qs) || arguments.contains(u"--probe-core"_qs);
}

// Returns the process exit code: 0 once the report is out, 2 when it could not be made or written.
// A probe that finds no library still exits with 0, since that finding is in the report. With both
// flags given, the frame measurement runs and the probe does not.
int runSideMode(const QStringList& arguments, const SideModeServices& services)
{
    if (arguments.contains(u"--measure-frame-path"_qs)) {
        const Value report = measureFramePathReport(services);
        if (report.isNull()) {
            printLine(stderr, u"[measure-frame-path] the test picture was not laid out"_qs);
            return 2;
        }
        return finish(u"[measure-frame-path]"_qs, report,
                      sideModeArgument(arguments, u"--measure-out="));
    }
    return finish(u"[probe-core]"_qs, probeCoreReport(arguments, services),
                  sideModeArgument(arguments, u"--probe-out="));
}

} // namespace quorl
