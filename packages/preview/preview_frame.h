#pragma once

// The live preview's device framing: DeviceFrame fits a device of a logical size into the area it
// is given (never enlarged) and draws the device box round the content, centred, with the logical
// size as a caption under it; the editable look lies on the dotted canvas.
//
// Engine thread only.

#include "preview/preview_settings.h"

#include "toolkit/widgets/component.h"

namespace quorl {

class DeviceFrame final : public tk::StatelessView {
public:
    // The room kept between the area's edges and the device.
    static constexpr double kMargin = 16;

    struct Props {
        tk::KeyPtr key{};
        // The device's logical size (the caption's numbers).
        PreviewSize device{};
        // The editable look: rounded corners with a shadow, on the dotted canvas.
        bool editable = false;
        // The content, laid out at the shown (scaled) size; given that size.
        std::function<tk::ViewPtr(PreviewSize shown)> content{};
    };
    TK_VIEW_CLASS(DeviceFrame)
    TK_VIEW_FACTORY(DeviceFrame)
    explicit DeviceFrame(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

// "852 × 393": the logical size, each side cut to a whole number.
[[nodiscard]] QString deviceCaption(PreviewSize device);

} // namespace quorl
