/*
 * Drives the audio module by hand: peaks as text, raw samples, playback with a running position,
 * or a picture of the waveform. runMediaCommand reads the words into one Options record, brings up
 * a DspLib and passes what is needed to the function of the chosen subcommand, which checks the
 * options it depends on. The module's tasks are waited for by blocking in QCoro::waitFor, playback
 * as one coroutine from start to end. Bad arguments leave through usage with code 2, failures of
 * reading, decoding or writing through failed with code 1.
 */
#include "media_command.h"

#include "dsp_core/audio_file_reader.h"
#include "dsp_core/dsp_lib.h"
#include "fs/files.h"
#include "timeline/waveform_painter.h"

#include <QBuffer>
#include <QCoroTask>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace quorl {

namespace {

// Converts to the locale's encoding, unlike the peaks output, which is written as UTF-8. The flush
// makes the position lines of a playback appear as they are printed, even on a pipe.
void say(const QString& text, FILE* stream = stdout)
{
    std::fputs(qPrintable(text + u'\n'), stream);
    std::fflush(stream);
}

const QString kMediaUsage =
    u"usage: quorl media peaks FILE BUCKETS [--from MS] [--to MS]\n"
        u"       quorl media decode FILE --out RAW [--from MS] [--to MS] [--rate HZ] "
        u"[--channels N]\n"
        u"       quorl media play FILE\n"
        u"       quorl media waveform FILE --out PNG [--width PX] [--height PX] [--from MS] "
        u"[--to MS]"_qs;

// Returns the exit code so that a caller can report and leave in one statement.
int usage(const QString& problem)
{
    say(u"quorl media: "_qs + problem, stderr);
    say(kMediaUsage, stderr);
    return 2;
}

// One record for all subcommands. An empty optional means the option was not given, which keeps a
// given 0 apart from the default; an option that the subcommand does not use is accepted and has
// no effect.
struct Options {
    QString file;
    QStringList positional;
    std::optional<QString> out;
    std::optional<std::int64_t> fromMs, toMs, rate, channels, width, height;
};

// Reads "--name VALUE" options and positionals; an error text on bad input.
std::optional<QString> parse(const QStringList& arguments, Options& options)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        // The first plain word is FILE and later ones are positionals, wherever the options stand
        // between them. A single leading dash does not make an option here.
        if (!word.startsWith(u"--")) {
            if (options.file.isEmpty())
                options.file = word;
            else
                options.positional << word;
            continue;
        }
        if (i + 1 >= arguments.size())
            return word + u" needs a value"_qs;
        // The next word is taken as the value whatever it looks like, so a value may itself begin
        // with dashes.
        const QString value = arguments[++i];
        if (word == u"--out") {
            options.out = value;
            continue;
        }
        bool ok = false;
        const std::int64_t number = value.toLongLong(&ok);
        // Refusing negative numbers here is what lets the subcommands cast to unsigned types
        // without a change of value. The check runs before the option's name is looked at, so
        // "--foo bar" is reported as needing a number, not as unknown.
        if (!ok || number < 0)
            return word + u" needs a whole number of at least 0, not "_qs + value;
        if (word == u"--from")
            options.fromMs = number;
        else if (word == u"--to")
            options.toMs = number;
        else if (word == u"--rate")
            options.rate = number;
        else if (word == u"--channels")
            options.channels = number;
        else if (word == u"--width")
            options.width = number;
        else if (word == u"--height")
            options.height = number;
        else
            return u"unknown option "_qs + word;
    }
    if (options.file.isEmpty())
        return u"no FILE given"_qs;
    return std::nullopt;
}

// The end of the range: --to, else the sound's length.
Result<std::int64_t> rangeEnd(const Options& options)
{
    // With --to the file is not opened here, so a sound that does not state its length can still
    // be read in part.
    if (options.toMs)
        return *options.toMs;
    TRY_ASSIGN(reader, AudioFileReader::open(options.file));
    if (reader.facts().durationMs <= 0)
        return fail(u"dsp.open"_qs, options.file + u": the file does not say how long it is; "
                                                   u"give --to"_qs);
    return reader.facts().durationMs;
}

int failed(const Error& error)
{
    say(u"quorl media: "_qs + error.message, stderr);
    return 1;
}

int peaks(DspLib& dsp, const Options& options)
{
    if (options.positional.size() != 1)
        return usage(u"peaks needs FILE and BUCKETS"_qs);
    bool ok = false;
    // toUInt also fails on a minus sign, a fraction or a number too large for uint.
    const uint buckets = options.positional.first().toUInt(&ok);
    if (!ok || buckets < 1)
        return usage(u"BUCKETS must be a whole number of at least 1"_qs);
    Result<std::int64_t> to = rangeEnd(options);
    if (!to)
        return failed(to.error());
    Result<std::vector<float>> values = QCoro::waitFor(
        dsp.audioPeaks(options.file, std::uint64_t(options.fromMs.value_or(0)),
                       std::uint64_t(*to), buckets));
    if (!values)
        return failed(values.error());
    QString text;
    // The values lie flat as pairs, smallest then largest, so the loop steps by two: four values
    // give two lines. Nine significant digits are enough to read back the same float.
    for (std::size_t i = 0; i + 1 < values->size(); i += 2)
        text += QString::number((*values)[i], 'g', 9) + u' ' +
                QString::number((*values)[i + 1], 'g', 9) + u'\n';
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
}

int decode(DspLib& dsp, const Options& options)
{
    if (!options.out)
        return usage(u"decode needs --out RAW"_qs);
    Result<std::int64_t> to = rangeEnd(options);
    if (!to)
        return failed(to.error());
    const std::int64_t rate = options.rate.value_or(48000);
    const std::int64_t channels = options.channels.value_or(2);
    // Checked before the casts below narrow the numbers: as a std::uint8_t, 258 channels would
    // silently become 2.
    if (rate > 384000 || channels > 8)
        return usage(u"--rate is at most 384000 and --channels at most 8"_qs);
    Result<std::vector<float>> samples = QCoro::waitFor(
        dsp.decodePcm(options.file, std::uint64_t(options.fromMs.value_or(0)),
                      std::uint64_t(*to), std::uint32_t(rate), std::uint8_t(channels)));
    if (!samples)
        return failed(samples.error());
    // The floats are copied as they lie in memory: no header, and the machine's own byte order.
    // Whoever reads the file has to be told the rate and the channel count.
    const QByteArray bytes(reinterpret_cast<const char*>(samples->data()),
                           qsizetype(samples->size() * sizeof(float)));
    if (Result<void> written = writeFileAtomically(*options.out, bytes); !written)
        return failed(written.error());
    say(QString::number(samples->size() / std::size_t(channels)) + u" frames at "_qs +
        QString::number(rate) + u" Hz, "_qs + QString::number(channels) + u" channels -> "_qs +
        *options.out);
    return 0;
}

// Takes the file name by value so that the coroutine keeps its own copy across its waits; the
// DspLib is only referred to and must outlive the task.
Task<int> play(DspLib& dsp, QString file)
{
    auto playing = dsp.playFileDesktop(file);
    // Report while it plays; the loop ends when the playback task is done.
    bool done = false;
    // Holds the playback's result only once the watcher has run to its end, so it is read after
    // the watcher is awaited.
    Result<void> outcome;
    // Named, so that the closure the coroutine refers to lives as long as it runs.
    auto watcher = [&]() -> Task<> {
        outcome = co_await std::move(playing);
        done = true;
    };
    auto watch = watcher();
    bool toldOutput = false;
    while (!done) {
        auto waiting = delay(Duration::fromMilliseconds(500));
        co_await std::move(waiting);
        // Playback may have ended during the half second just waited; without this second look one
        // more position line would follow the end.
        if (done)
            break;
        const QString output = dsp.outputName();
        // The name can still be empty on the first rounds, so the output is announced once, in the
        // first round that has one.
        if (!toldOutput && !output.isEmpty()) {
            toldOutput = true;
            say(output == u"silent"
                    ? u"no sound device answers: playing silently, positions as with sound"_qs
                    : u"playing through the sound server"_qs);
        }
        say(u"position "_qs + QString::number(corePositionMs(dsp).value_or(0)) + u" / "_qs +
            QString::number(coreDurationMs(dsp).value_or(0)) + u" ms"_qs);
    }
    // The watcher refers to locals of this coroutine, so it has to be finished before they go.
    co_await std::move(watch);
    if (!outcome)
        co_return failed(outcome.error());
    say(u"ended at "_qs + QString::number(corePositionMs(dsp).value_or(0)) + u" ms"_qs);
    co_return 0;
}

int waveform(DspLib& dsp, const Options& options)
{
    if (!options.out)
        return usage(u"waveform needs --out PNG"_qs);
    const std::int64_t width = options.width.value_or(1200);
    const std::int64_t height = options.height.value_or(120);
    // The bounds also keep the casts to int exact and cap the picture at 16384 x 4096 pixels of 4
    // bytes, which is 256 MiB.
    if (width < 1 || height < 1 || width > 16384 || height > 4096)
        return usage(u"--width is 1..16384 and --height 1..4096"_qs);
    Result<std::int64_t> to = rangeEnd(options);
    if (!to)
        return failed(to.error());
    // As a clip lane does: 100 buckets a second (300..20000), folded to the picture's width.
    const std::int64_t from = options.fromMs.value_or(0);
    // Two seconds would give 200 buckets and are raised to 300, one minute gives 6000, and ten
    // minutes would give 60000 and are cut to 20000.
    const auto buckets =
        std::uint32_t(std::clamp<std::int64_t>((*to - from) * 100 / 1000, 300, 20000));
    Result<std::vector<float>> values = QCoro::waitFor(
        dsp.audioPeaks(options.file, std::uint64_t(from), std::uint64_t(*to), buckets));
    if (!values)
        return failed(values.error());
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x1E, 0x1F, 0x24));
    {
        // The block ends the painter before the image is encoded below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(waveformPath(*values, {double(width), double(height)}),
                         QColor(0x5B, 0xB8, 0xF0));
    }
    QByteArray png;
    {
        // Encoded in memory first, so that the finished bytes reach the disk through
        // writeFileAtomically, as those of decode do.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    if (Result<void> written = writeFileAtomically(*options.out, png); !written)
        return failed(written.error());
    say(QString::number(buckets) + u" buckets drawn at "_qs + QString::number(width) + u" x "_qs +
        QString::number(height) + u" -> "_qs + *options.out);
    return 0;
}

} // namespace

int runMediaCommand(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return usage(u"name a subcommand"_qs);
    const QString command = arguments.first();
    // Help that was asked for goes to stdout with code 0; the same text after an error goes to
    // stderr with code 2.
    if (command == u"--help" || command == u"-h") {
        say(kMediaUsage);
        return 0;
    }
    Options options;
    // Options are read before the module is brought up, so a mistyped one is answered without that
    // work. An unknown subcommand is noticed only at the end.
    if (std::optional<QString> problem = parse(arguments.mid(1), options))
        return usage(*problem);
    DspLib dsp;
    QCoro::waitFor(dsp.ensureInitialized());
    if (command == u"peaks")
        return peaks(dsp, options);
    if (command == u"decode")
        return decode(dsp, options);
    if (command == u"play")
        return QCoro::waitFor(play(dsp, options.file));
    if (command == u"waveform")
        return waveform(dsp, options);
    return usage(u"unknown subcommand "_qs + command);
}

} // namespace quorl
