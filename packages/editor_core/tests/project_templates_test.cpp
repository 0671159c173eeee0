/*
 * Checks how project templates are listed, loaded and instantiated, and how a project name is
 * taken from a folder path. The first fixture writes small templates into a temporary folder and
 * reads them through a folder bundle, while a bundle held in memory supplies a key that climbs out
 * of its template. The last group runs against the content folder named by a build-time macro.
 * Repository calls are tasks, so finish runs each one before its result is examined.
 */
#include "editor_core/project_template_repository.h"

#include "base/json.h"
#include "base/value_map.h"
#include "editor_core/content_bundle.h"
#include "editor_core/tests/editor_core_test_support.h"
#include "fs/files.h"

#include <QHash>
#include <QTemporaryDir>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;

class ProjectTemplatesTest : public EngineTest {
protected:
    void write(const QString& path, const QString& text)
    {
        // ASSERT_TRUE returns from the function it stands in, so this helper has to return void. A
        // failed write marks the test as failed, but the calling test carries on.
        ASSERT_TRUE(writeTextFileAtomically(content.filePath(path), text));
    }
    // Writes the three files of a loadable template, a number that the size check on "ok" relies
    // on. Both arguments go into the JSON unescaped, so they must hold no quotes or backslashes.
    void templateFolder(const QString& id, const QString& name)
    {
        write(u"assets/ui/project_templates/"_qs + id + u"/template.json",
              u"{\"id\": \""_qs + id + u"\", \"name\": \"" + name + u"\"}");
        write(u"assets/ui/project_templates/"_qs + id + u"/project.json",
              uR"({"configurations": [{"name": "x_web", "target": "web", "kind": "website"}]})"_qs);
        write(u"assets/ui/project_templates/"_qs + id + u"/quorl/main.quorl", u"Text 'hi'\n"_qs);
    }
    ProjectTemplateRepository repository()
    {
        // The second argument is the prefix in front of project_templates in the bundle's keys. It
        // matches the paths written above, whereas the other bundles in use here have no prefix
        // and pass an empty string.
        return {std::make_shared<FolderContentBundle>(content.path()), u"assets/ui"_qs};
    }

    QTemporaryDir content;
};

QStringList idsOf(const std::vector<ProjectTemplate>& templates)
{
    QStringList ids;
    for (const ProjectTemplate& t : templates)
        ids << t.id;
    return ids;
}

TEST(TemplateProjectNameTest, TheLastPieceOfTheFolderElseApp)
{
    // Trailing and doubled slashes leave no empty piece, so "/work//Shop//" still gives "Shop".
    // With no piece left the name is "app". A backslash does not separate pieces, so "a\b" stays
    // whole.
    const std::pair<QString, QString> cases[] = {
        {u"/home/me/Shop"_qs, u"Shop"_qs},
        {u"/work/Shop/"_qs, u"Shop"_qs},
        {u"/work//Shop//"_qs, u"Shop"_qs},
        {u"/"_qs, u"app"_qs},
        {QString(), u"app"_qs},
        {u"/work/a\\b"_qs, u"a\\b"_qs},
    };
    for (const auto& [folder, name] : cases)
        EXPECT_EQ(templateProjectName(folder), name) << folder.toStdString();
}

TEST_F(ProjectTemplatesTest, ListsByNameIgnoringCaseAndSkipsBrokenOnes)
{
    // Ids and names are set at odds so that the order reveals the sort key. By name without case
    // it is alpha, Beta, Gamma, hence zeta, alpha, mid. Sorting by id would put alpha first, and a
    // case-sensitive sort would put Beta first.
    templateFolder(u"zeta"_qs, u"alpha"_qs);
    templateFolder(u"alpha"_qs, u"Beta"_qs);
    templateFolder(u"mid"_qs, u"Gamma"_qs);
    // Three entries to skip: JSON that is cut off, an id that differs from its folder's name, and
    // a folder whose name starts with a dot.
    write(u"assets/ui/project_templates/broken/template.json"_qs, u"{\"id\": "_qs);
    write(u"assets/ui/project_templates/other-id/template.json"_qs, uR"({"id": "zeta"})"_qs);
    write(u"assets/ui/project_templates/.hidden/template.json"_qs, uR"({"id": ".hidden"})"_qs);
    const std::vector<ProjectTemplate> templates = finish(*clock, repository().list());
    EXPECT_EQ(idsOf(templates), (QStringList{u"zeta"_qs, u"alpha"_qs, u"mid"_qs}));
}

TEST_F(ProjectTemplatesTest, UnsafeAndUnknownIdsAreRefused)
{
    templateFolder(u"ok"_qs, u"Ok"_qs);
    // Around the one valid id "ok" these try a parent step, a leading dot, a further path piece,
    // an empty id, an unknown one and a trailing newline. The newline needs its own case because a
    // regular expression ending in $ also matches just before a final newline.
    for (const QString& id :
         {u"../ok"_qs, u".ok"_qs, u"ok/quorl"_qs, u""_qs, u"nope"_qs, u"ok\n"_qs}) {
        const Result<ProjectTemplateFiles> files = finish(*clock, repository().loadFiles(id));
        ASSERT_FALSE(files) << id.toStdString();
        EXPECT_EQ(files.error().kind, u"project.template") << id.toStdString();
    }
    // The same fixture loads under its plain id, which shows that the refusals above came from the
    // ids and not from a bad template.
    const Result<ProjectTemplateFiles> files = finish(*clock, repository().loadFiles(u"ok"_qs));
    ASSERT_TRUE(files) << files.error().message.toStdString();
    EXPECT_EQ(files->texts.size(), 3u);
}

TEST_F(ProjectTemplatesTest, PackedSourcesAreRefused)
{
    templateFolder(u"packed"_qs, u"Packed"_qs);
    // Replaces the source that templateFolder wrote, so the #packed first line and its body are
    // all that sets this template apart from a loadable one.
    write(u"assets/ui/project_templates/packed/quorl/main.quorl"_qs, u"#packed v1\nAAAA\n"_qs);
    const Result<TemplateInstance> instance =
        finish(*clock, repository().instantiate(u"packed"_qs, u"p"_qs, std::nullopt));
    ASSERT_FALSE(instance);
    EXPECT_TRUE(instance.error().message.contains(u"#packed"))
        << instance.error().message.toStdString();
}

// A bundle whose keys come from elsewhere than a folder (a content revision's manifest).
class ListedBundle final : public ContentBundle {
public:
    QHash<QString, QByteArray> files;

    QStringList assetKeys() const override
    {
        QStringList keys = files.keys();
        // QHash has no stable order, so sorting keeps the listing the same from run to run.
        keys.sort();
        return keys;
    }
    // The key is taken by value so that the coroutine frame owns its copy.
    Task<Result<QByteArray>> load(QString key) const override
    {
        if (!files.contains(key))
            co_return fail(u"content.missing"_qs, key);
        co_return files.value(key);
    }
    Task<Result<QString>> loadString(QString key) const override
    {
        co_return QString::fromUtf8(files.value(key));
    }
};

TEST_F(ProjectTemplatesTest, AFileThatWouldLeaveTheProjectRefusesTheTemplate)
{
    auto bundle = std::make_shared<ListedBundle>();
    bundle->files.insert(u"project_templates/t/template.json"_qs, R"({"id": "t"})");
    bundle->files.insert(u"project_templates/t/project.json"_qs, "{}");
    // Seen from the template's folder, quorl/.. is back at its root and the second .. goes one
    // level above it, so the file would land outside the project. The error kind is project.path,
    // not the project.template used for bad ids.
    bundle->files.insert(u"project_templates/t/quorl/../../escape.quorl"_qs, "Text 'x'");
    const ProjectTemplateRepository templates(bundle, QString());
    const Result<ProjectTemplateFiles> files = finish(*clock, templates.loadFiles(u"t"_qs));
    ASSERT_FALSE(files);
    EXPECT_EQ(files.error().kind, u"project.path");
}

// The templates the editor ships.
class SealedTemplatesTest : public EngineTest {
protected:
    ProjectTemplateRepository repository{
        std::make_shared<FolderContentBundle>(QStringLiteral(QUORL_SEALED_CONTENT_DIR)), QString()};
};

// Finds a planned file by its exact path and returns null when there is none, which tests also use
// to prove absence. The pointer refers into the instance, so the instance must outlive it.
const ScaffoldFile* fileOf(const TemplateInstance& instance, const QString& path)
{
    for (const ScaffoldFile& file : instance.plan.files) {
        if (file.path == path)
            return &file;
    }
    return nullptr;
}

TEST_F(SealedTemplatesTest, ThreeTemplatesInNameOrder)
{
    const std::vector<ProjectTemplate> templates = finish(*clock, repository.list());
    EXPECT_EQ(idsOf(templates),
              (QStringList{u"blank-app"_qs, u"one-page-site"_qs, u"short-film"_qs}));
}

TEST_F(SealedTemplatesTest, ConfigurationsTakeTheProjectsName)
{
    const Result<TemplateInstance> site =
        finish(*clock, repository.instantiate(u"one-page-site"_qs, u"shop"_qs, std::nullopt));
    ASSERT_TRUE(site) << site.error().message.toStdString();
    const ScaffoldFile* manifest = fileOf(*site, u"project.json"_qs);
    ASSERT_TRUE(manifest);
    // The project name "shop" stands before the suffix, giving shop_web. The quotes in the search
    // text make it match a whole JSON string.
    EXPECT_TRUE(manifest->content.contains(u"\"shop_web\"")) << manifest->content.toStdString();
    // The template's own description stays behind and does not become a project file.
    EXPECT_FALSE(fileOf(*site, u"template.json"_qs));
    EXPECT_TRUE(fileOf(*site, u"quorl/main.quorl"_qs));
}

TEST_F(SealedTemplatesTest, TheFilmTakesTheGivenFrameElseItsOwnAndAsksAgentsForOne)
{
    const Result<ProjectTemplateFiles> files =
        finish(*clock, repository.loadFiles(u"short-film"_qs));
    ASSERT_TRUE(files);
    const Result<std::optional<QString>> refusal =
        TemplateInstantiator::frameRefusal(files->texts, std::nullopt);
    // Two layers are checked: the outer result says the question could be answered, and the inner
    // optional holds the refusal text.
    ASSERT_TRUE(refusal && *refusal);
    EXPECT_TRUE((*refusal)->contains(u"frameSize")) << (*refusal)->toStdString();

    const Result<TemplateInstance> framed = finish(
        *clock, repository.instantiate(u"short-film"_qs, u"film"_qs, FramePixels{1080, 1920}));
    ASSERT_TRUE(framed) << framed.error().message.toStdString();
    const ScaffoldFile* manifest = fileOf(*framed, u"project.json"_qs);
    ASSERT_TRUE(manifest);
    EXPECT_TRUE(manifest->content.contains(u"film_motion"));
    EXPECT_TRUE(manifest->content.contains(u"1080,")) << manifest->content.toStdString();

    // Without a frame, instantiate still succeeds with the template's own size. The refusal comes
    // only from the separate frameRefusal call above.
    const Result<TemplateInstance> own =
        finish(*clock, repository.instantiate(u"short-film"_qs, u"film"_qs, std::nullopt));
    ASSERT_TRUE(own) << own.error().message.toStdString();
    EXPECT_TRUE(fileOf(*own, u"project.json"_qs)->content.contains(u"1920"));
}

} // namespace
} // namespace quorl
