/*
 * Derives the export window's output values from the film, the draft fields and the selected
 * format, working them out anew at each call. A preset outranks the drafts: it fixes the output
 * frame and codec, while frame rate and quality still come from the window's own fields. The bit
 * rate and the letterbox flag start from the output frame and so follow the preset, whereas the
 * comparison with the saved settings looks at the draft frame alone.
 */
#include "editor_core/export_controller.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

constexpr double kDefaultExportFps = 30;
constexpr double kRatioTolerance = 0.01;

// Only the film's side is rounded. A typed side wins even when it is 0, which makes draftFrame()
// answer none instead of falling back to the film.
std::optional<double> usableSide(std::optional<double> draft, std::optional<double> film)
{
    if (draft)
        return *draft;
    if (film)
        return double(std::llround(*film));
    return std::nullopt;
}

} // namespace

QString exportPhaseName(ExportPhase phase)
{
    switch (phase) {
    case ExportPhase::idle:
        return QStringLiteral("idle");
    case ExportPhase::running:
        return QStringLiteral("running");
    case ExportPhase::done:
        return QStringLiteral("done");
    case ExportPhase::failed:
        return QStringLiteral("failed");
    case ExportPhase::cancelled:
        return QStringLiteral("cancelled");
    }
    return QStringLiteral("idle");
}

std::optional<MotionFrame> ExportController::draftFrame() const
{
    const std::optional<double> width =
        usableSide(draftWidth, filmFrame ? std::optional(filmFrame->width) : std::nullopt);
    const std::optional<double> height =
        usableSide(draftHeight, filmFrame ? std::optional(filmFrame->height) : std::nullopt);
    if (!width || !height || *width < 1 || *height < 1)
        return std::nullopt;
    return MotionFrame{*width, *height};
}

const MotionFormat* ExportController::selectedPreset() const
{
    return motionFormatById(selectedFormat);
}

std::optional<MotionFrame> ExportController::outputFrame() const
{
    if (const MotionFormat* preset = selectedPreset())
        return MotionFrame{double(preset->width), double(preset->height)};
    return draftFrame();
}

QString ExportController::outputCodec() const
{
    return selectedPreset() ? QStringLiteral("h264") : codec;
}

std::int64_t ExportController::bitRate() const
{
    const std::optional<MotionFrame> frame = outputFrame();
    if (!frame)
        return 0;
    const double fps = draftFps.value_or(filmFps.value_or(kDefaultExportFps));
    return videoBitrateFor(outputCodec(), frame->width, quality, frame->height, fps);
}

double ExportController::progress() const
{
    // This also keeps the division away from a zero total. The clamp holds 120 done of 100 at 1.
    if (total < 1)
        return 0;
    return std::clamp(double(done) / double(total), 0.0, 1.0);
}

bool ExportController::letterboxed() const
{
    const std::optional<MotionFrame> output = outputFrame();
    // Written as !(height > 0) so that NaN is refused along with zero and negative heights.
    if (!filmFrame || !output || !(filmFrame->height > 0) || !(output->height > 0))
        return false;
    // A 1366 by 768 film (1.7786) in a 1920 by 1080 output (1.7778) stays within the tolerance; in
    // a 1080 by 1920 output (0.5625) it does not.
    return std::abs(filmFrame->width / filmFrame->height - output->width / output->height) >
           kRatioTolerance;
}

bool ExportController::settingsDiffer() const
{
    std::optional<MotionFrame> film;
    // Rounded as usableSide() rounds, so that an untouched film 1919.6 wide compares equal to its
    // own draft frame of 1920.
    if (filmFrame)
        film = MotionFrame{double(std::llround(filmFrame->width)),
                           double(std::llround(filmFrame->height))};
    return draftFrame() != film || draftFps.value_or(filmFps.value_or(0)) != filmFps.value_or(0) ||
           codec != savedCodec || quality != savedQuality;
}

std::optional<std::vector<MotionOutputSize>> ExportController::sizeShortcuts() const
{
    // A film frame for which no sizes come back falls through to the draft.
    if (filmFrame)
        if (auto sizes = motionOutputSizes(*filmFrame))
            return sizes;
    if (const std::optional<MotionFrame> draft = draftFrame())
        return motionOutputSizes(*draft);
    return std::nullopt;
}

std::optional<QList<DeliveryWarning>> ExportController::deliveryNotes() const
{
    const MotionFormat* preset = selectedPreset();
    if (!preset)
        return std::nullopt;
    return deliveryWarnings(Duration::fromMilliseconds(std::llround(duration * 1000)), *preset);
}

} // namespace quorl
