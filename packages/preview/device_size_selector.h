#pragma once

// The preview's device sizes: the fitting of a device frame into the area that shows it, the
// presets' labels and order, and DeviceSizeSelector, the toolbar's compact chooser: a cycle
// button, the current preset's label opening the preset menu (grouped by category), and, for a
// preset with a size, the orientation toggle. The selector only reports choices; the panel owns
// the preset and the orientation.
//
// Engine thread only (the functions are pure).

#include "preview/preview_settings.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <vector>

namespace quorl {

// The factor that fits the device into the available size: the smaller ratio of the two sides,
// never above 1 (a frame is shrunk, never enlarged); 1 when the device has no positive size.
[[nodiscard]] double fitDeviceScale(PreviewSize device, PreviewSize available);

struct WebPreviewFit {
    PreviewSize size;
    double scale = 1;
    friend bool operator==(const WebPreviewFit&, const WebPreviewFit&) = default;
};

// The web frame's size and zoom: the device unscaled when it fits at 0.999 or more, else scaled.
[[nodiscard]] WebPreviewFit webPreviewFit(PreviewSize device, PreviewSize available);

// "Responsive", "Custom" (in Russian when asked), or the name with the size ("iPhone SE (375×667)").
[[nodiscard]] QString displayLabel(const DeviceSizePreset& preset, bool russian = false);

// The preset after the one of that name in the list, wrapping round; an unknown name is followed
// by the first one.
[[nodiscard]] const DeviceSizePreset& nextPreset(const QString& currentName);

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

class DeviceSizeSelector final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        DeviceSizePreset preset{};
        bool landscape = false;
        std::function<void(const DeviceSizePreset&)> onPresetChanged{};
        std::function<void(bool landscape)> onLandscapeChanged{};
    };
    TK_VIEW_CLASS(DeviceSizeSelector)
    TK_VIEW_FACTORY(DeviceSizeSelector)
    explicit DeviceSizeSelector(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
