// Goldens of the Cupertino components, where a dump cannot show the look. Regenerate them by
// running with QUORL_UPDATE_GOLDEN=1 and review the new images by eye.

#include "golden_support.h"

#include "toolkit/cupertino/cupertino_button.h"
#include "toolkit/cupertino/cupertino_date_picker.h"
#include "toolkit/cupertino/cupertino_icons.h"
#include "toolkit/cupertino/cupertino_picker.h"
#include "toolkit/cupertino/cupertino_slider.h"
#include "toolkit/cupertino/cupertino_switch.h"
#include "toolkit/cupertino/cupertino_timer_picker.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/localizations.h"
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

TEST(CupertinoGolden, ThreePickers)
{
    const Size size{320, 216};
    const auto framed = [](ViewPtr picker, Brightness brightness) {
        return themedCell(make<SizedBox>({.width = 320, .height = 216, .child = picker}),
                          brightness);
    };
    std::vector<ViewPtr> fruit;
    for (const char* name : {"Apple", "Mango", "Banana", "Orange", "Pineapple", "Strawberry",
                             "Cherry", "Kiwi", "Peach"})
        fruit.push_back(make<Text>({.data = QString::fromLatin1(name)}));
    const QDateTime when(QDate(2024, 2, 29), QTime(16, 45));
    std::vector<std::vector<QImage>> rows;
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        rows.push_back(
            {renderCell(framed(make<CupertinoPicker>(
                                   {.itemExtent = 32,
                                    .controller = std::make_shared<FixedExtentScrollController>(3),
                                    .children = fruit}),
                               brightness),
                        size),
             renderCell(framed(make<CupertinoDatePicker>({.initialDateTime = when}), brightness),
                        size),
             renderCell(framed(make<CupertinoTimerPicker>(
                                   {.initialTimerDuration = quorl::Duration::fromSeconds(5025)}),
                               brightness),
                        size)});
    }
    // The Russian date wheels, and the date-and-time mode with AM/PM.
    rows.push_back(
        {renderCell(make<Localizations>(
                        {.locale = Locale{u"ru"_qs, {}},
                         .child = framed(make<CupertinoDatePicker>({.initialDateTime = when}),
                                         Brightness::light)}),
                    size),
         renderCell(framed(make<CupertinoDatePicker>({.mode = CupertinoDatePickerMode::dateAndTime,
                                                      .initialDateTime = when}),
                           Brightness::light),
                    size),
         renderCell(framed(make<CupertinoDatePicker>({.mode = CupertinoDatePickerMode::time,
                                                      .initialDateTime = when,
                                                      .use24hFormat = true}),
                           Brightness::light),
                    size)});
    expectGolden(joinCells(rows), u"pickers@1x"_qs);
}

} // namespace cupertino_golden
} // namespace tk
