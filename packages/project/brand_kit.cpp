/*
 * Reads a brand kit from a JSON object and writes it back. BrandKit::fromJson() hands each part to
 * a helper or to the record type's own fromJson(), and toJson() mirrors this. Reading has two
 * levels of strictness: some parts report an error, which ends the whole read, while others
 * silently drop what they cannot use. Writing leaves out most empty parts, so an absent part and
 * an empty one look the same in the result.
 */
#include "project/brand_kit.h"

#include "base/value_fields.h"
#include "base/value_text.h"
#include "project/json_fields.h"

#include <QHashFunctions>

namespace quorl {

namespace {

using namespace json_fields;
using namespace value_fields;

// Passed to the field readers as the name of the document being read.
constexpr QStringView kBrandKitFile = u"brandkit.json";

// Keys of a value map need not be text; a text key is used as it is and any other is converted.
QString keyText(const Value& key)
{
    return key.isString() ? key.toString() : valueToText(key);
}

// The numeric entries of an object; empty for anything else.
ValueMap numberMap(const Value& value)
{
    ValueMap numbers;
    if (const ValueMap* object = mapOf(value)) {
        for (const auto& [key, number] : *object) {
            // Entries that are not numbers are dropped without an error. The value is kept as it
            // came, so an integer is not turned into a fraction.
            if (number.isNumber())
                numbers.insert(keyText(key), number);
        }
    }
    return numbers;
}

// Spacing and radii: a number per token, or a non-empty object of numbers per window class.
ValueMap sizeTokenMap(const Value& value)
{
    ValueMap tokens;
    const ValueMap* object = mapOf(value);
    if (!object)
        return tokens;
    for (const auto& [key, token] : *object) {
        if (token.isNumber()) {
            tokens.insert(keyText(key), token);
        } else if (token.isMap()) {
            // For {"md": 8, "lg": {"compact": 4, "wide": "x"}, "xl": {}} the result is md 8 and lg
            // {"compact": 4}. The text inside lg is dropped, and xl goes because no number is left
            // in it.
            ValueMap perClass = numberMap(token);
            if (!perClass.empty())
                tokens.insert(keyText(key), objectValue(std::move(perClass)));
        }
    }
    return tokens;
}

// Works for any sequence whose elements have toJson(); the order is kept.
template <class Records> Value recordList(const Records& records)
{
    ValueList items;
    for (const auto& record : records)
        items.push_back(record.toJson());
    return Value::list(std::move(items));
}

// Returns the value itself and not a converted number, so whole and fractional numbers keep their
// kind when written back.
Value numberOr0(const Value& value)
{
    return value.isNumber() ? value : Value(0);
}

// An absent list gives no colors and items that are not objects are skipped. An object with a bad
// field is different: its error ends the read of the whole kit.
Result<std::vector<BrandColor>> readColors(const ValueMap& map)
{
    TRY_ASSIGN(items, listOrAbsent(map, u"colors", kBrandKitFile));
    std::vector<BrandColor> colors;
    if (!items)
        return colors;
    for (const Value& item : *items) {
        if (const ValueMap* object = mapOf(item)) {
            TRY_ASSIGN(color, BrandColor::fromJson(*object));
            colors.push_back(std::move(color));
        }
    }
    return colors;
}

// Anything but an object counts as no typography. An error inside an object is passed on.
Result<std::optional<BrandKitTypography>> readTypography(const Value& value)
{
    const ValueMap* object = mapOf(value);
    if (!object)
        return std::optional<BrandKitTypography>();
    TRY_ASSIGN(typography, BrandKitTypography::fromJson(*object));
    return std::optional<BrandKitTypography>(std::move(typography));
}

// Cannot fail: a shadow that BrandShadowSpec::fromJson() rejects is left out and the others stay.
NamedEntries<BrandShadowSpec> readShadows(const Value& value)
{
    NamedEntries<BrandShadowSpec> shadows;
    if (const ValueMap* object = mapOf(value)) {
        for (const auto& [key, spec] : *object) {
            if (std::optional<BrandShadowSpec> shadow = BrandShadowSpec::fromJson(spec))
                shadows.emplace_back(keyText(key), std::move(*shadow));
        }
    }
    return shadows;
}

// Follows the same rules as readColors(): skip what is not an object, pass on the error of one
// that is.
Result<std::vector<BrandLogo>> readLogos(const ValueMap& map)
{
    TRY_ASSIGN(items, listOrAbsent(map, u"logos", kBrandKitFile));
    std::vector<BrandLogo> logos;
    if (!items)
        return logos;
    for (const Value& item : *items) {
        if (const ValueMap* object = mapOf(item)) {
            TRY_ASSIGN(logo, BrandLogo::fromJson(*object));
            logos.push_back(std::move(logo));
        }
    }
    return logos;
}

// Keeps the order of the list and drops items that are not text or are empty.
Result<QStringList> readVoiceTone(const ValueMap& map)
{
    TRY_ASSIGN(items, listOrAbsent(map, u"voiceTone", kBrandKitFile));
    if (!items)
        return QStringList();
    QStringList tone;
    for (const Value& item : *items) {
        if (std::optional<QString> word = nonEmptyTextOf(item))
            tone << *word;
    }
    return tone;
}

// For records whose fromJson() takes any value and answers with an optional, so one bad item costs
// only itself. Colors and logos report errors instead and therefore have readers of their own.
template <class Record>
Result<std::vector<Record>> readRecords(const ValueMap& map, QStringView key)
{
    TRY_ASSIGN(items, listOrAbsent(map, key, kBrandKitFile));
    std::vector<Record> records;
    if (!items)
        return records;
    for (const Value& item : *items) {
        if (std::optional<Record> record = Record::fromJson(item))
            records.push_back(std::move(*record));
    }
    return records;
}

} // namespace

// BrandColor

Result<BrandColor> BrandColor::fromJson(const ValueMap& map)
{
    TRY_ASSIGN(role, textOrAbsent(map, u"role", kBrandKitFile));
    TRY_ASSIGN(light, textOrAbsent(map, u"light", kBrandKitFile));
    TRY_ASSIGN(dark, textOrAbsent(map, u"dark", kBrandKitFile));
    // A missing token becomes empty text and the color is kept; only role, light and dark can
    // cause an error. The values are matched to the fields by position, so their order must follow
    // the struct.
    return BrandColor{textOf(field(map, u"token")).value_or(QString()), std::move(role),
                      std::move(light), std::move(dark)};
}

Value BrandColor::toJson() const
{
    ValueMap object;
    // The token is written even when empty, unlike the optional fields after it.
    object.insert(QStringLiteral("token"), token);
    if (role)
        object.insert(QStringLiteral("role"), *role);
    if (light)
        object.insert(QStringLiteral("light"), *light);
    if (dark)
        object.insert(QStringLiteral("dark"), *dark);
    return objectValue(std::move(object));
}

// BrandKitTypography

Result<BrandKitTypography> BrandKitTypography::fromJson(const ValueMap& map)
{
    BrandKitTypography typography;
    TRY_ASSIGN(fontFamily, textOrAbsent(map, u"fontFamily", kBrandKitFile));
    TRY_ASSIGN(fontFamilyMono, textOrAbsent(map, u"fontFamilyMono", kBrandKitFile));
    typography.fontFamily = std::move(fontFamily);
    typography.fontFamilyMono = std::move(fontFamilyMono);
    // The scale is read leniently: a value that is not an object gives an empty map.
    typography.scale = numberMap(field(map, u"scale"));
    if (const ValueMap* styles = mapOf(field(map, u"styles"))) {
        for (const auto& [key, value] : *styles) {
            // There are two kinds of refusal here: an error ends the read, while an empty result
            // just leaves this style out.
            TRY_ASSIGN(style, BrandTextStyle::fromJson(value));
            if (style)
                typography.styles.emplace_back(keyText(key), std::move(*style));
        }
    }
    if (const ValueMap* assets = mapOf(field(map, u"fontAssets"))) {
        for (const auto& [key, value] : *assets) {
            // Kept untrimmed; only a blank path is dropped.
            if (value.isString() && !value.toString().trimmed().isEmpty())
                typography.fontAssets.emplace_back(keyText(key), value.toString());
        }
    }
    return typography;
}

Value BrandKitTypography::toJson() const
{
    ValueMap object;
    if (fontFamily)
        object.insert(QStringLiteral("fontFamily"), *fontFamily);
    if (fontFamilyMono)
        object.insert(QStringLiteral("fontFamilyMono"), *fontFamilyMono);
    // The map is copied because this method is const and the kit keeps its own; maps built here
    // for writing are moved instead.
    if (!scale.empty())
        object.insert(QStringLiteral("scale"), copiedObjectValue(scale));
    if (!styles.empty()) {
        ValueMap written;
        for (const auto& [name, style] : styles)
            written.insert(name, style.toJson());
        object.insert(QStringLiteral("styles"), objectValue(std::move(written)));
    }
    if (!fontAssets.empty()) {
        ValueMap written;
        for (const auto& [name, path] : fontAssets)
            written.insert(name, path);
        object.insert(QStringLiteral("fontAssets"), objectValue(std::move(written)));
    }
    return objectValue(std::move(object));
}

// Must cover each field that toJson() writes, since BrandKit::toJson() drops a typography that is
// empty by this test. A field added to one and not the other could be lost on saving.
bool BrandKitTypography::isEmpty() const
{
    return !fontFamily && !fontFamilyMono && scale.empty() && styles.empty() && fontAssets.empty();
}

// BrandShadowSpec

std::optional<BrandShadowSpec> BrandShadowSpec::fromJson(const Value& value)
{
    const ValueMap* object = mapOf(value);
    if (!object)
        return std::nullopt;
    const std::optional<QString> color = nonEmptyTextOf(field(*object, u"color"));
    // The color is the one required field. A shadow of {"color": "#000", "blur": "4"} is kept with
    // blur 0, because the text "4" is not a number.
    if (!color)
        return std::nullopt;
    return BrandShadowSpec{numberOr0(field(*object, u"x")), numberOr0(field(*object, u"y")),
                           numberOr0(field(*object, u"blur")), numberOr0(field(*object, u"spread")),
                           *color};
}

Value BrandShadowSpec::toJson() const
{
    ValueMap object;
    // All five fields are written, zeros included.
    object.insert(QStringLiteral("x"), x);
    object.insert(QStringLiteral("y"), y);
    object.insert(QStringLiteral("blur"), blur);
    object.insert(QStringLiteral("spread"), spread);
    object.insert(QStringLiteral("color"), color);
    return objectValue(std::move(object));
}

// Lets shadows be used in Qt's hashed containers. Those need equal shadows to give equal hashes,
// so this has to stay in step with the type's equality.
std::size_t qHash(const BrandShadowSpec& shadow, std::size_t seed)
{
    return qHashMulti(seed, shadow.x.hash(), shadow.y.hash(), shadow.blur.hash(),
                      shadow.spread.hash(), shadow.color);
}

// BrandVoice

BrandVoice BrandVoice::fromJson(const ValueMap& map)
{
    // Cannot fail; missing parts become empty. The last four fields are filled by position from
    // lists of the same type, so swapping two of them would still compile and mix up their
    // meaning.
    return BrandVoice{textOf(field(map, u"tone")).value_or(QString()),
                      nonEmptyTextsOf(field(map, u"forbidden")),
                      nonEmptyTextsOf(field(map, u"keywords")),
                      nonEmptyTextsOf(field(map, u"good")), nonEmptyTextsOf(field(map, u"bad"))};
}

Value BrandVoice::toJson() const
{
    ValueMap object;
    if (!tone.isEmpty())
        object.insert(QStringLiteral("tone"), tone);
    // Pairs each key with a pointer to its list, so no list is copied. The keys must match those
    // read in fromJson().
    const std::pair<const char16_t*, const QStringList*> lists[] = {
        {u"forbidden", &forbidden}, {u"keywords", &keywords}, {u"good", &good}, {u"bad", &bad}};
    for (const auto& [key, list] : lists) {
        if (!list->isEmpty())
            object.insert(QString::fromUtf16(key), textListValue(*list));
    }
    return objectValue(std::move(object));
}

// Decides whether BrandKit::toJson() writes the voice at all, so it has to look at every field
// that is written.
bool BrandVoice::isEmpty() const
{
    return tone.isEmpty() && forbidden.isEmpty() && keywords.isEmpty() && good.isEmpty() &&
           bad.isEmpty();
}

// BrandComponent

std::optional<BrandComponent> BrandComponent::fromJson(const Value& value)
{
    const ValueMap* object = mapOf(value);
    if (!object)
        return std::nullopt;
    const std::optional<QString> name = nonEmptyTextOf(field(*object, u"name"));
    const std::optional<QString> source = textOf(field(*object, u"source"));
    // The name must be non-empty, but the source only has to be text: an empty source is accepted
    // and a missing one is not.
    if (!name || !source)
        return std::nullopt;
    return BrandComponent{*name, *source};
}

Value BrandComponent::toJson() const
{
    ValueMap object;
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("source"), source);
    return objectValue(std::move(object));
}

// BrandIconFont

std::optional<BrandIconFont> BrandIconFont::fromJson(const Value& value)
{
    const ValueMap* object = mapOf(value);
    if (!object)
        return std::nullopt;
    const std::optional<QString> slug = nonEmptyTextOf(field(*object, u"slug"));
    const std::optional<QString> family = nonEmptyTextOf(field(*object, u"family"));
    const std::optional<QString> path = nonEmptyTextOf(field(*object, u"path"));
    // All three texts are required; without any one of them the whole icon font is dropped.
    if (!slug || !family || !path)
        return std::nullopt;
    const Value styled = field(*object, u"styled");
    // Only a real boolean true counts. The number 1 or the text "true" gives false.
    return BrandIconFont{*slug, *family, *path, styled.isBool() && styled.toBool()};
}

Value BrandIconFont::toJson() const
{
    ValueMap object;
    object.insert(QStringLiteral("slug"), slug);
    object.insert(QStringLiteral("family"), family);
    object.insert(QStringLiteral("path"), path);
    // Left out when false, which is how fromJson() reads an absent field.
    if (styled)
        object.insert(QStringLiteral("styled"), true);
    return objectValue(std::move(object));
}

// BrandKit

Result<BrandKit> BrandKit::fromJson(const ValueMap& map)
{
    BrandKit kit;
    const Value schemaVersion = field(map, u"schemaVersion");
    // A missing version, or one that is not an integer, is read as 1.
    kit.schemaVersion = schemaVersion.isInt() ? schemaVersion.toInt() : 1;
    const std::optional<QString> uid = nonEmptyTextOf(field(map, u"uid"));
    // The uid is the only field a kit cannot do without, and it is checked before the larger parts
    // are read.
    if (!uid)
        return formatError(QStringLiteral("brandkit.json: missing a non-empty \"uid\"."));
    kit.uid = *uid;
    kit.name = textOf(field(map, u"name")).value_or(QString());
    // From here on the first error returns at once, so the caller gets either a complete kit or
    // the error, never a half-filled one.
    TRY_ASSIGN(colors, readColors(map));
    kit.colors = std::move(colors);
    TRY_ASSIGN(typography, readTypography(field(map, u"typography")));
    kit.typography = std::move(typography);
    kit.spacing = sizeTokenMap(field(map, u"spacing"));
    kit.radii = sizeTokenMap(field(map, u"radii"));
    kit.shadows = readShadows(field(map, u"shadows"));
    kit.breakpoints = numberMap(field(map, u"breakpoints"));
    kit.responsive = numberMap(field(map, u"responsive"));
    TRY_ASSIGN(logos, readLogos(map));
    kit.logos = std::move(logos);
    TRY_ASSIGN(voiceTone, readVoiceTone(map));
    kit.voiceTone = std::move(voiceTone);
    // The voice stays absent if the field is not an object; an empty object gives a voice that is
    // present but empty.
    if (const ValueMap* voice = mapOf(field(map, u"voice")))
        kit.voice = BrandVoice::fromJson(*voice);
    TRY_ASSIGN(components, readRecords<BrandComponent>(map, u"components"));
    kit.components = std::move(components);
    TRY_ASSIGN(icons, readRecords<BrandIconFont>(map, u"icons"));
    kit.icons = std::move(icons);
    return kit;
}

Value BrandKit::toJson() const
{
    ValueMap object;
    // Version 1 is not written because fromJson() assumes it when the field is absent.
    if (schemaVersion != 1)
        object.insert(QStringLiteral("schemaVersion"), schemaVersion);
    object.insert(QStringLiteral("uid"), uid);
    if (!name.isEmpty())
        object.insert(QStringLiteral("name"), name);
    if (!colors.empty())
        object.insert(QStringLiteral("colors"), recordList(colors));
    // Both tests are needed: a typography can be present with nothing in it, and would otherwise
    // be written as an empty object.
    if (typography && !typography->isEmpty())
        object.insert(QStringLiteral("typography"), typography->toJson());
    if (!spacing.empty())
        object.insert(QStringLiteral("spacing"), copiedObjectValue(spacing));
    if (!radii.empty())
        object.insert(QStringLiteral("radii"), copiedObjectValue(radii));
    if (!shadows.empty()) {
        ValueMap written;
        for (const auto& [shadowName, shadow] : shadows)
            written.insert(shadowName, shadow.toJson());
        object.insert(QStringLiteral("shadows"), objectValue(std::move(written)));
    }
    if (!breakpoints.empty())
        object.insert(QStringLiteral("breakpoints"), copiedObjectValue(breakpoints));
    if (!responsive.empty())
        object.insert(QStringLiteral("responsive"), copiedObjectValue(responsive));
    if (!logos.empty())
        object.insert(QStringLiteral("logos"), recordList(logos));
    if (!voiceTone.isEmpty())
        object.insert(QStringLiteral("voiceTone"), textListValue(voiceTone));
    // An empty voice is left out in the same way, so it is absent after the kit is read again.
    if (voice && !voice->isEmpty())
        object.insert(QStringLiteral("voice"), voice->toJson());
    if (!components.empty())
        object.insert(QStringLiteral("components"), recordList(components));
    if (!icons.empty())
        object.insert(QStringLiteral("icons"), recordList(icons));
    return objectValue(std::move(object));
}

// The edit replaces the fields it carries and is not merged with the old ones: an empty color list
// in it gives a copy without colors.
BrandKit BrandKit::copyWith(Edit edit) const
{
    BrandKit copy;
    // Version and uid come from this kit and not from the edit, so the copy keeps its identity.
    copy.schemaVersion = schemaVersion;
    copy.uid = uid;
    copy.name = std::move(edit.name);
    copy.colors = std::move(edit.colors);
    copy.typography = std::move(edit.typography);
    copy.spacing = std::move(edit.spacing);
    copy.radii = std::move(edit.radii);
    copy.shadows = std::move(edit.shadows);
    copy.breakpoints = std::move(edit.breakpoints);
    copy.responsive = std::move(edit.responsive);
    copy.logos = std::move(edit.logos);
    copy.components = std::move(edit.components);
    copy.icons = std::move(edit.icons);
    // An edit without a voice keeps the present one. To clear it, the edit has to carry an empty
    // voice, which toJson() then leaves out.
    copy.voice = edit.voice ? std::move(edit.voice) : voice;
    return copy;
}

} // namespace quorl
