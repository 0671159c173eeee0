#include "preview/custom_size_row.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/material/text_field.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <cmath>
#include <memory>
#include <optional>

namespace quorl {

using tk::make;

namespace {

constexpr int kMaxSide = 10000;

QString integerPartOf(double value)
{
    return QString::number(std::isfinite(value) ? std::int64_t(std::trunc(value)) : 0);
}

std::optional<double> sideOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1 || value > kMaxSide)
        return std::nullopt;
    return double(value);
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
        const auto& old = static_cast<const CustomSizeRow&>(oldView).props();
        if (old.width != view().props().width)
            m_widthCtrl->setText(integerPartOf(view().props().width));
        if (old.height != view().props().height)
            m_heightCtrl->setText(integerPartOf(view().props().height));
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return make<tk::Row>(
            {.mainAxisSize = tk::MainAxisSize::min,
             .spacing = 6,
             .children = {field(m_widthCtrl.get(), u"custom-width"_qs, u"W"_qs),
                          make<tk::Text>(
                              {.data = u"×"_qs, .style = tk::TextStyle{.color = colors.textMuted}}),
                          field(m_heightCtrl.get(), u"custom-height"_qs, u"H"_qs)}});
    }

private:
    tk::ViewPtr field(tk::TextEditingController* controller, const QString& key,
                      const QString& label)
    {
        return make<tk::SizedBox>(
            {.width = 72,
             .child = make<tk::TextField>(
                 {.key = tk::valueKey(Value(key)),
                  .editable = {.controller = controller,
                               .onSubmitted = [this](const QString&) { submit(); }},
                  .decoration = tk::InputDecoration{.labelText = label}})});
    }

    void submit()
    {
        const std::optional<double> width = sideOf(m_widthCtrl->text());
        const std::optional<double> height = sideOf(m_heightCtrl->text());
        if (!width)
            m_widthCtrl->setText(integerPartOf(view().props().width));
        if (!height)
            m_heightCtrl->setText(integerPartOf(view().props().height));
        if (width && height && view().props().onChanged)
            view().props().onChanged(*width, *height);
    }

    std::unique_ptr<tk::TextEditingController> m_widthCtrl;
    std::unique_ptr<tk::TextEditingController> m_heightCtrl;
};

} // namespace

TK_DEFINE_VIEW_FACTORY(quorl::CustomSizeRow)

std::unique_ptr<tk::StateBase> CustomSizeRow::createState() const
{
    return std::make_unique<CustomSizeRowState>();
}

} // namespace quorl
