#pragma once

// CupertinoPicker: the iOS wheel picker, a ListWheelScrollView with the Cupertino look: a
// cylinder of diameter ratio 1.07 and squeeze 1.45, items in the picker text style, and a
// rounded grey band over the selected row. It reports the index of the item under the band
// through onSelectedItemChanged whenever it changes.
//
// An item extent that is not above 0 (or NaN) builds nothing and is reported.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/list_wheel_scroll_view.h"

#include <functional>
#include <optional>

namespace tk {

class CupertinoPicker final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        double itemExtent = 32;
        double diameterRatio = 1.07;
        double squeeze = 1.45;
        std::optional<Color> backgroundColor{};
        bool looping = false;
        FixedExtentScrollControllerPtr controller{};
        std::function<void(int index)> onSelectedItemChanged{};
        // Called with the selected index each time the wheel comes to rest.
        std::function<void(int index)> onSettled{};
        // The items: the children, or itemBuilder for childCount items.
        std::vector<ViewPtr> children{};
        ListWheelScrollView::ItemBuilder itemBuilder{};
        int childCount = 0;
        // The band over the selected row; the default rounded band when absent.
        std::optional<ViewPtr> selectionOverlay{};
        FocusNodePtr focusNode{};
    };
    TK_VIEW_CLASS(CupertinoPicker)
    TK_VIEW_FACTORY(CupertinoPicker)
    explicit CupertinoPicker(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

    // The default band: rounded at the ends a column sits at (both for a lone picker).
    [[nodiscard]] static ViewPtr defaultSelectionOverlay(bool capStart = true, bool capEnd = true);

private:
    Props m_props;
};

} // namespace tk
