/*
 * Turns the brand kit draft being edited into plain lists and maps under a fixed set of output
 * keys. The state takes the draft from its source, watches it, and publish() builds the values
 * with the row functions at the top; without a draft the same keys get empty or default values.
 * Edits do not come back through here: the rows carry action strings that name a field by list
 * position or size class. m_draft has to be set before anything is watched or published, and
 * didUpdateView() swaps the draft and its watch together.
 */
#include "ai_ui/data/brand_kit_draft_data.h"

#include "editor_builders/editor_rows.h"

#include "base/number_text.h"
#include "base/value_map.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

namespace {

Value indexValue(std::size_t index)
{
    return Value(std::int64_t(index));
}

QString indexText(std::size_t index)
{
    return intToText(std::int64_t(index));
}

// The typed number (integer first, then decimal), else the fallback.
Value numberOr(const QString& text, std::int64_t fallback)
{
    // An unreadable size such as "abc" becomes 16 in styleRow(), while the typed text is published
    // unchanged beside it, so a half-typed entry is not lost.
    return parseDraftNumber(text).value_or(Value(fallback));
}

// "w" and the weight rounded to a whole number: "w651" for 650.6, "w400" when unreadable.
QString weightToken(const QString& weight)
{
    const std::optional<Value> number = parseDraftNumber(weight);
    if (!number)
        return u"w400"_qs;
    // Whole numbers need no rounding: "700" gives "w700" directly.
    if (number->isInt())
        return u"w"_qs + intToText(number->toInt());
    // std::round takes halves away from zero, so 650.5 gives 651 and 650.4 gives 650.
    return u"w"_qs + draftNumberText(std::round(number->toDouble()));
}

// The actions address the colour by its place in the list: for i = 2 the light one is
// "bk.color:colors.2.light:". Those that set a field end in a colon with no value after it, while
// copy and remove are complete as they stand. After a removal the later colours move up, so
// strings from an earlier publication would name another entry.
Value colorRow(const DraftColor& color, std::size_t i)
{
    const QString at = indexText(i);
    return editorRow({
        {u"index", indexValue(i)},
        {u"token", Value(color.token)},
        {u"light", Value(color.light)},
        {u"dark", Value(color.dark)},
        {u"group", Value(colorGroupOf(color.role))},
        {u"setTokenAction", Value(u"bk.set:colors."_qs + at + u".token:")},
        {u"setLightAction", Value(u"bk.color:colors."_qs + at + u".light:")},
        {u"setDarkAction", Value(u"bk.color:colors."_qs + at + u".dark:")},
        {u"copyAction", Value(u"bk.color.copy:"_qs + at)},
        {u"removeAction", Value(u"bk.color.remove:"_qs + at)},
    });
}

// Publishes each measure twice, as the typed text and as a number under the same name with "Num"
// added, which falls back to a default when the text cannot be read. The index must be the style's
// own place in this draft, because both the resolved family and the actions are looked up by it.
Value styleRow(const BrandKitDraft& draft, const DraftStyle& style, std::size_t i)
{
    const QString at = indexText(i);
    // A family made of spaces counts as none: it trims to empty, so the style is not marked as
    // overridden.
    const bool overridden = style.fontFamily && !style.fontFamily->trimmed().isEmpty();
    return editorRow({
        {u"index", indexValue(i)},
        {u"name", Value(style.name)},
        {u"size", Value(style.size)},
        {u"weight", Value(style.weight)},
        {u"lineHeight", Value(style.lineHeight)},
        {u"tracking", Value(style.tracking)},
        {u"sizeNum", numberOr(style.size, 16)},
        {u"weightNum", numberOr(style.weight, 400)},
        {u"lineHeightNum", numberOr(style.lineHeight, 0)},
        {u"trackingNum", numberOr(style.tracking, 0)},
        {u"weightToken", Value(weightToken(style.weight))},
        {u"color", Value(style.color)},
        {u"family", Value(draft.resolvedFamily(int(i)))},
        {u"overridden", Value(overridden)},
        {u"setNameAction", Value(u"bk.set:styles."_qs + at + u".name:")},
        {u"setSizeAction", Value(u"bk.num:styles."_qs + at + u".size:")},
        {u"setWeightAction", Value(u"bk.num:styles."_qs + at + u".weight:")},
        {u"setLineHeightAction", Value(u"bk.num:styles."_qs + at + u".lineHeight:")},
        {u"setTrackingAction", Value(u"bk.num:styles."_qs + at + u".tracking:")},
        {u"setColorAction", Value(u"bk.color:styles."_qs + at + u".color:")},
        {u"pickFontAction", Value(u"bk.font.pick.style:"_qs + at)},
        {u"clearFontAction", Value(u"bk.style.font.clear:"_qs + at)},
        {u"removeAction", Value(u"bk.style.remove:"_qs + at)},
    });
}

// "valid" means no more than that macroName() found a name; it says nothing about the rest of the
// source.
Value componentRow(const DraftComponent& component, std::size_t i)
{
    const QString at = indexText(i);
    const QString macroName = component.macroName();
    return editorRow({
        {u"index", indexValue(i)},
        {u"source", Value(component.source)},
        {u"macroName", Value(macroName)},
        {u"valid", Value(!macroName.isEmpty())},
        {u"setSourceAction", Value(u"bk.set:components."_qs + at + u".source:")},
        {u"removeAction", Value(u"bk.component.remove:"_qs + at)},
    });
}

Value iconSetRow(const BrandKitIconSet& set, std::size_t i)
{
    return editorRow({
        {u"index", indexValue(i)},
        {u"slug", Value(set.slug)},
        {u"family", Value(set.family)},
        {u"path", Value(set.path)},
        {u"styled", Value(set.styled)},
        {u"removeAction", Value(u"bk.icon.remove:"_qs + indexText(i))},
    });
}

// Builds the row of a spacing or radius token. The kind is the name of the draft list the token
// stands in, and it becomes part of the row's actions, so it has to match the list the token came
// from.
Value tokenRow(const DraftToken& token, std::size_t i, const QString& kind)
{
    const QString at = indexText(i);
    // Field actions use dots and row actions use colons: for kind "radii" and i = 1 the path is
    // "radii.1.", giving "bk.num:radii.1.value:", while removal is "bk.token.remove:radii:1".
    const QString path = kind + u'.' + at + u'.';
    // A token without values per class still gets the class keys, with empty texts and the number
    // 0, so the document can bind to them before the token is toggled.
    const SizeClassTexts texts = token.classValues.value_or(SizeClassTexts{});
    // Some keys are put together from the size class names at run time, so the row is filled step
    // by step and not written as one literal list.
    auto row = std::make_shared<ValueMap>();
    const auto put = [&row](const QString& key, Value value) {
        row->insert(Value(key), std::move(value));
    };
    put(u"index"_qs, indexValue(i));
    put(u"name"_qs, Value(token.name));
    put(u"value"_qs, Value(token.value));
    put(u"numValue"_qs, numberOr(token.value, 0));
    put(u"isPerClass"_qs, Value(token.isPerClass()));
    for (std::size_t c = 0; c < kDraftSizeClasses.size(); ++c)
        put(kDraftSizeClasses[c].toString(), Value(texts[c]));
    // The number stands under the class name followed by "Value", next to the raw text under the
    // bare class name. texts[c] relies on the class texts having the same order as
    // kDraftSizeClasses.
    for (std::size_t c = 0; c < kDraftSizeClasses.size(); ++c)
        put(kDraftSizeClasses[c].toString() + u"Value", numberOr(texts[c], 0));
    put(u"setNameAction"_qs, Value(u"bk.set:"_qs + path + u"name:"));
    put(u"setValueAction"_qs, Value(u"bk.num:"_qs + path + u"value:"));
    for (const QStringView sizeClass : kDraftSizeClasses) {
        // The class name goes into the key as it is, with no capital added: "set", the name, then
        // "Action".
        const QString name = sizeClass.toString();
        put(u"set"_qs + name + u"Action", Value(u"bk.num:"_qs + path + name + u':'));
    }
    put(u"toggleAction"_qs, Value(u"bk.token.perclass:"_qs + kind + u':' + at));
    put(u"removeAction"_qs, Value(u"bk.token.remove:"_qs + kind + u':' + at));
    return Value(std::move(row));
}

// Keeps the order of the tokens, since the loop index becomes the position that the row's actions
// use.
Value tokenRows(const std::vector<DraftToken>& tokens, const QString& kind)
{
    ValueList rows;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        rows.push_back(tokenRow(tokens[i], i, kind));
    return editorList(std::move(rows));
}

// The macro name drops what an identifier cannot hold: a shadow named "Card soft" gives
// "Shadow.Cardsoft". Removal goes through the token action with "shadows" as its kind, unlike
// colours and styles, which have remove actions of their own.
Value shadowRow(const DraftShadow& shadow, std::size_t i)
{
    const QString at = indexText(i);
    return editorRow({
        {u"index", indexValue(i)},
        {u"name", Value(shadow.name)},
        {u"x", Value(shadow.x)},
        {u"y", Value(shadow.y)},
        {u"blur", Value(shadow.blur)},
        {u"spread", Value(shadow.spread)},
        {u"color", Value(shadow.color)},
        {u"macro", Value(u"Shadow."_qs + brandKitMacroSafe(shadow.name))},
        {u"setNameAction", Value(u"bk.set:shadows."_qs + at + u".name:")},
        {u"setXAction", Value(u"bk.num:shadows."_qs + at + u".x:")},
        {u"setYAction", Value(u"bk.num:shadows."_qs + at + u".y:")},
        {u"setBlurAction", Value(u"bk.num:shadows."_qs + at + u".blur:")},
        {u"setSpreadAction", Value(u"bk.num:shadows."_qs + at + u".spread:")},
        {u"setColorAction", Value(u"bk.color:shadows."_qs + at + u".color:")},
        {u"removeAction", Value(u"bk.token.remove:shadows:"_qs + at)},
    });
}

// Takes a pointer because the rows exist without a draft too: the width is then 0 and the factor
// 1, which leaves sizes unscaled. The actions name the size class and not an index, as this list
// has a fixed set of rows.
Value breakpointRows(const BrandKitDraft* draft)
{
    ValueList rows;
    for (std::size_t c = 0; c < kDraftSizeClasses.size(); ++c) {
        const QString sizeClass = kDraftSizeClasses[c].toString();
        rows.push_back(editorRow({
            {u"class", Value(sizeClass)},
            {u"width", Value(draft ? draft->breakpoints()[c] : 0.0)},
            {u"factor", Value(draft ? draft->responsive()[c] : 1.0)},
            {u"setWidthAction", Value(u"bk.num:breakpoints."_qs + sizeClass + u".width:")},
            {u"setFactorAction", Value(u"bk.num:breakpoints."_qs + sizeClass + u".factor:")},
        }));
    }
    return editorList(std::move(rows));
}

// Holds the source and not a draft, so that the state can ask for the current one at each update.
class BrandKitDraftDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        BrandKitDraftSource draftSource{};
    };
    TK_VIEW_CLASS(BrandKitDraftDataView)
    explicit BrandKitDraftDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class BrandKitDraftDataState final : public EditorDataState<BrandKitDraftDataView> {
    std::shared_ptr<BrandKitDraft> askSource() const
    {
        // An unset source and a source that has nothing open both come out as null, which the rest
        // of the state treats alike.
        return view().props().draftSource ? view().props().draftSource() : nullptr;
    }

    void initState() override
    {
        // Taken before the base starts up, so that watchServices() and publish() find the draft as
        // soon as they are called.
        m_draft = askSource();
        EditorDataState::initState();
    }
    // The screen rebuilt the element: follow the draft the source gives now. A new draft or new
    // variables get every value at once.
    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const BrandKitDraftDataView&>(oldView);
        std::shared_ptr<BrandKitDraft> current = askSource();
        // Compared by pointer: a second draft object counts as another draft even if it holds the
        // same kit.
        const bool otherDraft = current != m_draft;
        if (otherDraft) {
            m_draft = std::move(current);
            // The watch on the former draft is dropped before the new one is added; otherwise
            // changes of a draft no longer shown would keep reaching this element.
            m_serviceWatches.clear();
            watchServices(m_serviceWatches);
        }
        // With the same draft and the same bindings nothing is published here, as changes inside
        // the draft arrive through the watch.
        if (otherDraft || !old.props().config.outputs.sameBindings(config().outputs))
            publishNow(EditorPublishMode::notifying);
    }
    void watchServices(EditorWatches& watches) override
    {
        if (m_draft)
            watches.add(*m_draft);
    }
    std::optional<EditorPublishMode> mountPublication() const override
    {
        return EditorPublishMode::silent;
    }
    std::optional<EditorPublishMode> dependencyPublication(bool) const override
    {
        // The published values come from the draft and not from the build context, so a changed
        // dependency gives no reason to write them again.
        return std::nullopt;
    }
    QuorlAsyncState slotState() const override
    {
        const std::shared_ptr<BrandKitDraft> draft = askSource();
        return draft && draft->loaded() ? QuorlAsyncState::ready : QuorlAsyncState::loading;
    }
    // The draft is shared, so letting go here keeps an unmounted element from prolonging its life.
    void disposeElement() override { m_draft.reset(); }

    // The same list value while the draft's usage stays the same, so that it notifies only when
    // the usage changes.
    Value usageValue(const BrandKitDraft* draft)
    {
        // The remembered list is left as it was, so if the usage becomes known again with the same
        // names, the earlier value is handed out once more.
        if (!draft || !draft->usage())
            return sharedEmptyList();
        // m_usageShown starts without a value, which differs even from an empty list, so the first
        // known usage always builds m_usageValue before it is returned.
        if (m_usageShown != *draft->usage()) {
            m_usageShown = *draft->usage();
            ValueList names;
            for (const QString& name : *m_usageShown)
                names.push_back(Value(name));
            m_usageValue = editorList(std::move(names));
        }
        return m_usageValue;
    }

    void publish(EditorDataWriter& out) override
    {
        // May be null. The lists below then stay empty, and each output is still written, so
        // values of an earlier draft do not linger in the bound variables.
        const BrandKitDraft* d = m_draft.get();
        ValueList colors;
        ValueList styles;
        ValueList components;
        ValueList autoMacros;
        ValueList iconSets;
        ValueList shadows;
        if (d) {
            for (std::size_t i = 0; i < d->colors().size(); ++i)
                colors.push_back(colorRow(d->colors()[i], i));
            for (std::size_t i = 0; i < d->styles().size(); ++i) {
                styles.push_back(styleRow(*d, d->styles()[i], i));
                // A style whose name has no usable character is left out, so positions in
                // autoMacros can differ from those in styles: "Title", "!!" and "Body 1" give
                // "Text.Title" and "Text.Body1".
                const QString safe = brandKitMacroSafe(d->styles()[i].name);
                if (!safe.isEmpty())
                    autoMacros.push_back(Value(u"Text."_qs + safe));
            }
            for (std::size_t i = 0; i < d->components().size(); ++i)
                components.push_back(componentRow(d->components()[i], i));
            for (std::size_t i = 0; i < d->iconSets().size(); ++i)
                iconSets.push_back(iconSetRow(d->iconSets()[i], i));
            for (std::size_t i = 0; i < d->shadows().size(); ++i)
                shadows.push_back(shadowRow(d->shadows()[i], i));
        }
        // Stands in for both token lists when there is no draft, which makes tokenRows() return an
        // empty list.
        const std::vector<DraftToken> noTokens;

        out.write(u"name", Value(d ? d->name() : QString()));
        out.write(u"flags", editorRow({
                                {u"dirty", Value(d && d->dirty())},
                                {u"saving", Value(d && d->saving())},
                                {u"problem", Value(d ? d->problem() : QString())},
                                {u"loaded", Value(d && d->loaded())},
                                {u"canDelete", Value(d && d->canDelete())},
                            }));
        out.write(u"colors", editorList(std::move(colors)));
        out.write(u"typography", editorRow({
                                     {u"defaultFamily", Value(d ? d->defaultFamily() : QString())},
                                     {u"pickAction", Value(u"bk.font.pick"_qs)},
                                 }));
        out.write(u"styles", editorList(std::move(styles)));
        out.write(u"components", editorList(std::move(components)));
        out.write(u"autoMacros", editorList(std::move(autoMacros)));
        out.write(u"iconSets", editorList(std::move(iconSets)));
        out.write(u"spacing", tokenRows(d ? d->spacing() : noTokens, u"spacing"_qs));
        out.write(u"radii", tokenRows(d ? d->radii() : noTokens, u"radii"_qs));
        out.write(u"shadows", editorList(std::move(shadows)));
        out.write(u"breakpoints", breakpointRows(d));
        out.write(u"usage", usageValue(d));
        // Known is not the same as non-empty: a kit that no project uses gives an empty list with
        // "ready", an unread usage gives an empty list with "loading".
        out.write(u"usageState", Value(d && d->usage() ? u"ready"_qs : u"loading"_qs));
        out.write(u"loading", Value(!d || !d->loaded()));
    }

    std::shared_ptr<BrandKitDraft> m_draft;
    // The names m_usageValue was built from, kept to compare by content; the two have to change
    // together.
    std::optional<QStringList> m_usageShown;
    Value m_usageValue;
};

std::unique_ptr<tk::StateBase> BrandKitDraftDataView::createState() const
{
    return std::make_unique<BrandKitDraftDataState>();
}

} // namespace

QString brandKitMacroSafe(const QString& text)
{
    QString safe;
    for (const QChar c : text.trimmed()) {
        // The ranges are tested by hand because only ASCII may pass; a Unicode letter test would
        // let "ö" through. "Größe 2" becomes "Gre2". Different names can end up equal, as "Body 1"
        // and "Body1" do.
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
            u == u'_')
            safe += c;
    }
    return safe;
}

BrandKitDraftDataBuilder::BrandKitDraftDataBuilder(BrandKitDraftSource draftSource)
    : EditorDataBuilder(u"BrandKitDraftData"_qs)
    , m_draftSource(std::move(draftSource))
{}

// The names must agree with those publish() writes, since build() hands this list to configOf(); a
// new output has to be added in both places.
const std::vector<QString>& BrandKitDraftDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {
        u"name"_qs,       u"flags"_qs,       u"colors"_qs,   u"typography"_qs, u"styles"_qs,
        u"components"_qs, u"autoMacros"_qs,  u"iconSets"_qs, u"spacing"_qs,    u"radii"_qs,
        u"shadows"_qs,    u"breakpoints"_qs, u"usage"_qs,    u"usageState"_qs, u"loading"_qs};
    return keys;
}

tk::ViewPtr BrandKitDraftDataBuilder::build(const QuorlParamsRef& params,
                                            const std::vector<QuorlElementRef>& children) const
{
    return tk::make<BrandKitDraftDataView>(
        {.config = configOf(*params, children, outputKeys()), .draftSource = m_draftSource});
}

QuorlElementBuilderRef brandKitDraftDataBuilder()
{
    // currentDraft() is called each time the source is asked and not once here, so the builder can
    // be made before an edit screen is open.
    return std::make_shared<BrandKitDraftDataBuilder>([] { return currentDraft(); });
}

} // namespace quorl
