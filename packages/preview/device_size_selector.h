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
