#pragma once

// The state of the film export window: the film (frame, frame rate, duration, codec, quality),
// what the person has typed or picked for the output, the saved variants, and the progress and
// result of a running export, with the values derived from them (the output frame, the bit rate,
// the size shortcuts, the letterbox flag, the delivery notes). The export window owns one while it
// is open and notifies whenever the state changes; the screen's data element reads it.
//
// Engine thread only.

#include "async/notifier.h"
#include "project/motion_export.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

enum class ExportPhase { idle, running, done, failed, cancelled };

// "idle", "running", "done", "failed", "cancelled".
[[nodiscard]] QString exportPhaseName(ExportPhase phase);

struct ExportVariant {
    QString name;
    std::optional<MotionFrame> frame;
    std::optional<double> fps;
    double duration = 0;
    QString codec = QStringLiteral("h264");
    ExportQuality quality = ExportQuality::normal;
};

class ExportController : public ChangeNotifier {
public:
    // ---- The film and its saved settings
    std::optional<MotionFrame> filmFrame;
    std::optional<double> filmFps;
    // Seconds.
    double duration = 0;
    QString codec = QStringLiteral("h264");
    ExportQuality quality = ExportQuality::normal;
    QString savedCodec = QStringLiteral("h264");
    ExportQuality savedQuality = ExportQuality::normal;
    QString filmName;

    // ---- The running export
    ExportPhase phase = ExportPhase::idle;
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::optional<QString> file;
    std::optional<QString> error;

    // ---- The window's choices
    // "presets" or "custom".
    QString mode = QStringLiteral("presets");
    bool maximized = false;
    // "project", "custom" or a preset id.
    QString selectedFormat = QStringLiteral("project");
    std::optional<double> draftWidth;
    std::optional<double> draftHeight;
    std::optional<double> draftFps;
    std::vector<ExportVariant> variants;
    std::optional<QString> selectedVariant;

    // ---- Derived
    // The draft sides, each falling back to the film's (rounded); none when a side is missing or
    // below 1.
    [[nodiscard]] std::optional<MotionFrame> draftFrame() const;
    // The selected preset's size, else the draft frame.
    [[nodiscard]] std::optional<MotionFrame> outputFrame() const;
    // "h264" for a preset, else the chosen codec.
    [[nodiscard]] QString outputCodec() const;
    // For the output frame at the draft (else film, else 30) frame rate; 0 without an output frame.
    [[nodiscard]] std::int64_t bitRate() const;
    // done / total in 0..1; 0 when total is below 1.
    [[nodiscard]] double progress() const;
    // The film's and the output's width-to-height ratios differ by more than 0.01.
    [[nodiscard]] bool letterboxed() const;
    // The draft frame, frame rate, codec or quality differ from the film's and the saved ones.
    [[nodiscard]] bool settingsDiffer() const;
    // The output sizes of the film frame, else of the draft frame.
    [[nodiscard]] std::optional<std::vector<MotionOutputSize>> sizeShortcuts() const;
    // The delivery warnings of the selected preset for the film's duration; none without a preset.
    [[nodiscard]] std::optional<QList<DeliveryWarning>> deliveryNotes() const;
    // The selected format as a preset, or null ("project", "custom").
    [[nodiscard]] const MotionFormat* selectedPreset() const;
};

} // namespace quorl
