#pragma once

// "PreviewToolbarData": what the live preview's toolbar screen shows: the preview sources (the
// default one and the project's build configurations), the 12 device size presets, orientation,
// mode, kind, brightness, locales, the action buttons and the problem counts. Its children are
// lifecycle slots, always "ready". Every publication notifies.
//
//   PreviewToolbarData sources:@sources actions:@actions errorCount:@errors
//     Row id:'ready'
//       ...  Button onPressed:{action(item.action)}
//
// handlePreviewToolbarAction is the router the preview panel puts in front of its own toolbar
// action handler.
//
// Engine thread only.

#include "editor_builders/data_element.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class DiagnosticsHub;
class EditorProjectSource;

struct DeviceSizePreset {
    QString name;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<QString> category;
    bool custom = false;
};

// The presets in the order the size selector lists them.
[[nodiscard]] const std::vector<DeviceSizePreset>& deviceSizePresets();
// A size's name as menus show it: "Responsive" and "Custom", which name no device, in Russian when
// asked; a device's name as it is.
[[nodiscard]] QString deviceSizeLabel(const QString& name, bool russian);

// "Responsive", "Custom" (in Russian when asked), or the name with the size ("iPhone SE (375×667)").
[[nodiscard]] QString displayLabel(const DeviceSizePreset& preset, bool russian = false);

// A stored category in the interface's language; an unknown one as stored.
[[nodiscard]] QString categoryLabel(const QString& category, bool russian);

// One line of the preset menu.
struct PresetMenuEntry {
    enum class Kind { divider, header, preset };
    Kind kind = Kind::preset;
    QString label{};
    // The preset a preset line chooses; null for the other kinds.
    const DeviceSizePreset* preset = nullptr;
};

// The preset menu's lines in list order: each category group under a header, the groups and the
// presets without a category apart by dividers.
[[nodiscard]] std::vector<PresetMenuEntry> presetMenuEntries(bool russian);

// Takes "preview:" texts the panel's toolbar handler understands and passes them whole to
// `onAction`; false for every other text.
bool handlePreviewToolbarAction(const QString& action,
                                const std::function<void(const QString&)>& onAction);

class PreviewToolbarDataBuilder final : public EditorDataBuilder {
public:
    PreviewToolbarDataBuilder(std::shared_ptr<EditorProjectSource> project,
                              std::shared_ptr<DiagnosticsHub> diagnostics);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;

    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<EditorProjectSource> m_project;
    std::shared_ptr<DiagnosticsHub> m_diagnostics;
};

} // namespace quorl
