#pragma once

// The iOS wheel pickers: "CupertinoPicker" (a wheel of the children without an id),
// "CupertinoDatePicker" (date, time or both) and "CupertinoTimerPicker" (a duration). Each
// starts where its parameters say, at most once, and reports the picked value to the document's
// callback: the item index, the date and time in milliseconds since the epoch, the duration in
// whole seconds. The picked value is not bound back: the wheels keep their own positions.

#include "render/builder_kinds.h"

#include "toolkit/cupertino/cupertino_date_picker.h"
#include "toolkit/cupertino/cupertino_timer_picker.h"

#include <QStringView>

namespace quorl {

class QuorlCupertinoPickerBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

class QuorlCupertinoDatePickerBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
    // "time", "dateAndTime"; any other word is the date only.
    [[nodiscard]] static tk::CupertinoDatePickerMode parseDatePickerMode(QStringView word);
};

class QuorlCupertinoTimerPickerBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
    // "hm", "ms"; any other word is hours, minutes and seconds.
    [[nodiscard]] static tk::CupertinoTimerPickerMode parseTimerPickerMode(QStringView word);
};

// The picker builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makePickerBuilder(const QString& name);

} // namespace quorl
