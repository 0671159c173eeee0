// Goldens of the Cupertino components, where a dump cannot show the look. Regenerate them by
// running with QUORL_UPDATE_GOLDEN=1 and review the new images by eye.

#include "golden_support.h"

#include "toolkit/cupertino/cupertino_button.h"
#include "toolkit/cupertino/cupertino_icons.h"
#include "toolkit/cupertino/cupertino_slider.h"
#include "toolkit/cupertino/cupertino_switch.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/text_views.h"

namespace tk {
namespace cupertino_golden {

TEST(CupertinoGolden, ButtonsInThreeStylesEnabledAndDisabledInBothBrightnesses)
{
    std::vector<std::vector<QImage>> rows;
    const Size size{150, 64};
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        for (bool enabled : {true, false}) {
            std::vector<QImage> row;
            for (CupertinoButtonStyle style :
                 {CupertinoButtonStyle::plain, CupertinoButtonStyle::filled,
                  CupertinoButtonStyle::tinted}) {
                std::function<void()> press;
                if (enabled)
                    press = [] {};
                ViewPtr label = make<Row>(
                    {.mainAxisSize = MainAxisSize::min,
                     .children = {
                         make<Icon>({.icon = CupertinoIcons::named(u"heart_fill"_qs), .size = 20}),
                         make<SizedBox>({.width = 6}), make<Text>({.data = u"Like"_qs})}});
                row.push_back(
                    renderCell(themedCell(make<CupertinoButton>(
                                              {.onPressed = press, .style = style, .child = label}),
                                          brightness),
                               size));
            }
            rows.push_back(std::move(row));
        }
    }
    expectGolden(joinCells(rows), u"buttons@1x"_qs);
}

TEST(CupertinoGolden, SwitchesAndSliders)
{
    std::vector<std::vector<QImage>> rows;
    const Size size{160, 56};
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        std::vector<QImage> row;
        const auto changed = [](bool) {};
        row.push_back(renderCell(
            themedCell(make<CupertinoSwitch>({.value = true, .onChanged = changed}), brightness),
            size));
        row.push_back(renderCell(
            themedCell(make<CupertinoSwitch>({.value = false, .onChanged = changed}), brightness),
            size));
        row.push_back(
            renderCell(themedCell(make<CupertinoSwitch>({.value = true}), brightness), size));
        row.push_back(
            renderCell(themedCell(make<SizedBox>({.width = 140,
                                                  .child = make<CupertinoSlider>(
                                                      {.value = 0.3, .onChanged = [](double) {}})}),
                                  brightness),
                       size));
        rows.push_back(std::move(row));
    }
    expectGolden(joinCells(rows), u"switches_and_sliders@1x"_qs);
}

} // namespace cupertino_golden
} // namespace tk
