/*
 * Turns a scaffold plan into a project on disk. createProject first finishes the plan in memory
 * (locale, then title) and checks its paths against the folder, and only then writes the plan's
 * files, the icon sets, the editor state and ".gitignore", in that order. The later steps look at
 * the disk, so a file that the plan brought takes the place of the seed. The first failing step
 * ends the sequence with its error, and nothing here removes what earlier steps wrote.
 */
#include "editor_core/project_commands.h"

#include "base/json.h"
#include "base/value_map.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/quorl_project_root.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "project/scaffold_file.h"
#include "project/scaffold_writer.h"
#include "project/web_locale.h"

#include <QDir>
#include <QFileInfo>

namespace quorl {

namespace {

constexpr int kNamedClashes = 10;
// Size limits handed to the file readers: 1,048,576 bytes for the text and 67,108,864 for a font.
// The cast comes before the shift, so the arithmetic is done in 64 bits.
constexpr qint64 kGitignoreBytes = qint64(1) << 20;
constexpr qint64 kFontBytes = qint64(64) << 20;

// Relative to the project folder. Its presence alone decides whether seedIcons does anything.
const QString kIconsManifest = u"data/icons/icons.json"_qs;

// The plan with the manifest's "title" set (kept in its place when the template has one).
Result<ScaffoldPlan> withTitle(const ScaffoldPlan& plan, const QString& title)
{
    ScaffoldPlan titled = plan;
    for (ScaffoldFile& file : titled.files) {
        // Only a manifest held as text can be edited. If the plan has none, or carries it as
        // bytes, the plan comes back unchanged and without an error.
        if (file.path != u"project.json" || file.bytes)
            continue;
        Result<Value> json = decodeJson(file.content);
        if (!json)
            return tl::unexpected(json.error());
        if (!json->isMap())
            return fail(u"project.format"_qs, u"project.json is not a JSON object"_qs);
        // The edit is made on a copy of the decoded map, which then replaces the file's text in
        // the plan.
        auto map = std::make_shared<ValueMap>(*json->toMap());
        map->insert(u"title"_qs, title);
        Result<QString> text = encodeJson(Value(map), JsonStyle::Pretty);
        if (!text)
            return tl::unexpected(text.error());
        file.content = *text + u'\n';
    }
    return titled;
}

// The plan's paths that something already occupies.
Result<QStringList> occupiedPaths(const QString& folder, const ScaffoldPlan& plan)
{
    QStringList occupied;
    for (const ScaffoldFile& file : plan.files) {
        // One path that breaks the rules fails the whole plan, and since this runs before the
        // first write, the folder gets none of its files.
        if (Result<void> safe = checkScaffoldPath(file.path); !safe)
            return tl::unexpected(safe.error());
        const Result<QString> target = resolveInside(folder, file.path);
        if (!target)
            return tl::unexpected(target.error());
        // exists() follows links and is false for a link whose target is gone, so isSymLink() is
        // needed to count such a link as occupied too.
        if (QFileInfo::exists(*target) || QFileInfo(*target).isSymLink())
            occupied << file.path;
    }
    return occupied;
}

QString clashMessage(const QStringList& occupied)
{
    QStringList named = occupied.mid(0, kNamedClashes);
    QString message = u"These files are already in the folder: "_qs + named.join(u", ");
    // With 12 clashes the message names ten and adds "and 2 more"; with exactly ten nothing is
    // added.
    if (occupied.size() > kNamedClashes)
        message += u" and "_qs + QString::number(occupied.size() - kNamedClashes) + u" more";
    return message + u'.';
}

// A dangling link counts as present, so no seed is written in its place. A path that does not
// resolve inside the folder reads as absent.
bool existsInside(const QString& folder, const QString& path)
{
    const Result<QString> target = resolveInside(folder, path);
    return target && (QFileInfo::exists(*target) || QFileInfo(*target).isSymLink());
}

Value iconSet(const QString& path, const QString& family, bool styled)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"path"_qs, path);
    map->insert(u"family"_qs, family);
    map->insert(u"styled"_qs, styled);
    return Value(map);
}

// Copies the font into the project unless the project has the file or the editor has none.
Result<void> copyFont(const QString& folder, const QString& source, const QString& target)
{
    // Returning here is success: a project can be created without the font, though the icon
    // manifest still names its path. A font that exists but cannot be read does fail the creation.
    if (source.isEmpty() || !QFileInfo(source).isFile() || existsInside(folder, target))
        return {};
    const Result<QByteArray> bytes = readFileBytes(source, kFontBytes);
    if (!bytes)
        return tl::unexpected(bytes.error());
    return writeFileAtomicallyInside(folder, target, *bytes);
}

// The kind and configuration the state seed opens the preview on, and the entry document.
struct SeedFacts {
    // These defaults stand for whatever the manifest leaves out or holds in another type.
    QString kind = u"app"_qs;
    std::optional<QString> configuration;
    QString entry = u"quorl/main.quorl"_qs;
};

SeedFacts seedFactsOf(const ScaffoldPlan& plan)
{
    SeedFacts facts;
    for (const ScaffoldFile& file : plan.files) {
        if (file.path != u"project.json" || file.bytes)
            continue;
        const Result<Value> json = decodeJson(file.content);
        // An unreadable manifest is no error here, unlike in withTitle: the defaults are used.
        if (!json || !json->isMap())
            break;
        const ValueMap& manifest = *json->toMap();
        if (const Value entry = manifest.value(u"entry"_qs); entry.isString())
            facts.entry = entry.toString();
        const Value configurations = manifest.value(u"configurations"_qs);
        // Only the first configuration counts. If it has the name "site" and no kind, the facts
        // become configuration "site" with the kind still "app".
        if (configurations.isList() && !configurations.toList()->empty()) {
            const Value first = configurations.toList()->front();
            if (first.isMap()) {
                if (const Value kind = first.toMap()->value(u"kind"_qs); kind.isString())
                    facts.kind = kind.toString();
                if (const Value name = first.toMap()->value(u"name"_qs); name.isString())
                    facts.configuration = name.toString();
            }
        }
    }
    return facts;
}

} // namespace

ProjectCommands::ProjectCommands(Options options)
    : m_options(std::move(options))
{}

Result<void> ProjectCommands::createProject(const ScaffoldPlan& plan, const QString& folder,
                                            const std::optional<QString>& locale,
                                            const std::optional<QString>& title) const
{
    if (folder.isEmpty())
        return fail(u"project.directory"_qs, u"no folder to create the project in"_qs);
    // mkpath also succeeds for a folder that is already there, so an existing folder is accepted
    // at this point and its contents are judged below.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return fail(u"project.directory"_qs, u"cannot create "_qs + folder);
    // Asked before the clash check, so that an existing project gets this message and not a list
    // of files.
    if (isQuorlProjectRoot(folder))
        return fail(QString::fromUtf16(kProjectCommandError),
                    u"This folder already contains a project.json."_qs);

    Result<ScaffoldPlan> localized = withWebLocale(plan, locale);
    if (!localized)
        return tl::unexpected(localized.error());
    ScaffoldPlan finished = std::move(*localized);
    // The title is trimmed before use; one made only of spaces leaves the template's title in
    // place.
    if (title && !title->trimmed().isEmpty()) {
        Result<ScaffoldPlan> titled = withTitle(finished, title->trimmed());
        if (!titled)
            return tl::unexpected(titled.error());
        finished = std::move(*titled);
    }

    // The finished plan is checked, not the one passed in, because applying the locale can add a
    // file.
    const Result<QStringList> occupied = occupiedPaths(folder, finished);
    if (!occupied)
        return tl::unexpected(occupied.error());
    if (!occupied->isEmpty())
        return fail(QString::fromUtf16(kProjectCommandError), clashMessage(*occupied));

    // Must come before the seeds: they test the disk to learn what the plan already supplied.
    if (Result<void> written = writeScaffoldPlan(folder, finished); !written)
        return written;
    if (Result<void> icons = seedIcons(folder); !icons)
        return icons;
    const QString state = u".quorl/state.json"_qs;
    if (!existsInside(folder, state)) {
        // The facts come from the finished plan in memory, so they match the manifest just
        // written, without reading it back.
        const SeedFacts facts = seedFactsOf(finished);
        const QString seed =
            EditorProjectState::initialStateJson(facts.kind, facts.configuration, facts.entry);
        if (Result<void> written = writeTextFileAtomicallyInside(folder, state, seed); !written)
            return written;
    }
    return ensureGitignore(folder);
}

Result<void> ProjectCommands::ensureGitignore(const QString& folder) const
{
    // An empty std::function throws when called, so without a completer the file is left alone.
    if (!m_options.completeGitignore)
        return {};
    const QString name = u".gitignore"_qs;
    const Result<QString> target = resolveInside(folder, name);
    if (!target)
        return tl::unexpected(target.error());
    // Stays none only when there is no file; an existing empty file is passed on as empty text,
    // and the completer can tell the two apart.
    std::optional<QString> current;
    if (QFileInfo::exists(*target)) {
        Result<QString> text = readTextFile(*target, kGitignoreBytes);
        if (!text)
            return tl::unexpected(text.error());
        current = std::move(*text);
    }
    // The completer returns the whole new text, not just the lines to add, since the write below
    // replaces the file's content.
    const std::optional<QString> completed = m_options.completeGitignore(current);
    if (!completed)
        return {};
    return writeTextFileAtomicallyInside(folder, name, *completed);
}

// All or nothing: when the manifest exists, the fonts are not copied either. Otherwise the
// manifest is written first, then each font.
Result<void> ProjectCommands::seedIcons(const QString& folder) const
{
    const QString material = u"data/icons/MaterialIcons-Regular.ttf"_qs;
    const QString cupertino = u"data/icons/CupertinoIcons.ttf"_qs;
    // A template that brings its own icon sets keeps them.
    if (existsInside(folder, kIconsManifest))
        return {};
    {
        auto sets = std::make_shared<ValueMap>();
        sets->insert(u"material"_qs, iconSet(material, u"Material Icons"_qs, true));
        sets->insert(u"cupertino"_qs, iconSet(cupertino, u"Cupertino Icons"_qs, false));
        Result<QString> text = encodeJson(Value(sets), JsonStyle::Pretty);
        if (!text)
            return tl::unexpected(text.error());
        if (Result<void> written =
                writeTextFileAtomicallyInside(folder, kIconsManifest, *text + u'\n');
            !written)
            return written;
    }
    // Each font is judged on its own: if the project already has this one, only the other is
    // copied.
    if (Result<void> copied = copyFont(folder, m_options.materialIconsFont, material); !copied)
        return copied;
    return copyFont(folder, m_options.cupertinoIconsFont, cupertino);
}

} // namespace quorl
