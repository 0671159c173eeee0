/*
 * Builds the small editors that open for a literal in the code editor, and the registry that finds
 * them by kind. An affordance turns the literal's text into a start value and makes a popup view;
 * the popup keeps the value being edited in its State and reports it as text through
 * InlineValueActions: onPreview while the user changes it, onApply for the final choice. Numbers
 * and durations share a Cancel and OK row, choices apply on a tap, and colours are handed to
 * QuorlColorPicker. The popups here write nothing into the document themselves.
 */
#include "code_editor/value_editor_popups.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_color.h"
#include "editor_ui/kit/quorl_color_picker.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/component_themes.h"
#include "toolkit/material/slider.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <cmath>

namespace quorl {

// ---- Registry

tk::ViewPtr InlineAffordance::buildIndicator(const QString&, double) const
{
    return tk::make<tk::SizedBox>({});
}

// The affordance must not be null, since its kind is read at once. A second one of the same kind
// replaces the first, and a pointer that find gave out for the first may then dangle.
void InlineAffordanceRegistry::registerAffordance(std::shared_ptr<const InlineAffordance> affordance)
{
    const QString kind = affordance->kind();
    m_byKind[kind] = std::move(affordance);
}

// The registry keeps ownership; the caller gets a plain pointer, or null for a kind nobody
// registered.
const InlineAffordance* InlineAffordanceRegistry::find(const QString& kind) const
{
    const auto it = m_byKind.find(kind);
    return it == m_byKind.end() ? nullptr : it->second.get();
}

std::map<QString, bool> InlineAffordanceRegistry::kinds() const
{
    std::map<QString, bool> kinds;
    for (const auto& [kind, affordance] : m_byKind)
        kinds[kind] = affordance->hasIndicator();
    return kinds;
}

// Built on the first call and shared from then on. It is const and lives until the program ends,
// so pointers from its find stay valid for the popups. int and double are the same class set up
// twice, whole numbers in steps of 1 and fractions in steps of 0.05.
const InlineAffordanceRegistry& InlineAffordanceRegistry::standard()
{
    static const InlineAffordanceRegistry registry = [] {
        InlineAffordanceRegistry made;
        made.registerAffordance(std::make_shared<ColorAffordance>());
        made.registerAffordance(std::make_shared<NumberAffordance>(u"int"_qs, true, 1.0));
        made.registerAffordance(std::make_shared<NumberAffordance>(u"double"_qs, false, 0.05));
        made.registerAffordance(std::make_shared<InlineDurationAffordance>());
        made.registerAffordance(std::make_shared<EnumAffordance>());
        return made;
    }();
    return registry;
}

namespace {

using tk::make;
using tk::ViewPtr;

constexpr tk::Color kPopupGround{0xFF252526};
constexpr tk::Color kPopupBorder{0xFF454545};
constexpr tk::Color kPopupText{0xFFE0E0E0};
constexpr tk::Color kPopupAccent{0xFF0E639C};
constexpr tk::Color kPopupThumb{0xFF0E9CDC};
constexpr tk::Color kChipIdle{0xFF3A3A3C};
constexpr tk::Color kChipIdleText{0xFFB0B0B0};
constexpr tk::Color kChoiceCurrent{0xFF094771};
constexpr tk::Color kChoiceHover{0xFF2A2D2E};
constexpr tk::Color kChoiceCheck{0xFFD0D0D0};

tk::TextStyle popupStyle(tk::Color color, double size, bool monospace, int weight = 400)
{
    tk::TextStyle style;
    style.color = color;
    style.fontFamily =
        QString::fromUtf16(monospace ? kQuorlCodeFontFamily : kQuorlInterfaceFontFamily);
    style.fontSize = size;
    style.fontWeight = weight;
    return style;
}

ViewPtr popupLabel(const QString& text, const tk::TextStyle& style,
                   tk::TextAlign align = tk::TextAlign::start)
{
    return make<tk::Text>({.data = text,
                           .style = style,
                           .textAlign = align,
                           .softWrap = false,
                           .overflow = tk::TextOverflow::ellipsis,
                           .maxLines = 1});
}

// The frame of a value editor: fixed width, padding 10, dark ground, border and shadow.
ViewPtr affordancePopup(double width, ViewPtr child)
{
    return make<tk::Container>(
        {.padding = tk::EdgeInsets::all(10),
         .decoration = tk::BoxDecoration::make(
             {.color = kPopupGround,
              .border = tk::Border::all({.color = kPopupBorder, .width = 1}),
              .borderRadius = tk::BorderRadius::circular(6),
              .boxShadow = {{.color = tk::Color(0x66000000), .offset = {0, 2}, .blurRadius = 8}}}),
         .width = width,
         .child = std::move(child)});
}

// Cancel and OK, right-aligned.
ViewPtr affordanceActions(tk::BuildContext& context, std::function<void()> onCancel,
                          std::function<void()> onConfirm)
{
    const EditorLocalizations& texts = EditorLocalizations::of(context);
    auto cancel = make<tk::GestureDetector>(
        {.key = tk::valueKey(Value(u"value:cancel"_qs)),
         .child = make<tk::Padding>(
             {.padding = tk::EdgeInsets::symmetric(8, 4),
              .child = popupLabel(texts.text(u"colorPickerCancel"),
                                  popupStyle(kChipIdleText, 12, false))}),
         .behavior = tk::HitTestBehavior::opaque,
         .onTap = std::move(onCancel)});
    auto ok = make<tk::GestureDetector>(
        {.key = tk::valueKey(Value(u"value:ok"_qs)),
         .child = make<tk::Container>(
             {.padding = tk::EdgeInsets::symmetric(12, 4),
              .decoration = tk::BoxDecoration::make(
                  {.color = kPopupAccent, .borderRadius = tk::BorderRadius::circular(4)}),
              .child = popupLabel(texts.text(u"colorPickerOk"),
                                  popupStyle(tk::Color(0xFFFFFFFF), 12, false, 500))}),
         .behavior = tk::HitTestBehavior::opaque,
         .onTap = std::move(onConfirm)});
    return make<tk::Row>({.mainAxisAlignment = tk::MainAxisAlignment::end,
                          .children = {std::move(cancel), make<tk::SizedBox>({.width = 6}),
                                       std::move(ok)}});
}

// ---- Numbers

class NumberSliderPopup final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // Not owned and read without a null check: the affordance must be set and must outlive the
        // popup.
        const NumberAffordance* affordance = nullptr;
        QString value{};
        InlineValueActions actions{};
    };
    TK_VIEW_CLASS(NumberSliderPopup)
    explicit NumberSliderPopup(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Holds the number while the slider moves. The text in the props is read once, in initState; from
// then on m_value is the source for the thumb, the readout, the preview and the applied text.
class NumberSliderPopupState final : public tk::State<NumberSliderPopup> {
public:
    void initState() override
    {
        const NumberAffordance& number = *view().props().affordance;
        m_value = number.startValue(view().props().value);
        // The range comes from the starting value and stays put while the popup is open, so the
        // scale does not shift during a drag. Opening on 8 as int gives 0 to 16, and dragging to
        // 12 keeps that range.
        std::tie(m_min, m_max) = number.bounds(m_value);
    }

    ViewPtr build(tk::BuildContext& context) override
    {
        const NumberAffordance& number = *view().props().affordance;
        const InlineValueActions& actions = view().props().actions;
        // The clamp keeps the slider's value in its range even if snapping leaves m_value a
        // rounding error past an end.
        auto slider = make<tk::SliderTheme>(
            {.data = {.trackHeight = 2,
                      .overlayRadius = 0,
                      .activeTrackColor = kPopupAccent,
                      .thumbColor = kPopupThumb,
                      .overlayColor = tk::Color::transparent()},
             .child = make<tk::Slider>({.key = tk::valueKey(Value(u"value:slider"_qs)),
                                        .value = std::clamp(m_value, m_min, m_max),
                                        .min = m_min,
                                        .max = m_max,
                                        .onChanged = [this](double x) { change(x); },
                                        .activeColor = kPopupAccent,
                                        .thumbColor = kPopupThumb})});
        return affordancePopup(
            220, make<tk::Column>(
                     {.mainAxisSize = tk::MainAxisSize::min,
                      .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                      .children = {make<tk::SizedBox>({.key = tk::valueKey(Value(u"value:readout"_qs)),
                                                       .height = 30,
                                                       .child = readout(number)}),
                                   std::move(slider),
                                   affordanceActions(
                                       context, [actions] { if (actions.onCancel) actions.onCancel(); },
                                       [this] {
                                           const auto& props = view().props();
                                           if (props.actions.onApply)
                                               props.actions.onApply(
                                                   props.affordance->format(m_value));
                                       })}}));
    }

private:
    // The value is snapped before anything shows it, so readout, thumb and preview agree: with a
    // step of 0.05, x = 0.52 becomes 0.5, and onPreview is handed the text 0.5.
    void change(double x)
    {
        const NumberAffordance& number = *view().props().affordance;
        m_value = number.snap(x);
        setState();
        if (view().props().actions.onPreview)
            view().props().actions.onPreview(number.format(m_value));
    }

    // Shows a whole number as one centred label. A fraction is split at the point into two halves
    // of equal width, so the point stays in the middle while the digits change on either side.
    ViewPtr readout(const NumberAffordance& number) const
    {
        const tk::TextStyle style = popupStyle(kPopupText, 18, true, 500);
        if (number.isInteger())
            return make<tk::Center>({.child = popupLabel(number.format(m_value), style)});
        // Works on the magnitude and adds the sign as text, because a whole part of zero has no
        // sign of its own: -0.35 gives whole 0 and hundredths 35, shown as -0 and 35 around the
        // point.
        const double magnitude = std::abs(m_value);
        const double whole = std::floor(magnitude);
        // Rounding can reach 100 when a value sits a hair under a whole number: 2.9999999 gives
        // whole 2 and hundredths 100. The carry below then makes the whole part 3.
        int hundredths = int(std::lround((magnitude - whole) * 100));
        const QString wholeText = (m_value < 0 ? u"-"_qs : QString()) +
                                  QString::number(qint64(whole) + (hundredths == 100 ? 1 : 0));
        // Has to follow the carry, which looks for the 100 that this turns into 00.
        hundredths %= 100;
        return make<tk::Row>(
            {.children = {make<tk::Expanded>({.child = popupLabel(wholeText, style,
                                                                  tk::TextAlign::right)}),
                          popupLabel(u"."_qs, style),
                          make<tk::Expanded>({.child = popupLabel(
                                                  QStringLiteral("%1").arg(hundredths, 2, 10,
                                                                           QLatin1Char('0')),
                                                  style)})}});
    }

    double m_value = 0;
    double m_min = 0;
    double m_max = 1;
};

std::unique_ptr<tk::StateBase> NumberSliderPopup::createState() const
{
    return std::make_unique<NumberSliderPopupState>();
}

// ---- Durations

class DurationPopup final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString value{};
        InlineValueActions actions{};
    };
    TK_VIEW_CLASS(DurationPopup)
    explicit DurationPopup(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Keeps the amount and the unit apart, so that either can change without the other. Field edits
// and chip taps both write to m_duration, and preview and apply format it from there.
class DurationPopupState final : public tk::State<DurationPopup> {
public:
    void initState() override
    {
        m_duration = InlineDurationAffordance::parse(view().props().value);
        m_amount.setText(QString::number(m_duration.amount));
        m_focus = std::make_shared<tk::FocusNode>();
        // The code editor under the popup has the keyboard, and autofocus only takes a scope in
        // which nothing has it: the amount field asks for it once it is in the tree.
        context().binding().scheduler().addPostFrameCallback(
            [focus = std::weak_ptr<tk::FocusNode>(m_focus)](quorl::Duration) {
                // The callback holds the node weakly because the popup may be gone by the end of
                // the frame; a node that is alive but not in the tree is left alone.
                if (const tk::FocusNodePtr node = focus.lock(); node && node->attached())
                    node->requestFocus();
            });
    }

    ViewPtr build(tk::BuildContext& context) override
    {
        auto field = make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(6, 6),
             .decoration = tk::BoxDecoration::make(
                 {.color = tk::Color(0xFF1E1E1E),
                  .border = tk::Border::all({.color = kPopupBorder, .width = 1}),
                  .borderRadius = tk::BorderRadius::circular(4)}),
             .height = 28,
             .child = make<tk::EditableText>({.key = tk::valueKey(Value(u"value:amount"_qs)),
                                              .controller = &m_amount,
                                              .focusNode = m_focus,
                                              .style = popupStyle(kPopupText, 12, true),
                                              .textAlign = tk::TextAlign::center,
                                              .autofocus = true,
                                              .cursorColor = kPopupThumb,
                                              .onChanged = [this](const QString& text) { typed(text); },
                                              .onSubmitted = [this](const QString&) { apply(); }})});
        return affordancePopup(
            200, make<tk::Column>(
                     {.mainAxisSize = tk::MainAxisSize::min,
                      .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                      .children = {make<tk::Row>({.children = {make<tk::Expanded>({.child = std::move(field)}),
                                                               make<tk::SizedBox>({.width = 6}),
                                                               unitChip(u"ms"_qs),
                                                               make<tk::SizedBox>({.width = 4}),
                                                               unitChip(u"s"_qs)}}),
                                   make<tk::SizedBox>({.height = 8}),
                                   affordanceActions(
                                       context,
                                       [this] {
                                           if (view().props().actions.onCancel)
                                               view().props().actions.onCancel();
                                       },
                                       [this] { apply(); })}}));
    }

private:
    ViewPtr unitChip(const QString& unit)
    {
        // parse yields only ms or s, the two units with a chip, so one chip is selected at any
        // time.
        const bool selected = m_duration.unit == unit;
        return make<tk::GestureDetector>(
            {.key = tk::valueKey(Value(u"value:unit:"_qs + unit)),
             .child = make<tk::Container>(
                 {.padding = tk::EdgeInsets::symmetric(8, 5),
                  .decoration = tk::BoxDecoration::make(
                      {.color = selected ? kPopupAccent : kChipIdle,
                       .borderRadius = tk::BorderRadius::circular(4)}),
                  .child = popupLabel(unit, popupStyle(selected ? tk::Color(0xFFFFFFFF)
                                                                : kChipIdleText,
                                                       12, false))}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTap = [this, unit] {
                 // The amount stays: 300 ms becomes 300 s.
                 m_duration.unit = unit;
                 // The chips' colours depend on the unit, so this needs a rebuild; a typed amount
                 // does not, as the field shows its own text.
                 setState();
                 preview();
             }});
    }

    // Takes a new amount only if the whole text is an int. An empty field, a lone minus sign or a
    // number past the int range changes nothing and sends no preview, so OK applies the last
    // amount that parsed: deleting 30 digit by digit leaves 3.
    void typed(const QString& text)
    {
        bool ok = false;
        const int amount = text.trimmed().toInt(&ok);
        if (!ok)
            return;
        m_duration.amount = amount;
        preview();
    }

    void preview()
    {
        if (view().props().actions.onPreview)
            view().props().actions.onPreview(InlineDurationAffordance::format(m_duration));
    }

    void apply()
    {
        if (view().props().actions.onApply)
            view().props().actions.onApply(InlineDurationAffordance::format(m_duration));
    }

    DurationValue m_duration;
    tk::TextEditingController m_amount;
    tk::FocusNodePtr m_focus;
};

std::unique_ptr<tk::StateBase> DurationPopup::createState() const
{
    return std::make_unique<DurationPopupState>();
}

// ---- Choices

class EnumListPopup final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString value{};
        QStringList options{};
        InlineValueActions actions{};
    };
    TK_VIEW_CLASS(EnumListPopup)
    explicit EnumListPopup(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// A list with no OK button: pointing at a row previews it and tapping it applies it. The only
// state is the option under the pointer, kept by its text.
class EnumListPopupState final : public tk::State<EnumListPopup> {
public:
    ViewPtr build(tk::BuildContext&) override
    {
        // An option counts as current only if it equals the trimmed text exactly. With no match no
        // row is marked, and the options can still be chosen.
        const QString current = view().props().value.trimmed();
        std::vector<ViewPtr> rows;
        for (const QString& option : view().props().options) {
            const bool isCurrent = option == current;
            const bool hovered = m_hovered == option;
            // The mark of the current option wins over the hover colour, so it stays visible under
            // the pointer. The box 16 wide is there with or without the check, so that the texts
            // line up.
            auto content = make<tk::Container>(
                {.padding = tk::EdgeInsets::symmetric(6, 4),
                 .color = isCurrent ? kChoiceCurrent
                                    : (hovered ? kChoiceHover : tk::Color::transparent()),
                 .child = make<tk::Row>(
                     {.children = {make<tk::SizedBox>(
                                       {.width = 16,
                                        .child = isCurrent ? make<tk::Icon>(
                                                                 {.icon = tk::IconData::lucide(0xE06C),
                                                                  .size = 13,
                                                                  .color = kChoiceCheck})
                                                           : make<tk::SizedBox>({})}),
                                   make<tk::Expanded>({.child = popupLabel(
                                                           option, popupStyle(kPopupText, 12, true))})}})});
            rows.push_back(make<tk::MouseRegion>(
                {.onEnter =
                     [this, option](const tk::PointerEvent&) {
                         m_hovered = option;
                         setState();
                         if (view().props().actions.onPreview)
                             view().props().actions.onPreview(option);
                     },
                 .onExit =
                     [this, option](const tk::PointerEvent&) {
                         // Clears only its own hover: if the next row's enter arrives before this
                         // row's exit, the newer hover must survive. Leaving a row sends no
                         // preview of its own.
                         if (m_hovered == option) {
                             m_hovered.clear();
                             setState();
                         }
                     },
                 .cursor = tk::MouseCursor::click,
                 .child = make<tk::GestureDetector>(
                     {.key = tk::valueKey(Value(u"value:option:"_qs + option)),
                      .child = std::move(content),
                      .behavior = tk::HitTestBehavior::opaque,
                      .onTap = [this, option] {
                          if (view().props().actions.onApply)
                              view().props().actions.onApply(option);
                      }})}));
        }
        // Up to 260 high the list fits its rows; a longer one scrolls inside that height.
        return affordancePopup(
            200, make<tk::ConstrainedBox>(
                     {.constraints = tk::BoxConstraints{0, tk::kInfinity, 0, 260},
                      .child = make<tk::SingleChildScrollView>(
                          {.child = make<tk::Column>(
                               {.mainAxisSize = tk::MainAxisSize::min,
                                .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                .children = std::move(rows)})})}));
    }

private:
    QString m_hovered;
};

std::unique_ptr<tk::StateBase> EnumListPopup::createState() const
{
    return std::make_unique<EnumListPopupState>();
}

} // namespace

// ---- The editors

double NumberAffordance::snap(double x) const
{
    // Rounds to the nearest multiple of the step, halves away from zero. With step 0.05, 0.33 /
    // 0.05 is 6.6, which rounds to 7 and gives 0.35. The step must not be zero.
    return std::round(x / m_step) * m_step;
}

double NumberAffordance::startValue(const QString& value) const
{
    bool ok = false;
    const double parsed = value.trimmed().toDouble(&ok);
    return snap(ok && std::isfinite(parsed) ? parsed : 0);
}

// Puts zero at one end, so the sign cannot flip, and twice the start at the other, so the start
// sits in the middle. Small starts from zero up get a minimum span instead: 3 as int gives 0 to
// 10, 0.2 as double gives 0 to 1.
std::pair<double, double> NumberAffordance::bounds(double start) const
{
    const double minimumSpan = m_isInteger ? 10 : 1;
    if (start >= 0)
        return {0, std::max(2 * start, minimumSpan)};
    // A snapped negative start is at least one step from zero, so this range cannot be empty:
    // -0.05 gives -0.1 to 0.
    return {2 * start, 0};
}

QString NumberAffordance::format(double x) const
{
    if (m_isInteger)
        return QString::number(qint64(std::llround(x)));
    // Two decimals first, then the spare zeros go: 0.30 becomes 0.3, while 2.00 loses both zeros
    // and gets one back as 2.0. The loop stops at the point at the latest, so zeros before it are
    // untouched and 10.00 ends as 10.0.
    QString text = QString::number(x, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text += u'0';
    // Snapping a small negative number can leave minus zero; its sign is dropped here.
    if (text == u"-0.0"_qs)
        text = u"0.0"_qs;
    return text;
}

tk::ViewPtr NumberAffordance::buildEditor(const QString& value, const QStringList&,
                                          InlineValueActions actions) const
{
    // The popup gets this as a plain pointer, so the affordance must stay alive while the popup is
    // open, which holds for those of the standard registry.
    return make<NumberSliderPopup>({.affordance = this, .value = value, .actions = std::move(actions)});
}

// Splits a literal into amount and unit; without a unit it counts as ms. An amount that is not a
// plain int becomes 0 and keeps its unit, so 1.5s gives 0 and s.
DurationValue InlineDurationAffordance::parse(const QString& text)
{
    QString rest = text.trimmed();
    QString unit = u"ms"_qs;
    // ms has to be tested before s, as both end in s: with the tests swapped, 300ms would lose
    // only its s, and 300m would not parse.
    if (rest.endsWith(u"ms"_qs)) {
        rest.chop(2);
    } else if (rest.endsWith(u's')) {
        rest.chop(1);
        unit = u"s"_qs;
    }
    bool ok = false;
    const int amount = rest.toInt(&ok);
    return {.amount = ok ? amount : 0, .unit = unit};
}

// The reverse of parse, with the unit written out: a bare 300 comes back as 300ms.
QString InlineDurationAffordance::format(const DurationValue& value)
{
    return QString::number(value.amount) + value.unit;
}

tk::ViewPtr InlineDurationAffordance::buildEditor(const QString& value, const QStringList&,
                                            InlineValueActions actions) const
{
    return make<DurationPopup>({.value = value, .actions = std::move(actions)});
}

tk::ViewPtr EnumAffordance::buildEditor(const QString& value, const QStringList& options,
                                        InlineValueActions actions) const
{
    return make<EnumListPopup>({.value = value, .options = options, .actions = std::move(actions)});
}

// A swatch of fixed size in the literal's colour. Text that does not parse gets a small grey icon
// in the same frame, so the indicator takes the same room either way.
tk::ViewPtr ColorAffordance::buildIndicator(const QString& value, double) const
{
    const std::optional<std::uint32_t> color = QuorlColor::parse(value.trimmed());
    ViewPtr inside =
        color ? make<tk::ColoredBox>({.color = tk::Color(*color)})
              : make<tk::Center>({.child = make<tk::Icon>({.icon = tk::IconData::lucide(0xE077),
                                                           .size = 8,
                                                           .color = tk::Color(0xFF888888)})});
    // The checkerboard goes behind the colour so that a translucent one can be told from an opaque
    // one.
    if (color)
        inside = make<QuorlCheckerboard>({.size = 11, .child = std::move(inside)});
    return make<tk::Container>(
        {.decoration = tk::BoxDecoration::make(
             {.border = tk::Border::all({.color = tk::Color(0x66000000), .width = 1}),
              .borderRadius = tk::BorderRadius::circular(2)}),
         .width = 11,
         .height = 11,
         .child = make<tk::ClipRRect>({.borderRadius = tk::BorderRadius::circular(2),
                                       .child = std::move(inside)})});
}

// Text that is no colour opens the picker on opaque black. The picker's onPick is the onApply of
// the other popups; each callback is moved out once, so actions is spent after this.
tk::ViewPtr ColorAffordance::buildEditor(const QString& value, const QStringList&,
                                         InlineValueActions actions) const
{
    return make<QuorlColorPicker>(
        {.initial = QuorlColor::parse(value.trimmed()).value_or(0xFF000000u),
         .onPreview = std::move(actions.onPreview),
         .onPick = std::move(actions.onApply),
         .onCancel = std::move(actions.onCancel)});
}

} // namespace quorl
