#pragma once

// What the film export window does with its `ExportController`: start an export through the
// preview and follow it frame by frame, stop it, change the settings (refused while an export
// runs), switch variants and save the settings through the studio; and the "export:" actions its
// markup screen sends.
//
// Engine thread only. The coroutines keep the controller alive while they run.

#include "editor_core/export_controller.h"

#include "async/task.h"
#include "base/value.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorl {

struct FilmExportRequest {
    QString codec;
    std::int64_t bitrate = 0;
    double fps = 30;
    MotionFrame frame;
    double duration = 0;
    QString path;
};

// What an export writes into the selected build configuration.
struct ExportSettings {
    std::int64_t width = 0;
    std::int64_t height = 0;
    double fps = 30;
    QString codec;
    ExportQuality quality = ExportQuality::normal;
};

struct ExportServices {
    // The preview's film export: its answer ({"file"} or {"error"}), none when it gave none.
    std::function<Task<std::optional<Value>>(
        FilmExportRequest request, std::function<void(std::int64_t done, std::int64_t total)>)>
        exportFilm{};
    std::function<void()> cancelExport{};
    // Selects that build configuration in the studio; the variant as it now reads, or none.
    std::function<Task<std::optional<ExportVariant>>(QString name)> switchVariant{};
    // Writes the settings into the selected build configuration; true when saved.
    std::function<Task<bool>(ExportSettings settings)> saveSettings{};
    // The save dialog for a suggested file name; the chosen path ending in ".mp4", or none.
    std::function<Task<std::optional<QString>>(QString suggestedName)> chooseSaveLocation{};
    // Shows the file selected in the file manager.
    std::function<void(const QString& file)> revealInFileManager{};
};

inline const QString kNoPreviewAnswer = QStringLiteral("no answer from the preview");
inline const QString kPreviewWroteNoFile = QStringLiteral("the preview wrote no file");

class ExportOperations {
public:
    ExportOperations(std::shared_ptr<ExportController> controller, ExportServices services);

    // Unless running: runs the export into `path` and records done, failed or cancelled.
    Task<> start(QString path);
    void cancel();
    void toggleWindow();
    void resetWindowSize();
    void selectMode(const QString& mode);
    void setCodec(const QString& codec);
    void setQuality(ExportQuality quality);
    void applySizeShortcut(qsizetype index);
    void setDraftFps(double rate);
    // Each given side becomes the draft; a side below 1 clears it.
    void setDraftSize(std::optional<double> width, std::optional<double> height);
    Task<> saveSettings();
    Task<> selectVariant(QString name);
    void selectFormat(const QString& id);

    [[nodiscard]] ExportController& controller() const { return *m_controller; }
    [[nodiscard]] const std::shared_ptr<ExportController>& sharedController() const
    {
        return m_controller;
    }
    [[nodiscard]] const ExportServices& services() const { return m_services; }

private:
    [[nodiscard]] bool editable() const { return m_controller->phase != ExportPhase::running; }

    std::shared_ptr<ExportController> m_controller;
    ExportServices m_services;
};

// The controller's base name with ".mp4".
[[nodiscard]] QString suggestedExportFileName(const ExportController& controller);

// Carries out an "export:" action; anything else does nothing. `close` closes the window.
Task<> handleExportAction(ExportOperations operations, QString action,
                          std::function<void()> close);

} // namespace quorl
