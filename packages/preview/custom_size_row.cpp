/*
 * Shows two small number fields and reports a width and a height together when either is
 * submitted. The text being edited lives in the state's controllers: initState fills them from the
 * props, and didUpdateView overwrites one when its prop has changed. Typing only filters
 * characters; range limits and the callback wait for submit, so a half-typed number is neither
 * corrected nor reported.
 */
#include "preview/custom_size_row.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace quorl {

using tk::make;

namespace {

QString integerPartOf(double value)
{
    // Converting NaN or infinity to an integer is undefined, so those show as 0. The fraction is
    // dropped, not rounded: 375.9 shows as 375.
    return QString::number(std::isfinite(value) ? std::int64_t(std::trunc(value)) : 0);
}

QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
    return digits;
}

class CustomSizeRowState final : public tk::State<CustomSizeRow> {
public:
    void initState() override
    {
        m_widthCtrl =
            std::make_unique<tk::TextEditingController>(integerPartOf(view().props().width));
        m_heightCtrl =
            std::make_unique<tk::TextEditingController>(integerPartOf(view().props().height));
    }

    void didUpdateView(const tk::View& oldView) override
    {
        // Compares the new props with the old ones, not with the field's text, so a rebuild with
        // the same size does not wipe out what is being typed.
        const auto& old = static_cast<const CustomSizeRow&>(oldView).props();
        if (old.width != view().props().width)
            m_widthCtrl->setText(integerPartOf(view().props().width));
        if (old.height != view().props().height)
            m_heightCtrl->setText(integerPartOf(view().props().height));
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const tk::TextStyle muted{.color = colors.textMuted, .fontSize = 12};
        return make<tk::Row>(
            {.mainAxisSize = tk::MainAxisSize::min,
             .children = {field(m_widthCtrl.get(), u"custom-width"_qs, colors),
                          make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(4, 0),
                                             .child = make<tk::Text>({.data = u"×"_qs,
                                                                      .style = muted})}),
                          field(m_heightCtrl.get(), u"custom-height"_qs, colors),
                          make<tk::SizedBox>({.width = 4}),
                          make<tk::Text>({.data = u"px"_qs, .style = muted})}});
    }

private:
    tk::ViewPtr field(tk::TextEditingController* controller, const QString& key,
                      const QuorlColors& colors)
    {
        return make<tk::Container>(
            {.key = tk::valueKey(Value(key)),
             .alignment = tk::AlignmentGeometry(tk::Alignment::centerLeft()),
             .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::symmetric(4, 0)),
             .decoration = tk::BoxDecoration::make(
                 {.color = colors.backgroundElevated,
                  .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                  .borderRadius = tk::BorderRadius::circular(4)}),
             .width = 50,
             .height = 22,
             .child = make<tk::EditableText>(
                 {.controller = controller,
                  .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 12},
                  .cursorColor = colors.primary,
                  .onChanged =
                      [controller](const QString& text) {
                          // Digits only: anything else typed or pasted is dropped.
                          const QString digits = digitsOf(text);
                          // Written back only when something was dropped: "12a3" becomes "123",
                          // while plain digits leave the controller alone.
                          if (digits != text)
                              controller->setText(digits);
                      },
                  .onSubmitted = [this](const QString&) { submit(); }})});
    }

    void submit()
    {
        const auto& props = view().props();
        // Each side falls back on its own: with "50" and an empty height in a 375 by 667 row, the
        // callback gets 100 and 667.
        const double width = customSideOf(m_widthCtrl->text()).value_or(props.width);
        const double height = customSideOf(m_heightCtrl->text()).value_or(props.height);
        if (props.onChanged)
            props.onChanged(width, height);
    }

    // The fields and their callbacks hold raw pointers to these controllers, so they are made once
    // in initState and kept for the life of the state, not remade in build.
    std::unique_ptr<tk::TextEditingController> m_widthCtrl;
    std::unique_ptr<tk::TextEditingController> m_heightCtrl;
};

} // namespace

std::optional<double> customSideOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // "50" becomes 100 and "9000" becomes 7680.
    return std::clamp(value, CustomSizeRow::kMinSide, CustomSizeRow::kMaxSide);
}

TK_DEFINE_VIEW_FACTORY(quorl::CustomSizeRow)

std::unique_ptr<tk::StateBase> CustomSizeRow::createState() const
{
    return std::make_unique<CustomSizeRowState>();
}

} // namespace quorl
