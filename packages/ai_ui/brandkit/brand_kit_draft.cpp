/*
 * Holds the editable state of one brand kit, mostly as the texts typed into an editor, and
 * converts it from a stored view and back to a save request. The path runs from seedFrom through
 * edits addressed by dotted paths or row indexes to toSave, which trims, parses and drops
 * incomplete rows without altering the draft. Edits end in markChanged, which sets the dirty flag,
 * raises an edit counter and tells the listeners; markSaved compares that counter to learn whether
 * the saved state is still current. The functions at the end keep the current draft and the
 * editor's sections in a slot of the engine context.
 */
#include "ai_ui/brandkit/brand_kit_draft.h"

#include "ai_ui/util/neutral_palette.h"

#include "base/number_text.h"
#include "base/value_map.h"
#include "engine/engine_context.h"

#include "toolkit/foundation/brightness.h"
#include "toolkit/foundation/color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace quorl {

namespace {

// ---- Reading typed texts

// A decimal that a saved kit can hold: finite.
std::optional<double> parseFiniteDecimal(QStringView text)
{
    // The finite test is separate from the parse, so infinity and not-a-number are refused
    // whatever parseDouble accepts.
    const std::optional<double> number = parseDouble(text.trimmed());
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

// The trimmed text, or none when blank.
std::optional<QString> nonBlank(const QString& text)
{
    // Turns the draft's empty texts back into absent values: "  primary " gives "primary", while "
    // " gives none. The save relies on this both for optional fields and to decide whether a row
    // has its required name.
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Comma-separated words: the trimmed pieces that are not empty.
QStringList csvWords(const QString& text)
{
    QStringList words;
    // Stray commas do no harm: "calm,, bold ," gives "calm" and "bold".
    for (const QString& piece : text.split(u',')) {
        const QString word = piece.trimmed();
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

// The trimmed entries that are not empty.
QStringList nonBlankLines(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            kept << trimmed;
    }
    return kept;
}

// Integers bypass the double formatter, so a large stored integer is not rounded on its way into
// the text field.
QString numberText(const Value& number)
{
    return number.isInt() ? intToText(number.toInt()) : draftNumberText(number.toNumber());
}

// Returns -1 for anything but an ASCII hex digit, which makes parseHexColor refuse the whole text.
int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// "#RRGGBB" (opaque) or "#AARRGGBB", with or without the "#"; the short form is not accepted.
std::optional<tk::Color> parseHexColor(const QString& text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    // Six digits get a full alpha in front: "#336699" becomes "FF336699" and then 0xFF336699.
    if (digits.size() == 6)
        digits.prepend(u"FF");
    // Exactly eight digits fill the 32 bits of argb, so this length check also keeps the loop
    // below from overflowing.
    if (digits.size() != 8)
        return std::nullopt;
    std::uint32_t argb = 0;
    for (const QChar c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        argb = argb * 16 + std::uint32_t(digit);
    }
    return tk::Color(argb);
}

// ---- Rows by index

// The row at the index, or null when it is no valid index of the rows.
template <class Row> Row* rowAt(std::vector<Row>& rows, std::int64_t index)
{
    if (index < 0 || index >= std::int64_t(rows.size()))
        return nullptr;
    return &rows[std::size_t(index)];
}

// An index outside the rows erases nothing and returns false, which lets the remove methods skip
// markChanged when nothing was removed. A successful erase shifts the later rows down by one, so
// indexes and row pointers taken earlier no longer hold.
template <class Row> bool eraseAt(std::vector<Row>& rows, int index)
{
    if (!rowAt(rows, index))
        return false;
    rows.erase(rows.begin() + index);
    return true;
}

// The writeField overloads are chosen by row type from writeRowField. Each sets written to true on
// a match and otherwise leaves it alone, so the caller must start it at false. An unknown field
// changes nothing.
void writeField(DraftColor& row, QStringView field, const QString& value, bool& written)
{
    QString* target = field == u"token"   ? &row.token
                      : field == u"light" ? &row.light
                      : field == u"dark"  ? &row.dark
                                          : nullptr;
    if (target) {
        *target = value;
        written = true;
    }
}

void writeField(DraftStyle& row, QStringView field, const QString& value, bool& written)
{
    QString* target = field == u"name"         ? &row.name
                      : field == u"size"       ? &row.size
                      : field == u"weight"     ? &row.weight
                      : field == u"lineHeight" ? &row.lineHeight
                      : field == u"tracking"   ? &row.tracking
                      : field == u"color"      ? &row.color
                                               : nullptr;
    if (target) {
        *target = value;
        written = true;
    }
}

// Beyond "name" and "value", a field may be the name of a size class, as in the path "spacing.0."
// followed by that class name. The token must already be in per-class form for such a write to
// land.
void writeField(DraftToken& row, QStringView field, const QString& value, bool& written)
{
    if (field == u"name" || field == u"value") {
        (field == u"name" ? row.name : row.value) = value;
        written = true;
    } else if (const std::optional<std::size_t> sizeClass = draftSizeClassIndex(field)) {
        // A single-value token has no class texts to write.
        if (row.classValues) {
            (*row.classValues)[*sizeClass] = value;
            written = true;
        }
    }
}

void writeField(DraftShadow& row, QStringView field, const QString& value, bool& written)
{
    // The offsets, blur and spread are numbers, set through setNumber.
    QString* target = field == u"name" ? &row.name : field == u"color" ? &row.color : nullptr;
    if (target) {
        *target = value;
        written = true;
    }
}

void writeField(DraftLogo& row, QStringView field, const QString& value, bool& written)
{
    QString* target = field == u"name"   ? &row.name
                      : field == u"path" ? &row.path
                      : field == u"tint" ? &row.tint
                                         : nullptr;
    if (target) {
        *target = value;
        written = true;
    }
}

void writeField(DraftComponent& row, QStringView field, const QString& value, bool& written)
{
    if (field == u"source") {
        row.source = value;
        written = true;
    }
}

// The row type selects the writeField overload, so one template serves the different collections.
// False means that either the index or the field matched nothing, and the row is then unchanged.
template <class Row>
bool writeRowField(std::vector<Row>& rows, std::int64_t index, QStringView field,
                   const QString& value)
{
    Row* row = rowAt(rows, index);
    bool written = false;
    if (row)
        writeField(*row, field, value, written);
    return written;
}

// Name to value, where a later entry of a name replaces the value of the earlier one in place.
template <class V>
void putEntry(std::vector<std::pair<QString, V>>& entries, const QString& key, V value)
{
    // A linear search keeps the entries in the order of their first appearance: "sm"=4, "md"=8,
    // "sm"=6 ends as "sm"=6, "md"=8.
    for (auto& entry : entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries.emplace_back(key, std::move(value));
}

// Builds the saved form of the spacing or radius rows. Rows without a name or a usable number are
// skipped, so a later duplicate that does not parse leaves the earlier value of that name in
// place.
std::vector<std::pair<QString, Value>> tokenMap(const std::vector<DraftToken>& rows)
{
    std::vector<std::pair<QString, Value>> tokens;
    for (const DraftToken& row : rows) {
        const std::optional<QString> name = nonBlank(row.name);
        if (!name)
            continue;
        if (std::optional<Value> token = row.toToken())
            putEntry(tokens, *name, std::move(*token));
    }
    return tokens;
}

// The stored table of the size classes when any differs from its default, else nothing.
std::vector<std::pair<QString, double>> sizeClassTableIfChanged(const SizeClassNumbers& numbers,
                                                                const SizeClassNumbers& defaults)
{
    // The comparison is exact and covers the whole table. Changing a single class stores all of
    // them, and setting it back to its default makes the result empty again.
    if (numbers == defaults)
        return {};
    std::vector<std::pair<QString, double>> table;
    for (std::size_t i = 0; i < kDraftSizeClasses.size(); ++i)
        table.emplace_back(kDraftSizeClasses[i].toString(), numbers[i]);
    return table;
}

// Starts from the defaults, so a class missing from the stored table keeps its default, and names
// that are no size class are ignored. An empty table therefore gives the defaults, which matches
// what sizeClassTableIfChanged writes for an unchanged table.
SizeClassNumbers seededSizeClassTable(const std::vector<std::pair<QString, double>>& stored,
                                      const SizeClassNumbers& defaults)
{
    SizeClassNumbers numbers = defaults;
    std::array<bool, 3> seen{};
    for (const auto& [sizeClass, number] : stored) {
        const std::optional<std::size_t> index = draftSizeClassIndex(sizeClass);
        // The first entry of a class wins here, whereas putEntry lets the last one win.
        if (index && !seen[*index]) {
            numbers[*index] = number;
            seen[*index] = true;
        }
    }
    return numbers;
}

// Values go in as texts, so numbers of the draft appear in the snapshot as they were typed, not
// parsed.
Value textMap(std::initializer_list<std::pair<const char16_t*, QString>> entries)
{
    auto map = std::make_shared<ValueMap>();
    for (const auto& [key, text] : entries)
        map->insert(Value(key), Value(text));
    return Value(std::move(map));
}

// The order in which generateNeutrals fills the neutral tokens.
constexpr std::array<QStringView, 9> kNeutralTokens = {
    u"backgroundPage", u"backgroundSurface", u"backgroundElevated",
    u"textPrimary",    u"textSecondary",     u"textMuted",
    u"border",         u"onPrimary",         u"onAccent"};

// An empty text means that the palette has no such token; with repeated names the first one
// counts.
QString paletteColor(const std::vector<std::pair<QString, QString>>& palette, QStringView token)
{
    for (const auto& [name, color] : palette) {
        if (name == token)
            return color;
    }
    return QString();
}

// The draft and the sections share one slot but are replaced independently: a new draft leaves the
// sections as they are, and resetting the sections leaves the draft.
struct BrandKitEditingSlots {
    std::shared_ptr<BrandKitDraft> draft;
    EditorIslands sections;
};

BrandKitEditingSlots& editingSlots()
{
    return EngineContext::require().slot<BrandKitEditingSlots>();
}

} // namespace

// ---- Size classes, texts and numbers

std::optional<std::size_t> draftSizeClassIndex(QStringView name)
{
    // The match is exact, including case. The index found here is the position used in the
    // per-class texts of a token and in the breakpoint and responsive tables, so the order of
    // kDraftSizeClasses must agree with all of them.
    for (std::size_t i = 0; i < kDraftSizeClasses.size(); ++i) {
        if (kDraftSizeClasses[i] == name)
            return i;
    }
    return std::nullopt;
}

QString draftNumberText(double number)
{
    // The shortest text already writes whole numbers without a fraction part ("16") and negative
    // zero as "0".
    return formatShortestDouble(number);
}

// The integer parse comes first so that whole numbers stay integers: "16" gives the integer 16, "
// 16.5 " the decimal 16.5, and "abc" or an empty text gives none. With the order reversed, whole
// numbers would be saved as decimals.
std::optional<Value> parseDraftNumber(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (const std::optional<std::int64_t> integer = parseInteger(trimmed))
        return Value(*integer);
    if (const std::optional<double> decimal = parseFiniteDecimal(trimmed))
        return Value(*decimal);
    return std::nullopt;
}

// Roles that are in neither list count as neutrals, including an empty or unknown one. The roles
// that addColor assigns map back to their group: "primary" to brand, "success" to semantic,
// "neutral" to neutrals.
QString colorGroupOf(QStringView role)
{
    static const std::array<QStringView, 4> brand = {u"primary", u"accent", u"secondary", u"brand"};
    static const std::array<QStringView, 5> semantic = {u"success", u"warning", u"error", u"danger",
                                                        u"info"};
    if (std::find(brand.begin(), brand.end(), role) != brand.end())
        return u"brand"_qs;
    if (std::find(semantic.begin(), semantic.end(), role) != semantic.end())
        return u"semantic"_qs;
    return u"neutrals"_qs;
}

// ---- DraftToken

DraftToken DraftToken::fromValue(const QString& name, const Value& stored)
{
    // A plain number makes a single-value token. Anything else becomes a per-class token, and a
    // stored value that is neither a number nor a map ends with blank texts for the classes.
    if (stored.isNumber())
        return DraftToken{.classValues = std::nullopt, .name = name, .value = numberText(stored)};
    std::array<std::optional<double>, 3> numbers;
    if (stored.isMap()) {
        for (const auto& [key, number] : *stored.toMap()) {
            // Entries with a non-text key or a non-number value are passed over, so one odd entry
            // does not cost the other classes their numbers.
            if (!key.isString() || !number.isNumber())
                continue;
            if (const std::optional<std::size_t> index = draftSizeClassIndex(key.toString()))
                numbers[*index] = number.toNumber();
        }
    }
    return perClass(numbers, name);
}

DraftToken DraftToken::perClass(const std::array<std::optional<double>, 3>& numbersByClass,
                                const QString& name)
{
    SizeClassTexts texts;
    // A blank text stands for a class without a number. Zero is a number and is written as "0", so
    // the two stay distinct.
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = numbersByClass[i] ? draftNumberText(*numbersByClass[i]) : QString();
    return DraftToken{.classValues = texts, .name = name, .value = QString()};
}

// Switches between one value and one text per class. Expanding "8" gives "8" for the three classes
// and leaves value untouched. Collapsing keeps just the last class: with "4", "8", "12" the single
// value becomes "12" and the other two texts are lost.
void DraftToken::togglePerClass()
{
    if (!classValues) {
        const QString single = value.trimmed();
        classValues = SizeClassTexts{single, single, single};
        return;
    }
    const QString expanded = (*classValues)[2].trimmed();
    classValues.reset();
    // When the last class is blank, the value from before the expansion stays. A token that was
    // loaded in per-class form has no such value and collapses to an empty text.
    if (!expanded.isEmpty())
        value = expanded;
}

// Classes whose text is no number are left out of the map: "4", "", "8" saves two entries, and the
// blank class is absent on the next load too.
std::optional<Value> DraftToken::toToken() const
{
    if (!classValues)
        return parseDraftNumber(value);
    auto byClass = std::make_shared<ValueMap>();
    for (std::size_t i = 0; i < kDraftSizeClasses.size(); ++i) {
        if (std::optional<Value> number = parseDraftNumber((*classValues)[i]))
            byClass->insert(Value(kDraftSizeClasses[i].toString()), std::move(*number));
    }
    // A token without a single usable number gives none instead of an empty map, and tokenMap then
    // drops the row.
    if (byClass->empty())
        return std::nullopt;
    return Value(std::move(byClass));
}

// ---- DraftComponent

QString DraftComponent::macroName() const
{
    // Takes the word right after the first usable "@" at the start of a line, ignoring
    // indentation. "@MyComponent child" gives "MyComponent". The result is empty when there is
    // none, which keeps the component out of the save.
    for (const QString& line : source.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(u'@'))
            continue;
        // This view points into trimmed, so the name is copied out with toString before the loop
        // moves to the next line.
        const QStringView afterAt = QStringView(trimmed).mid(1);
        qsizetype end = 0;
        while (end < afterAt.size() && !afterAt[end].isSpace())
            ++end;
        const QString name = afterAt.left(end).toString();
        // A lone "@", or one followed by a space, names nothing, and the search goes on with the
        // lines below.
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

// ---- BrandKitDraft: loading and saving

const QString BrandKitDraft::kNewComponentSource =
    u"@MyComponent child\n  Container\n    $child"_qs;

// Replaces the kit's content with that of the view and discards unsaved edits. Lists are cleared
// before they are filled, so the same draft can be seeded again. The edit counter, usage, saving
// flag and problem text are not reset here.
void BrandKitDraft::seedFrom(const BrandKitView& view, const QString& uid)
{
    m_uid = uid;
    m_canDelete = true;
    m_name = view.name;
    // Absent optional values become empty texts here, and nonBlank in toSave turns them back into
    // absent ones.
    m_defaultFamily = view.fontFamily.value_or(QString());
    m_fontFamilyMono = view.fontFamilyMono.value_or(QString());

    m_colors.clear();
    for (const BrandKitColorToken& color : view.colors) {
        m_colors.push_back({.token = color.token,
                            .light = color.light.value_or(QString()),
                            .dark = color.dark.value_or(QString()),
                            .role = color.role});
    }

    m_styles.clear();
    for (const BrandKitTextStyleSpec& style : view.textStyles) {
        // Numbers turn into texts so that a half-typed entry can live in the draft. The style's
        // fontFamily stays optional, because none means that the style follows the default family.
        m_styles.push_back(
            {.name = style.name,
             .size = draftNumberText(style.size),
             .weight = style.weight ? intToText(*style.weight) : QString(),
             .lineHeight = style.lineHeight ? draftNumberText(*style.lineHeight) : QString(),
             .tracking = style.letterSpacing ? draftNumberText(*style.letterSpacing) : QString(),
             .color = style.color.value_or(QString()),
             .fontFamily = style.fontFamily});
    }

    // The components made from text styles are made again at save; only authored ones are kept.
    m_components.clear();
    for (const BrandKitComponentSpec& component : view.components) {
        if (!component.generated)
            m_components.push_back({.source = component.source});
    }

    m_spacing.clear();
    for (const auto& [name, stored] : view.spacing)
        m_spacing.push_back(DraftToken::fromValue(name, stored));
    m_radii.clear();
    for (const auto& [name, stored] : view.radii)
        m_radii.push_back(DraftToken::fromValue(name, stored));

    m_shadows.clear();
    for (const auto& [name, shadow] : view.shadows) {
        m_shadows.push_back({.name = name,
                             .x = shadow.x,
                             .y = shadow.y,
                             .blur = shadow.blur,
                             .spread = shadow.spread,
                             .color = shadow.color});
    }

    m_logos.clear();
    for (const BrandKitLogoSpec& logo : view.logos)
        m_logos.push_back(
            {.name = logo.name, .path = logo.path, .tint = logo.tint.value_or(QString())});

    m_fontAssets = view.fontAssets;
    m_iconSets = view.iconSets;
    m_breakpoints = seededSizeClassTable(view.breakpoints, kDraftDefaultBreakpoints);
    m_responsive = seededSizeClassTable(view.responsive, kDraftDefaultResponsive);

    m_voiceTone = view.voice.tone;
    // The words are shown as one comma-separated text; csvWords splits it again at save and trims
    // the space that the join adds.
    m_voiceForbidden = view.voice.forbidden.join(u", ");
    m_voiceKeywords = view.voice.keywords.join(u", ");
    m_voiceGood = view.voice.good;
    m_voiceBad = view.voice.bad;

    // The flags are set last and directly, not through markChanged, since loading is not an edit.
    // Listeners are told once, when the whole draft is consistent.
    m_loaded = true;
    m_dirty = false;
    notifyListeners();
}

// Builds the request from copies and leaves the draft alone, so rows that are skipped as
// incomplete remain in the editor for the person to finish.
BrandKitSaveRequest BrandKitDraft::toSave() const
{
    BrandKitSaveRequest request;
    request.uid = m_uid;
    request.name = m_name.trimmed();

    for (const DraftColor& color : m_colors) {
        const std::optional<QString> token = nonBlank(color.token);
        if (!token)
            continue;
        // A color needs just its token name; blank light and dark texts are saved as absent.
        // Repeated names are not merged here, unlike those of spacing, radii and shadows.
        request.colors.push_back({.token = *token,
                                  .light = nonBlank(color.light),
                                  .dark = nonBlank(color.dark),
                                  .role = color.role});
    }

    request.fontFamily = nonBlank(m_defaultFamily);
    request.fontFamilyMono = nonBlank(m_fontFamilyMono);
    // A font applied and later replaced or cleared stays in the draft until here.
    const QSet<QString> referenced = referencedFamilies();
    for (const auto& asset : m_fontAssets) {
        if (referenced.contains(asset.first))
            request.fontAssets.push_back(asset);
    }

    for (const DraftStyle& style : m_styles) {
        const std::optional<QString> name = nonBlank(style.name);
        // Name and size are required, so a size such as "abc" drops the whole style. The other
        // numbers are optional: an unreadable weight or line height is saved as absent and the
        // style stays.
        const std::optional<double> size = parseFiniteDecimal(style.size);
        if (!name || !size)
            continue;
        request.textStyles.push_back(
            {.name = *name,
             .size = *size,
             .weight = parseInteger(style.weight.trimmed()),
             .lineHeight = parseFiniteDecimal(style.lineHeight),
             .letterSpacing = parseFiniteDecimal(style.tracking),
             .fontFamily = style.fontFamily ? nonBlank(*style.fontFamily) : std::nullopt,
             .color = nonBlank(style.color)});
    }

    for (const DraftComponent& component : m_components) {
        const QString name = component.macroName();
        if (name.isEmpty() || component.source.trimmed().isEmpty())
            continue;
        QString source = component.source;
        // Only trailing white space is cut. Leading white space stays, so the indentation of the
        // source is not altered.
        qsizetype end = source.size();
        while (end > 0 && source[end - 1].isSpace())
            --end;
        source.truncate(end);
        request.components.push_back({.name = name, .source = source, .generated = false});
    }

    request.spacing = tokenMap(m_spacing);
    request.radii = tokenMap(m_radii);

    for (const DraftShadow& shadow : m_shadows) {
        const std::optional<QString> name = nonBlank(shadow.name);
        const std::optional<QString> color = nonBlank(shadow.color);
        if (!name || !color)
            continue;
        // Of shadows that share a name, the last complete one is saved, at the position of the
        // first.
        putEntry(request.shadows, *name,
                 BrandKitShadowSpec{.blur = shadow.blur,
                                    .color = *color,
                                    .spread = shadow.spread,
                                    .x = shadow.x,
                                    .y = shadow.y});
    }

    request.breakpoints = sizeClassTableIfChanged(m_breakpoints, kDraftDefaultBreakpoints);
    request.responsive = sizeClassTableIfChanged(m_responsive, kDraftDefaultResponsive);

    for (const DraftLogo& logo : m_logos) {
        const std::optional<QString> name = nonBlank(logo.name);
        const std::optional<QString> path = nonBlank(logo.path);
        if (!name || !path)
            continue;
        request.logos.push_back({.name = *name, .path = *path, .tint = nonBlank(logo.tint)});
    }

    request.voice = BrandKitVoiceSpec{.bad = nonBlankLines(m_voiceBad),
                                      .forbidden = csvWords(m_voiceForbidden),
                                      .good = nonBlankLines(m_voiceGood),
                                      .keywords = csvWords(m_voiceKeywords),
                                      .tone = m_voiceTone.trimmed()};
    request.icons = m_iconSets;
    return request;
}

// Describes the draft as it stands, including texts that toSave would refuse. A style named "body"
// with the size "abc" appears here with that text, though it would not be saved. Rows without a
// name are left out in both.
Value BrandKitDraft::contextSnapshot() const
{
    ValueList colors;
    for (const DraftColor& color : m_colors) {
        const QString token = color.token.trimmed();
        if (token.isEmpty())
            continue;
        colors.push_back(textMap({{u"token", token},
                                  {u"light", color.light.trimmed()},
                                  {u"dark", color.dark.trimmed()}}));
    }
    ValueList styles;
    for (const DraftStyle& style : m_styles) {
        const QString name = style.name.trimmed();
        if (name.isEmpty())
            continue;
        styles.push_back(textMap({{u"name", name},
                                  {u"fontFamily", style.fontFamily.value_or(QString())},
                                  {u"size", style.size.trimmed()},
                                  {u"weight", style.weight.trimmed()}}));
    }
    auto snapshot = std::make_shared<ValueMap>();
    snapshot->insert(Value(u"uid"), Value(m_uid));
    snapshot->insert(Value(u"name"), Value(m_name.trimmed()));
    snapshot->insert(Value(u"colors"), Value::list(std::move(colors)));
    snapshot->insert(Value(u"fontFamily"), Value(m_defaultFamily.trimmed()));
    snapshot->insert(Value(u"textStyles"), Value::list(std::move(styles)));
    return Value(std::move(snapshot));
}

void BrandKitDraft::setUsage(QStringList usage)
{
    m_usage = std::move(usage);
    notifyListeners();
}

void BrandKitDraft::setSaving(bool saving)
{
    m_saving = saving;
    notifyListeners();
}

void BrandKitDraft::setProblem(QString problem)
{
    // An unchanged text returns early, so setting the same problem again does not notify the
    // listeners.
    if (problem == m_problem)
        return;
    m_problem = std::move(problem);
    notifyListeners();
}

// Takes the edit count that belonged to the saved state. If the save was taken at count 5 and the
// person typed once more, the count is 6, so markSaved(5) leaves the draft dirty and the later
// edit still counts as unsaved. Listeners are told in both cases.
void BrandKitDraft::markSaved(std::uint64_t savedEdits)
{
    if (savedEdits == m_edits)
        m_dirty = false;
    notifyListeners();
}

// ---- BrandKitDraft: edits by path

void BrandKitDraft::setField(const QString& path, const QString& value)
{
    // The number of parts picks the target: "name" is a field of the kit, "voice.tone" a voice
    // text, "styles.0.size" a field of a row. Paths of one or two parts that match nothing, and
    // those of four or more, change nothing and do not mark an edit.
    const QStringList parts = path.split(u'.');
    if (parts.size() == 1) {
        QString* target = parts[0] == u"name"             ? &m_name
                          : parts[0] == u"fontFamily"     ? &m_defaultFamily
                          : parts[0] == u"fontFamilyMono" ? &m_fontFamilyMono
                                                          : nullptr;
        if (target) {
            *target = value;
            markChanged();
        }
        return;
    }
    if (parts.size() == 2) {
        if (parts[0] != u"voice")
            return;
        QString* target = parts[1] == u"tone"        ? &m_voiceTone
                          : parts[1] == u"forbidden" ? &m_voiceForbidden
                          : parts[1] == u"keywords"  ? &m_voiceKeywords
                                                     : nullptr;
        if (target) {
            *target = value;
            markChanged();
        }
        return;
    }
    if (parts.size() != 3)
        return;

    if (parts[0] == u"voice") {
        // "voice.good.2": the list, then the index.
        QStringList* list = voiceList(parts[1]);
        // A part that is no integer becomes -1, which the range check refuses, so it cannot be
        // mistaken for entry 0.
        const std::int64_t entry = parseInteger(parts[2]).value_or(-1);
        if (list && entry >= 0 && entry < list->size()) {
            (*list)[qsizetype(entry)] = value;
            markChanged();
            return;
        }
    }
    // A three-part path always counts as an edit, also when it names no row or field.
    writeRow(parts[0], parseInteger(parts[1]).value_or(-1), parts[2], value);
    markChanged();
}

// Stores directly the numbers that the draft keeps as doubles, namely the size-class tables and
// the shadow measures. The rest is formatted and handed to setField: 16.0 for "styles.0.size" is
// written as "16".
void BrandKitDraft::setNumber(const QString& path, double value)
{
    const QStringList parts = path.split(u'.');
    if (parts.size() == 3 && parts[0] == u"breakpoints") {
        if (const std::optional<std::size_t> sizeClass = draftSizeClassIndex(parts[1])) {
            // One path prefix serves two tables: "width" writes the breakpoints and "factor" the
            // responsive numbers, at the same class index.
            if (parts[2] == u"width" || parts[2] == u"factor") {
                (parts[2] == u"width" ? m_breakpoints : m_responsive)[*sizeClass] = value;
                markChanged();
                return;
            }
        }
    }
    if (parts.size() == 3 && parts[0] == u"shadows") {
        if (DraftShadow* shadow = rowAt(m_shadows, parseInteger(parts[1]).value_or(-1))) {
            double* target = parts[2] == u"x"        ? &shadow->x
                             : parts[2] == u"y"      ? &shadow->y
                             : parts[2] == u"blur"   ? &shadow->blur
                             : parts[2] == u"spread" ? &shadow->spread
                                                     : nullptr;
            if (target)
                *target = value;
            // Once the shadow row exists, the call counts as an edit even if the last part names
            // none of its four numbers.
            markChanged();
            return;
        }
    }
    // Sizes, weights and token values are texts in the draft.
    setField(path, draftNumberText(value));
}

// ---- BrandKitDraft: rows

void BrandKitDraft::addColor(QStringView group)
{
    // The role decides in which group colorGroupOf shows the new row, so it has to map back to the
    // group that was asked for. A group other than "brand" or "semantic" gives a neutral.
    const QString role = group == u"brand"      ? u"primary"_qs
                         : group == u"semantic" ? u"success"_qs
                                                : u"neutral"_qs;
    m_colors.push_back({.token = {}, .light = {}, .dark = {}, .role = role});
    markChanged();
}

void BrandKitDraft::removeColor(int index)
{
    if (eraseAt(m_colors, index))
        markChanged();
}

// Fills the neutral tokens for both modes from the primary and accent rows. Returns false, with
// nothing changed and no notification, when there is no primary row or neither of its colors can
// be read.
bool BrandKitDraft::generateNeutrals()
{
    // Finds the first row with that trimmed name. The pointer is good only until a row is added to
    // m_colors, since that may move the rows in memory.
    const auto rowFor = [this](QStringView token) -> DraftColor* {
        for (DraftColor& row : m_colors) {
            if (row.token.trimmed() == token)
                return &row;
        }
        return nullptr;
    };

    const DraftColor* primary = rowFor(u"primary");
    const std::optional<tk::Color> primaryLight =
        primary ? parseHexColor(primary->light) : std::nullopt;
    const std::optional<tk::Color> primaryDark =
        primary ? parseHexColor(primary->dark) : std::nullopt;
    // One readable mode is enough: with light "#336699" and a blank dark, both palettes start from
    // 336699.
    if (!primaryLight && !primaryDark)
        return false;
    // A primary given in one mode serves both.
    const tk::Color lightBase = primaryLight ? *primaryLight : *primaryDark;
    const tk::Color darkBase = primaryDark ? *primaryDark : *primaryLight;

    // Unlike the primary, an accent does not carry over to the other mode. Where it is missing or
    // unreadable, that mode uses its own primary base.
    const DraftColor* accent = rowFor(u"accent");
    const tk::Color lightAccent =
        (accent ? parseHexColor(accent->light) : std::nullopt).value_or(lightBase);
    const tk::Color darkAccent =
        (accent ? parseHexColor(accent->dark) : std::nullopt).value_or(darkBase);

    const auto light = generateNeutralsFromPrimary(
        {.primary = lightBase, .accent = lightAccent, .brightness = tk::Brightness::light});
    const auto dark = generateNeutralsFromPrimary(
        {.primary = darkBase, .accent = darkAccent, .brightness = tk::Brightness::dark});

    // Rows may be added in this loop, so the primary and accent pointers from above must not be
    // used from here on, and each token's row is looked up afresh.
    for (const QStringView token : kNeutralTokens) {
        const QString lightColor = paletteColor(light, token);
        const QString darkColor = paletteColor(dark, token);
        if (DraftColor* row = rowFor(token)) {
            // An existing row keeps its place and its role and gets both colors overwritten, so
            // running this again updates the neutrals instead of adding duplicates.
            row->light = lightColor;
            row->dark = darkColor;
        } else {
            m_colors.push_back({.token = token.toString(),
                                .light = lightColor,
                                .dark = darkColor,
                                .role = brandNeutralRole(token)});
        }
    }
    // Marked once after the loop, so filling the whole palette counts as one edit and listeners
    // never see it half done.
    markChanged();
    return true;
}

void BrandKitDraft::addStyle()
{
    m_styles.push_back({.name = u"body"_qs,
                        .size = u"16"_qs,
                        .weight = u"400"_qs,
                        .lineHeight = {},
                        .tracking = {},
                        .color = {},
                        .fontFamily = std::nullopt});
    markChanged();
}

void BrandKitDraft::removeStyle(int index)
{
    if (eraseAt(m_styles, index))
        markChanged();
}

void BrandKitDraft::addComponent()
{
    m_components.push_back({.source = kNewComponentSource});
    markChanged();
}

void BrandKitDraft::removeComponent(int index)
{
    if (eraseAt(m_components, index))
        markChanged();
}

void BrandKitDraft::addToken(QStringView kind)
{
    // New rows start with values that pass the checks of toSave, so they are saved even if the
    // person leaves them as they are. An unknown kind returns without marking an edit.
    if (kind == u"spacing")
        m_spacing.push_back({.classValues = std::nullopt, .name = u"sp-1"_qs, .value = u"4"_qs});
    else if (kind == u"radii")
        m_radii.push_back({.classValues = std::nullopt, .name = u"md"_qs, .value = u"8"_qs});
    else if (kind == u"shadows")
        m_shadows.push_back(
            {.name = u"sm"_qs, .x = 0, .y = 1, .blur = 2, .spread = 0, .color = u"#1F000000"_qs});
    else
        return;
    markChanged();
}

// Accepts any collection that removeRow knows, so colors, styles, logos and components can be
// removed by name as well as tokens.
void BrandKitDraft::removeToken(QStringView collection, int index)
{
    if (removeRow(collection, index))
        markChanged();
}

void BrandKitDraft::toggleTokenPerClass(QStringView collection, int index)
{
    // Just spacing and radii have a per-class form. Any other collection, or an index out of
    // range, ends without an edit.
    std::vector<DraftToken>* rows = collection == u"spacing" ? &m_spacing
                                    : collection == u"radii" ? &m_radii
                                                             : nullptr;
    DraftToken* token = rows ? rowAt(*rows, index) : nullptr;
    if (!token)
        return;
    token->togglePerClass();
    markChanged();
}

// ---- BrandKitDraft: fonts and icons

void BrandKitDraft::applyStyleFont(int index, const QString& family, const QString& assetPath)
{
    // The style is checked before the font is recorded, so a wrong index does not leave an unused
    // font file in the draft.
    DraftStyle* style = rowAt(m_styles, index);
    if (!style)
        return;
    style->fontFamily = family;
    setFontAsset(family, assetPath);
    markChanged();
}

void BrandKitDraft::clearStyleFont(int index)
{
    DraftStyle* style = rowAt(m_styles, index);
    if (!style)
        return;
    // The font file stays in fontAssets; the save drops it when nothing uses it any more.
    style->fontFamily.reset();
    markChanged();
}

void BrandKitDraft::applyDefaultFont(const QString& family, const QString& assetPath)
{
    m_defaultFamily = family;
    setFontAsset(family, assetPath);
    markChanged();
}

void BrandKitDraft::applyIconSet(const QString& family, const QString& path, const QString& slug)
{
    // The slug identifies an icon set. Applying one that is already there removes the old entry
    // and adds the new one at the end, so its index can change.
    std::erase_if(m_iconSets, [&](const BrandKitIconSet& set) { return set.slug == slug; });
    m_iconSets.push_back({.family = family, .path = path, .slug = slug, .styled = false});
    markChanged();
}

void BrandKitDraft::removeIconSet(int index)
{
    if (eraseAt(m_iconSets, index))
        markChanged();
}

// The family that a style is drawn with: its own when that is not blank, otherwise the default.
// The result is empty for an index out of range or when no default is set.
QString BrandKitDraft::resolvedFamily(int index) const
{
    if (index < 0 || index >= int(m_styles.size()))
        return QString();
    const DraftStyle& style = m_styles[std::size_t(index)];
    if (style.fontFamily) {
        const QString own = style.fontFamily->trimmed();
        if (!own.isEmpty())
            return own;
    }
    return m_defaultFamily.trimmed();
}

QSet<QString> BrandKitDraft::referencedFamilies() const
{
    // Names are trimmed and blank ones left out, so a style whose own family is only spaces refers
    // to no font.
    QSet<QString> families;
    if (const std::optional<QString> family = nonBlank(m_defaultFamily))
        families.insert(*family);
    for (const DraftStyle& style : m_styles) {
        if (!style.fontFamily)
            continue;
        if (const std::optional<QString> family = nonBlank(*style.fontFamily))
            families.insert(*family);
    }
    return families;
}

// ---- BrandKitDraft: private

void BrandKitDraft::markChanged()
{
    // The flag and the counter change before the notification, so a listener that reads the draft
    // sees the new state. The counter only grows, which is what lets markSaved tell an old state
    // from the current one.
    m_dirty = true;
    ++m_edits;
    notifyListeners();
}

// Keeps one path for each family: applying a family again replaces its path. It does not mark an
// edit, so its callers do that after they have set the family too.
void BrandKitDraft::setFontAsset(const QString& family, const QString& assetPath)
{
    putEntry(m_fontAssets, family, assetPath);
}

bool BrandKitDraft::writeRow(QStringView collection, std::int64_t index, QStringView field,
                             const QString& value)
{
    // The collection names are those used as the first part of a path in setField. A new
    // collection needs a branch here and in removeRow, and a writeField overload for its row type.
    if (collection == u"colors")
        return writeRowField(m_colors, index, field, value);
    if (collection == u"styles")
        return writeRowField(m_styles, index, field, value);
    if (collection == u"spacing")
        return writeRowField(m_spacing, index, field, value);
    if (collection == u"radii")
        return writeRowField(m_radii, index, field, value);
    if (collection == u"shadows")
        return writeRowField(m_shadows, index, field, value);
    if (collection == u"logos")
        return writeRowField(m_logos, index, field, value);
    if (collection == u"components")
        return writeRowField(m_components, index, field, value);
    return false;
}

bool BrandKitDraft::removeRow(QStringView collection, int index)
{
    if (collection == u"colors")
        return eraseAt(m_colors, index);
    if (collection == u"styles")
        return eraseAt(m_styles, index);
    if (collection == u"spacing")
        return eraseAt(m_spacing, index);
    if (collection == u"radii")
        return eraseAt(m_radii, index);
    if (collection == u"shadows")
        return eraseAt(m_shadows, index);
    if (collection == u"logos")
        return eraseAt(m_logos, index);
    if (collection == u"components")
        return eraseAt(m_components, index);
    return false;
}

// Gives a pointer to the draft's own list so that setField can write an entry in place; null for a
// name other than "good" or "bad".
QStringList* BrandKitDraft::voiceList(QStringView which)
{
    if (which == u"good")
        return &m_voiceGood;
    if (which == u"bad")
        return &m_voiceBad;
    return nullptr;
}

// ---- The engine's slots

std::shared_ptr<BrandKitDraft> currentDraft()
{
    return editingSlots().draft;
}

void setCurrentDraft(std::shared_ptr<BrandKitDraft> draft)
{
    // The slot shares ownership, so a draft stays alive at least as long as it is the current one.
    // Passing null empties the slot.
    editingSlots().draft = std::move(draft);
}

// Returns a reference into the slot, not a copy. setSections and resetSections assign to that same
// object, so a caller that needs the old sections must copy them first.
const EditorIslands& BrandKitEditing::sections()
{
    return editingSlots().sections;
}

void BrandKitEditing::setSections(EditorIslands sections)
{
    editingSlots().sections = std::move(sections);
}

void BrandKitEditing::resetSections()
{
    editingSlots().sections = EditorIslands();
}

} // namespace quorl
