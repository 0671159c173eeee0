/*
 * Converts the decoded top-level object of a project manifest to the typed record and back, and
 * builds changed copies of that record. Reading sends each checked key through its own small
 * reader; the first error ends the read, so a partly filled manifest is not returned. Keys outside
 * the known list are carried in otherKeys and put back on writing. A new key therefore needs three
 * places that agree: the known list, the read and the write.
 */
#include "project/project_manifest.h"

#include "base/value_fields.h"
#include "project/json_fields.h"
#include "project/project_domains.h"

#include <array>

namespace quorl {

namespace {

using namespace json_fields;
using namespace value_fields;

// Every key the manifest reads; the others are kept as they are.
constexpr std::array<QStringView, 15> kKnownKeys{
    u"schemaVersion", u"title",    u"version",     u"entry",          u"docs",
    u"theme",         u"locales",  u"designWidth", u"configurations", u"domains",
    u"remote",        u"brandKit", u"minRuntime",  u"update",         u"git"};

bool isKnownKey(const Value& key)
{
    // Map keys are Values and need not be text; one of another type counts as unknown and is kept
    // in otherKeys.
    if (!key.isString())
        return false;
    for (QStringView known : kKnownKeys) {
        if (key.toString() == known)
            return true;
    }
    return false;
}

tl::unexpected<Error> manifestError(const char16_t* message)
{
    // The file name is put in front here, so the readers pass only the rest of the sentence.
    return formatError(QStringLiteral("project.json: ") + QString::fromUtf16(message));
}

Result<std::int64_t> readSchemaVersion(const Value& value)
{
    // The default must stay the same as the one toJson tests for: version 1 is left out of the
    // file and has to read as 1 again.
    if (value.isNull())
        return 1;
    // A number written with a fraction part ("2.0") is not an integer.
    if (!value.isInt())
        return manifestError(u"\"schemaVersion\" must be an integer.");
    return value.toInt();
}

Result<std::vector<BuildConfiguration>> readConfigurations(const Value& value)
{
    std::vector<BuildConfiguration> configurations;
    if (value.isNull())
        return configurations;
    // A wrong type is refused, not taken as an empty list: toJson always writes this key, so the
    // next save would replace the file's content with [].
    if (!value.isList())
        return manifestError(u"\"configurations\" must be a list.");
    for (const Value& item : *value.toList()) {
        const ValueMap* object = mapOf(item);
        if (!object)
            return manifestError(u"each configuration must be an object.");
        // An error in one configuration ends the whole read; the list is not returned with that
        // item left out.
        TRY_ASSIGN(configuration, BuildConfiguration::fromJson(*object));
        configurations.push_back(std::move(configuration));
    }
    return configurations;
}

Result<std::optional<double>> readDesignWidth(const Value& value)
{
    if (value.isNull())
        return std::optional<double>();
    if (!value.isNumber())
        return manifestError(u"\"designWidth\" must be a number.");
    // The negated form also catches NaN, which a test for "<= 0" would let through. Widths of 0 or
    // -5 read as absent without an error, while 360.5 is kept.
    if (!(value.toNumber() > 0))
        return std::optional<double>();
    return std::optional<double>(value.toNumber());
}

Result<std::optional<QStringList>> readDocs(const Value& value)
{
    if (value.isNull())
        return std::optional<QStringList>();
    if (!value.isList())
        return manifestError(u"\"docs\" must be a list of paths.");
    // The optional is set even for an empty list, and toJson tests only whether it is set, so []
    // is written back as [] and does not turn into a missing key.
    return std::optional<QStringList>(nonEmptyTextsOf(value));
}

Result<QStringList> readDomains(const Value& value)
{
    QStringList domains;
    if (value.isNull())
        return domains;
    if (!value.isList())
        return manifestError(u"\"domains\" must be a list of host names.");
    for (const Value& item : *value.toList()) {
        // A non-text item is skipped, although a wrong type for the list itself is an error. The
        // skipped item is not in otherKeys either, so the next save drops it.
        if (!item.isString())
            continue;
        const QString domain = normalizeProjectDomain(item.toString());
        // Duplicates are looked for after normalising, so two spellings of one host give a single
        // entry at the place of the first. Items that normalise to nothing are left out.
        if (!domain.isEmpty() && !domains.contains(domain))
            domains << domain;
    }
    return domains;
}

std::optional<QString> readTitle(const Value& value)
{
    const std::optional<QString> title = textOf(value);
    // A title of blanks alone counts as none, and "  Shop " is stored as "Shop". Saving then
    // writes the trimmed text.
    if (!title || title->trimmed().isEmpty())
        return std::nullopt;
    return title->trimmed();
}

Result<std::optional<std::int64_t>> readMinRuntime(const Value& value)
{
    if (value.isNull())
        return std::optional<std::int64_t>();
    // Unlike "schemaVersion", a number with a fraction is accepted and cut towards zero, so 3.7
    // reads as 3.
    if (const std::optional<std::int64_t> minRuntime = truncatedInteger(value))
        return minRuntime;
    // Only numbers that truncatedInteger refused get this far, which is why the message speaks of
    // the range and not of the type.
    if (value.isNumber())
        return typeError(QStringLiteral("project.json: \"minRuntime\" is out of range."));
    return typeError(QStringLiteral("project.json: \"minRuntime\" must be a number, got ") +
                     typeDisplayName(value) + u'.');
}

} // namespace

Result<ProjectManifest> ProjectManifest::fromJson(const ValueMap& map)
{
    ProjectManifest manifest;
    // The order of these reads decides which mistake is reported: with both "schemaVersion" and
    // "domains" mistyped, the caller hears only of "schemaVersion".
    TRY_ASSIGN(schemaVersion, readSchemaVersion(field(map, u"schemaVersion")));
    TRY_ASSIGN(configurations, readConfigurations(field(map, u"configurations")));
    TRY_ASSIGN(designWidth, readDesignWidth(field(map, u"designWidth")));
    TRY_ASSIGN(docs, readDocs(field(map, u"docs")));
    TRY_ASSIGN(domains, readDomains(field(map, u"domains")));
    manifest.schemaVersion = schemaVersion;
    manifest.configurations = std::move(configurations);
    manifest.designWidth = designWidth;
    manifest.docs = std::move(docs);
    manifest.domains = std::move(domains);
    // The readers that give a plain optional, such as those for the title, theme, locales, update
    // and git, cannot fail the read. A mistyped value there becomes an absent field.
    manifest.title = readTitle(field(map, u"title"));
    manifest.version = nonEmptyTextOf(field(map, u"version"));
    manifest.entry = nonEmptyTextOf(field(map, u"entry"));
    manifest.theme = ProjectTheme::fromJson(field(map, u"theme"));
    manifest.locales = ProjectLocales::fromJson(field(map, u"locales"));
    TRY_ASSIGN(remote, ProjectRemote::fromJson(field(map, u"remote")));
    TRY_ASSIGN(brandKit, ArtifactRef::fromJson(field(map, u"brandKit")));
    manifest.remote = std::move(remote);
    manifest.brandKit = std::move(brandKit);
    manifest.update = ProjectUpdateSettings::fromJson(field(map, u"update"));
    manifest.git = ProjectGit::fromJson(field(map, u"git"));
    TRY_ASSIGN(minRuntime, readMinRuntime(field(map, u"minRuntime")));
    manifest.minRuntime = minRuntime;
    for (const auto& [key, value] : map) {
        // Keys are sorted by name alone, whether or not their value was usable. With "theme": 5
        // the theme is absent and the key is not kept here, so it is gone after the next save.
        if (!isKnownKey(key))
            manifest.otherKeys.insert(key, value);
    }
    return manifest;
}

Value ProjectManifest::toJson() const
{
    ValueMap object;
    // The order of the insertions below is the order of the keys in the saved object, so moving a
    // block changes the file.
    if (schemaVersion != 1)
        object.insert(QStringLiteral("schemaVersion"), schemaVersion);
    if (title)
        object.insert(QStringLiteral("title"), *title);
    if (version)
        object.insert(QStringLiteral("version"), *version);
    if (entry)
        object.insert(QStringLiteral("entry"), *entry);
    if (docs)
        object.insert(QStringLiteral("docs"), textListValue(*docs));
    if (theme)
        object.insert(QStringLiteral("theme"), theme->toJson());
    if (locales)
        object.insert(QStringLiteral("locales"), locales->toJson());
    if (designWidth)
        object.insert(QStringLiteral("designWidth"), *designWidth);
    ValueList configurationItems;
    for (const BuildConfiguration& configuration : configurations)
        configurationItems.push_back(configuration.toJson());
    object.insert(QStringLiteral("configurations"), Value::list(std::move(configurationItems)));
    if (!domains.isEmpty())
        object.insert(QStringLiteral("domains"), textListValue(domains));
    if (remote)
        object.insert(QStringLiteral("remote"), remote->toJson());
    if (brandKit)
        object.insert(QStringLiteral("brandKit"), brandKit->toJson());
    if (minRuntime)
        object.insert(QStringLiteral("minRuntime"), *minRuntime);
    if (update)
        object.insert(QStringLiteral("update"), update->toJson());
    if (git)
        object.insert(QStringLiteral("git"), git->toJson());
    for (const auto& [key, value] : otherKeys) {
        // After fromJson the two sets cannot overlap, since known keys are left out of otherKeys.
        // The test matters for a record filled in another way: a typed field already written wins
        // over the kept key.
        if (!object.contains(key))
            object.insert(key, value);
    }
    return objectValue(std::move(object));
}

ProjectManifest ProjectManifest::copyWith(std::vector<BuildConfiguration> newConfigurations) const
{
    // The copy takes over every other field, otherKeys included, and this manifest stays unchanged
    // for those who share it.
    ProjectManifest copy = *this;
    copy.configurations = std::move(newConfigurations);
    return copy;
}

// Passing nothing removes the setting: toJson then leaves the "git" key out. The remote, brand kit
// and minimum runtime copies below work in the same way.
ProjectManifest ProjectManifest::withGit(std::optional<ProjectGit> newGit) const
{
    ProjectManifest copy = *this;
    copy.git = std::move(newGit);
    return copy;
}

ProjectManifest ProjectManifest::withRemote(std::optional<ProjectRemote> newRemote) const
{
    ProjectManifest copy = *this;
    copy.remote = std::move(newRemote);
    return copy;
}

ProjectManifest ProjectManifest::withBrandKit(std::optional<ArtifactRef> newBrandKit) const
{
    ProjectManifest copy = *this;
    copy.brandKit = std::move(newBrandKit);
    return copy;
}

ProjectManifest ProjectManifest::withMinRuntime(std::optional<std::int64_t> newMinRuntime) const
{
    // The number is stored as given; no range is checked here.
    ProjectManifest copy = *this;
    copy.minRuntime = newMinRuntime;
    return copy;
}

const BuildConfiguration* ProjectManifest::configurationByName(QStringView name) const
{
    // The pointer refers into this manifest's own vector, so it is valid only while the manifest
    // lives and the vector is unchanged. A changed copy has its own configurations.
    for (const BuildConfiguration& configuration : configurations) {
        if (configuration.name == name)
            return &configuration;
    }
    return nullptr;
}

} // namespace quorl
