#pragma once

// The guest's two diagnostic side modes, started as "quorl --preview" with one more flag. Each
// prints one JSON report (two-space indentation) behind its tag on standard output, writes the
// same text to a file when asked, and ends with code 0; a report file that cannot be written
// ends it with code 2 and the reason on standard error. Neither renders a document, installs the
// host's commands or initialises plug-ins.
//
// "--measure-frame-path" ("--measure-out=PATH"): how long one frame takes at pixel ratios 2, 3
// and 6 on its way out: the picture of a repaint boundary, PNG encoding with the file write, the
// raw and straight RGBA reads and the hand-over to the media engine; thirty rounds after one
// untimed warm-up, medians in milliseconds.
//
// "--probe-core" ("--probe-peaks=PATH", "--probe-out=PATH"): how the DSP library is reached,
// whether a call into it works, and how long the waveform peaks of a sound file take.
//
// The media engine's channel and the DSP library are reached through SideModeServices; where
// this build has neither, the channel is "missing" and the library unavailable.
//
// Main thread; each mode runs its own engine.

#include "base/result.h"
#include "base/value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// The failure of a method channel call: its code and message.
struct ChannelFailure {
    QString code;
    QString message;
    // No handler serves the channel.
    bool missing = false;
};

struct SideModeServices {
    // "media_host_macos/player": "frameOpen" with its arguments -> the opened clip, and
    // "sinkProbe" with raw RGBA bytes -> an integer. None: no handler serves the channel.
    std::function<tl::expected<Value, ChannelFailure>(const Value& arguments)> frameOpen{};
    std::function<tl::expected<std::int64_t, ChannelFailure>(const QByteArray& rgba)> sinkProbe{};
    // The DSP library; each none when this build has none.
    std::function<bool()> coreProcessProvidesSymbol{};
    std::function<bool()> ensureDspInitialized{};
    std::function<Result<void>()> pushPcm{};
    std::function<Result<std::vector<float>>(const QString& path, int buckets, int fromMs,
                                             int toMs)>
        coreAudioPeaks{};
};

// The value of the first argument that begins with `prefix` (what follows it), or none.
[[nodiscard]] std::optional<QString> sideModeArgument(const QStringList& arguments,
                                                      QStringView prefix);

// Microsecond samples -> milliseconds: the middle one (the mean of the two middle ones), rounded
// to two decimals.
[[nodiscard]] double medianMilliseconds(std::vector<std::int64_t> samples);

// The reports, as the modes print them.
// `rounds` timed rounds per ratio (the mode takes 30).
[[nodiscard]] Value measureFramePathReport(const SideModeServices& services, int rounds = 30);
[[nodiscard]] Value probeCoreReport(const QStringList& arguments, const SideModeServices& services);

// Whether the arguments ask for a side mode.
[[nodiscard]] bool isSideMode(const QStringList& arguments);
// Runs the mode the arguments ask for; the process's exit code.
[[nodiscard]] int runSideMode(const QStringList& arguments, const SideModeServices& services = {});

inline constexpr QStringView kMediaPlayerChannel = u"media_host_macos/player";

} // namespace quorl
