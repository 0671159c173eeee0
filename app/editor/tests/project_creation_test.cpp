/*
 * Runs project creation against real folders: templates are written to one temporary directory and
 * projects are scaffolded into another. The fixture fills the template directory before each test,
 * and m_folder reads it for listing, file lookup, planning and scaffolding. Agent requests enter
 * as JSON through planProjectFromTemplate, which answers with either an error map or a plan. The
 * last test follows the whole path: the plan's request is handed to scaffoldProject, and the
 * resulting folder to createdProjectAnswer.
 */
#include "editor/project_creation.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Creates the parent folders first, because QFile::open does not. A failed ASSERT returns from
// this helper alone, so the caller carries on with the failure recorded.
void writeTemplateFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Two templates: a website and a motion clip (which needs a frame size).
class ProjectCreationTest : public ::testing::Test {
protected:
    // The site is written first but carries order 2, and the clip is written second with order 1,
    // so the listing cannot pass by following the order of writing.
    void SetUp() override
    {
        const QString site = m_templates.filePath(u"site"_qs);
        writeTemplateFile(site + u"/template.json",
                          R"({"id": "site", "name": "Web site", "order": 2, "tags": ["web"]})");
        writeTemplateFile(site + u"/project.json",
                          R"({"title": "Site", "configurations": [{"name": "s", "target": "web",)"
                          R"( "kind": "website", "pages": {"index": "quorl/index.quorl"}}]})");
        writeTemplateFile(site + u"/quorl/index.quorl", "Text 'Hello'\n");
        // The length is explicit because the data holds a zero byte: without it QByteArray would
        // stop after the eight-byte PNG signature and lose the last two bytes.
        writeTemplateFile(site + u"/assets/logo.png", QByteArray("\x89PNG\r\n\x1a\n\0\1", 10));
        const QString clip = m_templates.filePath(u"clip"_qs);
        writeTemplateFile(clip + u"/template.json",
                          R"({"id": "clip", "name": "Clip", "order": 1})");
        writeTemplateFile(
            clip + u"/project.json",
            R"({"title": "Clip", "configurations": [{"name": "t", "target": "web",)"
            R"( "kind": "motion", "artifact": "mp4", "settings": {"size": [720, 1280],)"
            R"( "fps": 30}}]})");
        // Unparsable on purpose: listing has to skip this folder and still return the other two.
        writeTemplateFile(m_templates.filePath(u"broken/template.json"_qs), "{not json");
    }

    // Gives an empty string when the answer is a plan, so a non-empty result means the request was
    // refused. A Value in the answer is expected to hold a map.
    QString answerError(const std::variant<Value, CreateProjectPlan>& answer)
    {
        const Value* error = std::get_if<Value>(&answer);
        return error ? error->toMap()->value(u"error"_qs).toString() : QString();
    }

    QTemporaryDir m_templates;
    QTemporaryDir m_projects;
    // Must stay declared after m_templates, whose path it takes during construction. SetUp writes
    // the templates only after this object exists.
    ProjectTemplateFolder m_folder{m_templates.path()};
};

TEST_F(ProjectCreationTest, ListsReadableTemplatesInPickerOrder)
{
    QStringList ids;
    for (const ProjectTemplate& entry : m_folder.list())
        ids << entry.id;
    EXPECT_EQ(ids, (QStringList{u"clip"_qs, u"site"_qs}));
}

TEST_F(ProjectCreationTest, ScaffoldsIntoAFreshFolderWithThePlanAndNoTemplateDescription)
{
    // Occupies the name that "My App!" slugs to, which forces the new project into my_app_2.
    ASSERT_TRUE(QDir().mkpath(m_projects.filePath(u"my_app"_qs)));
    const Result<QString> folder = scaffoldProject({.name = u"Shop"_qs,
                                                    .templateId = u"site"_qs,
                                                    .slug = u"My App!"_qs,
                                                    .plan = u"# Plan\n"_qs},
                                                   m_folder, m_projects.path());
    ASSERT_TRUE(folder.has_value()) << folder.error().message.toStdString();
    EXPECT_EQ(*folder, m_projects.path() + u"/my_app_2");
    EXPECT_TRUE(QFile::exists(*folder + u"/quorl/index.quorl"));
    EXPECT_TRUE(QFile::exists(*folder + u"/assets/logo.png"));
    EXPECT_TRUE(QFile::exists(*folder + u"/PLAN.md"));
    EXPECT_FALSE(QFile::exists(*folder + u"/template.json"));

    // With no slug given and a name that yields none, the template id "site" names the folder.
    const Result<QString> blank =
        scaffoldProject({.name = u"Магазин"_qs, .templateId = u"site"_qs, .plan = u"  "_qs},
                        m_folder, m_projects.path());
    ASSERT_TRUE(blank.has_value());
    EXPECT_EQ(*blank, m_projects.path() + u"/site") << "a Cyrillic name slugs to nothing";
    EXPECT_FALSE(QFile::exists(*blank + u"/PLAN.md")) << "a blank plan is not written";
}

TEST_F(ProjectCreationTest, RefusesUnknownOrEscapingTemplatesAndAnUnwritableBase)
{
    // Covers an absent id, a climb out of the folder, an absolute path, and "broken/..", which
    // resolves to the existing template root and so cannot be refused merely for being absent.
    for (const char16_t* id : {u"missing", u"../site", u"/etc", u"broken/.."})
        EXPECT_FALSE(m_folder.files(QString::fromUtf16(id)).has_value())
            << QString::fromUtf16(id).toStdString();
    const Result<QString> noBase =
        scaffoldProject({.name = u"A"_qs, .templateId = u"site"_qs}, m_folder, std::nullopt);
    ASSERT_FALSE(noBase.has_value());
    EXPECT_EQ(noBase.error().message, u"projects directory is not writable");
}

TEST_F(ProjectCreationTest, TheAgentsRequestIsCheckedBeforeAnythingIsAsked)
{
    // The decoded JSON is dereferenced unchecked, so each literal passed here must parse. A base
    // of nullopt stands for a projects directory that cannot be written.
    const auto plan = [this](const char* json, std::optional<QString> base) {
        return planProjectFromTemplate(*decodeJson(QString::fromUtf8(json)), m_folder, base);
    };
    const QString base = m_projects.path();
    EXPECT_EQ(answerError(plan(R"({"name": "x"})", base)), u"template is required");
    EXPECT_EQ(answerError(plan(R"({"template": " ", "name": "x"})", base)),
              u"template is required");
    EXPECT_EQ(answerError(plan(R"({"template": "site", "name": ""})", base)), u"name is required");
    // One number is not a frame size, and it is refused even though the website template does not
    // need one.
    EXPECT_FALSE(answerError(plan(R"({"template": "site", "name": "x", "frameSize": [1]})", base))
                     .isEmpty());
    EXPECT_FALSE(answerError(plan(R"({"template": "clip", "name": "x"})", base)).isEmpty())
        << "a motion template needs a frame size";
    EXPECT_EQ(answerError(plan(R"({"template": "site", "name": "x"})", std::nullopt)),
              u"cannot create project: projects directory is not writable");

    // The padded name " Reel " is trimmed: the folder becomes "reel" and the answer reports
    // "Reel".
    const auto planned = plan(R"({"template": "clip", "name": " Reel ", "plan": "p",)"
                              R"( "frameSize": [1080, 1920]})",
                              base);
    const auto* creation = std::get_if<CreateProjectPlan>(&planned);
    ASSERT_NE(creation, nullptr);
    EXPECT_EQ(creation->folder, base + u"/reel");
    // Planning has not taken the folder name, so scaffolding the same request lands in the planned
    // "reel" and not in a numbered sibling.
    const Result<QString> folder = scaffoldProject(creation->request, m_folder, base);
    ASSERT_TRUE(folder.has_value()) << folder.error().message.toStdString();
    const Value answer = createdProjectAnswer(*folder, creation->request);
    EXPECT_EQ(answer.toMap()->value(u"root"_qs), Value(base + u"/reel"));
    EXPECT_EQ(answer.toMap()->value(u"planWritten"_qs), Value(true));
    EXPECT_EQ(answer.toMap()->value(u"name"_qs), Value(u"Reel"_qs));
}

} // namespace
} // namespace quorl
