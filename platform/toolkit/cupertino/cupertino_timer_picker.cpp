#include "toolkit/cupertino/cupertino_timer_picker.h"

#include "toolkit/cupertino/cupertino_localizations.h"
#include "toolkit/cupertino/cupertino_picker.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/list_wheel_scroll_view.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>
#include <map>

namespace tk {

namespace {

constexpr std::int64_t kLongestTimerSeconds = 24 * 3600 - 1;

enum class TimerUnit { hours, minutes, seconds };

class CupertinoTimerPickerState final : public State<CupertinoTimerPicker> {
public:
    void initState() override
    {
        const std::int64_t total = std::clamp<std::int64_t>(
            view().props().initialTimerDuration.microseconds / 1000000, 0, kLongestTimerSeconds);
        m_hours = int(total / 3600);
        m_minutes = int(total / 60 % 60);
        m_seconds = int(total % 60);
        // A mode without hours or seconds drops them.
        const CupertinoTimerPickerMode mode = view().props().mode;
        if (mode == CupertinoTimerPickerMode::ms)
            m_hours = 0;
        if (mode == CupertinoTimerPickerMode::hm)
            m_seconds = 0;
    }

    ViewPtr build(BuildContext& context) override
    {
        const CupertinoTimerPicker::Props& p = view().props();
        const CupertinoStrings& strings = CupertinoStrings::of(context);
        std::vector<TimerUnit> units;
        if (p.mode != CupertinoTimerPickerMode::ms)
            units.push_back(TimerUnit::hours);
        units.push_back(TimerUnit::minutes);
        if (p.mode != CupertinoTimerPickerMode::hm)
            units.push_back(TimerUnit::seconds);
        std::vector<ViewPtr> columns;
        for (std::size_t i = 0; i < units.size(); ++i) {
            columns.push_back(make<SizedBox>(
                {.width = ios::kTimerColumnWidth,
                 .child = unitWheel(units[i], strings, i == 0, i + 1 == units.size())}));
        }
        ViewPtr result = make<SizedBox>(
            {.height = ios::kPickerHeight,
             .child = make<Center>({.child = make<Row>({.mainAxisSize = MainAxisSize::min,
                                                        .children = std::move(columns)})})});
        if (p.backgroundColor)
            result = make<ColoredBox>({.color = *p.backgroundColor, .child = std::move(result)});
        return result;
    }

private:
    ViewPtr unitWheel(TimerUnit unit, const CupertinoStrings& strings, bool first, bool last)
    {
        const int count = unit == TimerUnit::hours ? 24 : 60;
        const int initial = unit == TimerUnit::hours     ? m_hours
                            : unit == TimerUnit::minutes ? m_minutes
                                                         : m_seconds;
        const QString suffix = unit == TimerUnit::hours     ? strings.hourLabel
                               : unit == TimerUnit::minutes ? strings.minuteLabel
                                                            : strings.secondLabel;
        const QString oneSuffix = unit == TimerUnit::hours ? strings.oneHourLabel : suffix;
        if (!m_controllers.contains(unit))
            m_controllers[unit] = std::make_shared<FixedExtentScrollController>(initial);
        return make<CupertinoPicker>(
            {.itemExtent = ios::kPickerItemExtent,
             .controller = m_controllers[unit],
             .onSelectedItemChanged = [this, unit](int i) { pick(unit, i); },
             .itemBuilder =
                 [suffix, oneSuffix](BuildContext&, int i) {
                     // The number right-aligned before the middle, its unit after it.
                     return make<Row>(
                         {.children = {make<Expanded>(
                                           {.child = make<Text>({.data = QString::number(i),
                                                                 .textAlign = TextAlign::right})}),
                                       make<SizedBox>({.width = 6}),
                                       make<Expanded>({.child = make<Text>(
                                                           {.data = i == 1 ? oneSuffix : suffix,
                                                            .style = TextStyle{.fontSize = 17},
                                                            .textAlign = TextAlign::left})})}});
                 },
             .childCount = count,
             .selectionOverlay = CupertinoPicker::defaultSelectionOverlay(first, last)});
    }

    void pick(TimerUnit unit, int value)
    {
        int& field = unit == TimerUnit::hours     ? m_hours
                     : unit == TimerUnit::minutes ? m_minutes
                                                  : m_seconds;
        if (field == value)
            return;
        field = value;
        const std::int64_t seconds = m_hours * 3600LL + m_minutes * 60LL + m_seconds;
        if (const auto& changed = view().props().onTimerDurationChanged)
            guarded(u"a CupertinoTimerPicker's onTimerDurationChanged"_qs,
                    [&] { changed(quorl::Duration::fromSeconds(seconds)); });
    }

    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
    std::map<TimerUnit, FixedExtentScrollControllerPtr> m_controllers;
};

} // namespace

std::unique_ptr<StateBase> CupertinoTimerPicker::createState() const
{
    return std::make_unique<CupertinoTimerPickerState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoTimerPicker)
