/*
 * Builds the editor for a duration literal, along with the frame and the button row it is set in.
 * The incoming text is parsed once into an amount and a unit; the number field and the two unit
 * chips then change only that pair. Preview and commit both format the pair back to text, so
 * neither hands on the field's raw characters. Nothing here closes the popup or restores an
 * earlier value: that is left to the callbacks of the Editor.
 */
#include "render/components/duration_popup.h"

#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/text_field.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

const tk::Color kSelectedChip(0xFF0E639C);
const tk::Color kChip(0xFF3A3A3C);
const tk::Color kChipLabel(0xFFB0B0B0);
const tk::Color kWhite(0xFFFFFFFF);
const tk::Color kFieldText(0xFFE0E0E0);

// A whole number, or nothing.
std::optional<std::int64_t> wholeNumber(const QString& text)
{
    // toLongLong returns 0 on failure as well, so ok is what tells a typed "0" from no number.
    // Empty text, "1.5", "12a" and values beyond 64 bits fail; " 250 " and "-5" pass.
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

tk::ButtonStyle compactStyle()
{
    tk::ButtonStyle style;
    style.minimumSize = tk::WidgetStateProperty<tk::Size>::all(tk::Size{0, 0});
    style.tapTargetSize = tk::MaterialTapTargetSize::shrinkWrap;
    style.padding = tk::WidgetStateProperty<tk::EdgeInsets>::all(tk::EdgeInsets::symmetric(10, 4));
    style.textStyle = tk::WidgetStateProperty<tk::TextStyle>::all(tk::TextStyle{.fontSize = 12});
    return style;
}

// Holds no selection of its own: the owner passes the selected flag on each build, and a tap only
// calls onTap. Selection changes colours alone, so the padding and the text size stay the same
// when the choice moves.
class UnitChip final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString label{};
        bool selected = false;
        std::function<void()> onTap{};
    };
    TK_VIEW_CLASS(UnitChip)
    explicit UnitChip(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext&) const override
    {
        return tk::make<tk::GestureDetector>(
            {.child = tk::make<tk::Container>(
                 {.padding = tk::EdgeInsets::symmetric(8, 4),
                  .decoration =
                      tk::BoxDecoration::make({.color = m_props.selected ? kSelectedChip : kChip,
                                               .borderRadius = tk::BorderRadius::circular(4)}),
                  .margin = tk::EdgeInsets{.left = 4},
                  .child = tk::make<tk::Text>(
                      {.data = m_props.label,
                       .style = tk::TextStyle{.color = m_props.selected ? kWhite : kChipLabel,
                                              .fontSize = 12}})}),
             .onTap = m_props.onTap});
    }

private:
    Props m_props;
};

class DurationPopup final : public tk::StatefulView {
public:
    using Props = DurationAffordance::Editor;
    TK_VIEW_CLASS(DurationPopup)
    explicit DurationPopup(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class DurationPopupState final : public tk::State<DurationPopup> {
public:
    void initState() override
    {
        // The value is read only here; later edits live in the two members. "2s" gives 2 and "s"
        // and the field shows "2", while "1.5s" has no whole number and shows "0".
        const DurationAffordance::Literal literal = DurationAffordance::parse(view().props().value);
        m_amount = literal.amount;
        m_unit = literal.unit;
        m_field = std::make_unique<tk::TextEditingController>(QString::number(m_amount));
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        tk::EditableText::Props editable;
        // A borrowed pointer: m_field owns the controller and, as a member, keeps it over
        // rebuilds.
        editable.controller = m_field.get();
        editable.style =
            tk::TextStyle{.color = kFieldText, .fontFamily = tk::kMonospaceFamily, .fontSize = 12};
        editable.cursorColor = kFieldText;
        editable.textAlign = tk::TextAlign::center;
        editable.autofocus = true;
        editable.keyboardType = tk::TextInputType::numberWithOptions(false, false);
        editable.onChanged = [this](const QString& text) { onFieldChanged(text); };
        // Enter ignores the submitted text and commits the last accepted amount: "12" followed by
        // "12x" still commits 12.
        editable.onSubmitted = [this](const QString&) { apply(); };
        tk::ViewPtr field =
            tk::make<tk::TextField>({.editable = std::move(editable),
                                     .decoration = tk::InputDecoration{.collapsed = true}});

        std::vector<tk::ViewPtr> row{tk::make<tk::Expanded>({.child = std::move(field)})};
        for (const QString& unit : {u"ms"_qs, u"s"_qs}) {
            // The closure copies the unit, since the list the loop runs over is gone by the time
            // of a tap.
            row.push_back(tk::make<UnitChip>({.key = tk::valueKey(Value(unit)),
                                              .label = unit,
                                              .selected = unit == m_unit,
                                              .onTap = [this, unit] { setUnit(unit); }}));
        }
        return tk::make<tk::Column>({
            .mainAxisSize = tk::MainAxisSize::min,
            .children = {tk::make<tk::Row>({.children = std::move(row)}),
                         tk::make<AffordanceActions>({
                             .onOk = [this] { apply(); },
                             .onCancel =
                                 [this] {
                                     // Tested first because calling an empty std::function throws
                                     // std::bad_function_call; preview and commit are guarded in
                                     // the same way.
                                     if (view().props().cancel)
                                         view().props().cancel();
                                 },
                         })},
        });
    }

private:
    void onFieldChanged(const QString& text)
    {
        // Text that is no whole number, such as a field emptied before retyping, keeps the old
        // amount and sends no preview. No setState is needed, because build does not read
        // m_amount.
        const std::optional<std::int64_t> amount = wholeNumber(text);
        if (!amount)
            return;
        m_amount = *amount;
        preview();
    }
    // The amount is not converted: 300 ms becomes 300 s.
    void setUnit(const QString& unit)
    {
        // build marks the chip whose unit equals m_unit, so this change needs a rebuild; the
        // preview comes after it to carry the new unit.
        setState([&] { m_unit = unit; });
        preview();
    }
    void preview()
    {
        if (view().props().preview)
            view().props().preview(DurationAffordance::format(m_amount, m_unit));
    }
    void apply()
    {
        // Commits even without an edit, in normal form: an incoming "250" goes out as "250ms".
        if (view().props().commit)
            view().props().commit(DurationAffordance::format(m_amount, m_unit));
    }

    std::int64_t m_amount = 0;
    QString m_unit;
    std::unique_ptr<tk::TextEditingController> m_field;
};

// Defined down here because DurationPopupState must be complete to be made, and it in turn needs
// DurationPopup.
std::unique_ptr<tk::StateBase> DurationPopup::createState() const
{
    return std::make_unique<DurationPopupState>();
}

} // namespace

QString DurationAffordance::format(std::int64_t amount, const QString& unit)
{
    return QString::number(amount) + unit;
}

DurationAffordance::Literal DurationAffordance::parse(const QString& text)
{
    QString number = text.trimmed();
    QString unit = u"ms"_qs;
    // Tested before "s", because "250ms" ends with that too: chopping one character would leave
    // "250m", which is no number and would give 0 seconds. The match is case-sensitive, and
    // wholeNumber trims again, so "250 ms" reads as 250.
    if (number.endsWith(u"ms"_qs)) {
        number.chop(2);
    } else if (number.endsWith(u's')) {
        number.chop(1);
        unit = u"s"_qs;
    }
    return {wholeNumber(number).value_or(0), unit};
}

tk::ViewPtr DurationAffordance::buildEditor(Editor editor)
{
    return tk::make<AffordancePopup>(
        {.width = 200, .child = tk::make<DurationPopup>(std::move(editor))});
}

tk::ViewPtr AffordancePopup::build(tk::BuildContext&) const
{
    return tk::make<tk::Container>({
        .padding = tk::EdgeInsets::all(10),
        .decoration = tk::BoxDecoration::make({
            .color = tk::Color(0xFF252526),
            .border = tk::Border::all(tk::BorderSide{.color = tk::Color(0xFF454545)}),
            .borderRadius = tk::BorderRadius::circular(6),
            .boxShadow = {tk::BoxShadow{
                .color = tk::Color(0x66000000), .offset = {0, 4}, .blurRadius = 12}},
        }),
        .width = m_props.width,
        .child = m_props.child,
    });
}

tk::ViewPtr AffordanceActions::build(tk::BuildContext& context) const
{
    // Looked up on each build; only the Cancel label depends on it.
    const bool russian = EditorLocalizations::of(context).isRussian();
    tk::ButtonProps cancel{.onPressed = m_props.onCancel, .style = compactStyle()};
    cancel.child = tk::make<tk::Text>({.data = russian ? u"Отмена"_qs : u"Cancel"_qs});
    tk::ButtonProps ok{.onPressed = m_props.onOk, .style = compactStyle()};
    ok.child = tk::make<tk::Text>({.data = u"OK"_qs});
    return tk::make<tk::Row>({.mainAxisAlignment = tk::MainAxisAlignment::end,
                              .spacing = 6,
                              .children = {tk::make<tk::TextButton>(std::move(cancel)),
                                           tk::make<tk::FilledButton>(std::move(ok))}});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AffordancePopup)
TK_DEFINE_VIEW_FACTORY(quorl::AffordanceActions)
