// The window's projects: making a project from each built-in template into the projects folder,
// the project index's known projects and the agents' search over it.

#include "editor/project_creation.h"
#include "editor/quorl_editor_plugin.h"
#include "editor/window_project_holders.h"

#include "base/value_map.h"
#include "common/app_logger.h"
#include "editor_core/project_consent_gate.h"
#include "editor_core/project_index.h"
#include "editor_core/project_template_repository.h"
#include "editor_core/projects_directory.h"
#include "editor_core/workspace_trust_store.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "plugin_manager/plugin_manager.h"
#include "plugin_manager/testing/fake_backend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Creates projects through the editor plugin in a temporary home folder and checks what lands on
// disk, what the project index reports and how an agent's request waits for consent. The fixture
// puts a fake clock and an engine in scope, and its helper runs a coroutine to its end by turning
// that clock and the Qt event loop in turn. The tests put callbacks on the shared plugin instance
// to record opened folders and to answer consent questions. The last test needs no fixture and
// follows the table that says which window has a project.
class EditorProjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeAppLogger({false, {}});
        // SetUp runs before the test body, so whatever the body resolves from HOME lands in the
        // temporary folder, which is deleted with m_home.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("QUORL_TEST_RUN", "1");
    }

    // Runs a task from synchronous test code and hands back its result. T needs a default
    // constructor, because a task that misses the deadline is recorded as a failure and answered
    // with T{}.
    template <class T> T finish(Task<T> task)
    {
        std::optional<T> result;
        // The lambda captures nothing. The task and the output pointer go in as parameters, which
        // the coroutine frame keeps, whereas captures would live in the temporary closure and be
        // gone at the first resume.
        auto runner = [](Task<T> inner, std::optional<T>* out) -> Task<> {
            *out = co_await std::move(inner);
        }(std::move(task), &result);
        // Ten seconds of real time; the fake clock has no say in this limit.
        QDeadlineTimer deadline(10'000);
        while (!result && !deadline.hasExpired()) {
            // A task may be waiting on the fake clock or on a Qt event, so each round serves both
            // before the result is looked at again.
            m_clock->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_TRUE(result) << "the task did not end";
        return result ? std::move(*result) : T{};
    }

    QTemporaryDir m_home;
    // The order of these members matters: the engine is built from the clock and the scope from
    // the engine, and they are destroyed in the opposite order.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
};

TEST_F(EditorProjectsTest, EachTemplateMakesATrustedTitledProjectInTheProjectsFolder)
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    QStringList opened;
    // Notes each opened path in call order, so that the list can be compared with the folders the
    // loop collects.
    editor.openFromProduct = [&](QString path) { opened << path; };
    const std::vector<ProjectTemplate> templates = finish(editor.templateRepository().list());
    ASSERT_EQ(templates.size(), 3u);

    QStringList folders;
    for (const ProjectTemplate& t : templates) {
        ScaffoldRequest request;
        request.name = u"Demo "_qs + t.name;
        request.templateId = t.id;
        request.plan = u"# Plan\n"_qs;
        // On this path, with scaffoldProject's second argument left out, the film is given a frame
        // size; the call further down that passes false goes without one.
        if (t.id == u"short-film")
            request.frameSize = FramePixels{1280, 720};
        const Result<QString> made = finish(editor.scaffoldProject(request));
        ASSERT_TRUE(made) << t.id.toStdString() << ": " << made.error().message.toStdString();
        folders << *made;
        EXPECT_TRUE(made->startsWith(editor.projectsDirectory()->base() + u'/'));
        EXPECT_TRUE(editor.workspaceTrust().isTrusted(*made));
        EXPECT_EQ(*readTextFile(*made + u"/PLAN.md"), u"# Plan\n");
        // The quotes are part of the search: for a template named "Short film" the JSON has to
        // hold "Demo Short film" as a whole string.
        EXPECT_TRUE(readTextFile(*made + u"/project.json")->contains(u"\"Demo " + t.name + u'"'));
        EXPECT_TRUE(QFileInfo(*made + u"/data/icons/icons.json").isFile());

        QProcess git;
        // check-ignore works from a repository's ignore rules, so the new folder is first made
        // into one. The same QProcess serves both commands, which is why the first must finish
        // before the second starts.
        git.setWorkingDirectory(*made);
        git.start(u"git"_qs, {u"init"_qs, u"-q"_qs});
        ASSERT_TRUE(git.waitForFinished());
        git.start(u"git"_qs, {u"check-ignore"_qs, u".quorl/state.json"_qs});
        ASSERT_TRUE(git.waitForFinished());
        // git check-ignore exits with 0 when the path is ignored and with 1 when it is not; the
        // file itself need not exist.
        EXPECT_EQ(git.exitCode(), 0) << t.id.toStdString();
    }
    // Compared before the extra film is made, so just the three projects of the loop count, each
    // opened once and in order.
    EXPECT_EQ(opened, folders);
    // From the studio a film takes the template's own frame.
    ScaffoldRequest film;
    film.name = u"Own frame"_qs;
    film.templateId = u"short-film"_qs;
    const Result<QString> own = finish(editor.scaffoldProject(film, false));
    ASSERT_TRUE(own) << own.error().message.toStdString();
    EXPECT_TRUE(readTextFile(*own + u"/project.json")->contains(u"1920"));
    // Removed again so that the counts below stay at the three template projects.
    ASSERT_TRUE(QDir(*own).removeRecursively());

    // The index finds them in the projects folder; the agents search it.
    const Value found = finish(editor.findProjects(Value()));
    // An empty argument does not narrow the search, so all three projects come back.
    ASSERT_TRUE(found.isMap());
    const Value rows = found.toMap()->value(u"projects"_qs);
    ASSERT_TRUE(rows.isList());
    EXPECT_EQ(rows.toList()->size(), 3u);
    EXPECT_EQ(editor.knownProjects().size(), 3u);
    auto query = std::make_shared<ValueMap>();
    query->insert(u"query"_qs, u"demo FILM"_qs);
    const Value film_rows =
        finish(editor.findProjects(Value(query))).toMap()->value(u"projects"_qs);
    // All three names begin with "Demo", so one row means that the second word has to match too.
    // Case does not matter, nor does the "Short" between the two words.
    ASSERT_EQ(film_rows.toList()->size(), 1u);
    // The reference points into the map that film_rows keeps, so film_rows has to outlive it.
    const ValueMap& row = *film_rows.toList()->front().toMap();
    EXPECT_EQ(row.value(u"label"_qs).toString(), u"Demo Short film");
    EXPECT_EQ(row.value(u"state"_qs).toString(), u"local");
    EXPECT_EQ(row.value(u"kinds"_qs).toList()->front().toString(), u"motion");
}

// Builds the arguments of a create_project call. It sets no frame size, which is why the film
// request made with it is refused.
Value createArguments(const QString& templateId, const QString& name)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"template"_qs, templateId);
    map->insert(u"name"_qs, name);
    return Value(map);
}

// Gives an empty string for a missing answer or one that is not a map, so a comparison fails with
// a readable message instead of reading through nothing.
QString answerText(const std::optional<Value>& answer, const QString& key)
{
    return answer && answer->isMap() ? answer->toMap()->value(key).toString() : QString();
}

TEST_F(EditorProjectsTest, AnAgentsNewProjectWaitsForThePersonsYes)
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    QStringList opened;
    editor.openFromProduct = [&](QString path) { opened << path; };
    // Until a chat shows the card, the window asks.
    QStringList questions;
    // The callback reads this by reference when it is asked, so the test can change the person's
    // answer between requests.
    bool windowSays = false;
    editor.confirmAgentRequest = [&](QString, QString question) -> Task<bool> {
        questions << question;
        co_return windowSays;
    };
    // Waits for a condition rather than for a task: a request answers "pending" at once, and the
    // person's decision is worked off later by the event loop. The condition is read once more at
    // the end, so running out of time gives false.
    const auto settle = [&](const std::function<bool()>& done) {
        QDeadlineTimer deadline(10'000);
        while (!done() && !deadline.hasExpired()) {
            m_clock->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    };
    // A film without a frame and a blank name are refused before asking.
    EXPECT_TRUE(
        answerText(finish(editor.projectControl(u"create_project"_qs,
                                                createArguments(u"short-film"_qs, u"Film"_qs))),
                   u"error"_qs)
            .contains(u"frameSize"));
    // A name of one space counts as no name.
    EXPECT_EQ(answerText(finish(editor.projectControl(u"create_project"_qs,
                                                      createArguments(u"blank-app"_qs, u" "_qs))),
                         u"error"_qs),
              u"name is required");

    // The person says no: nothing is made.
    const QString folder = editor.projectsDirectory()->base() + u"/my_shop";
    const std::optional<Value> declined = finish(editor.projectControl(
        u"create_project"_qs, createArguments(u"blank-app"_qs, u"My Shop"_qs)));
    EXPECT_EQ(answerText(declined, u"consent"_qs), u"pending");
    // "My Shop" turns into the folder my_shop, and the agent is told the full path before anything
    // exists there.
    EXPECT_TRUE(answerText(declined, u"text"_qs).contains(u"creating `"_qs + folder + u'`'));
    ASSERT_TRUE(settle([&] { return !editor.projectConsentGate().pendingId(); }));
    // One question in all, which also shows that the two refused requests above asked nothing.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains(folder));
    EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing is made when the person says no";

    auto agent = std::make_shared<testing::FakeBackend>(u"fake"_qs);
    PluginManager::instance().registerPlugin(agent);
    windowSays = true;
    const std::optional<Value> asked = finish(editor.projectControl(
        u"create_project"_qs, createArguments(u"blank-app"_qs, u"My Shop"_qs)));
    EXPECT_EQ(answerText(asked, u"consent"_qs), u"pending");
    EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing is made before the person agrees";
    // Opening is awaited here, and the project's files are checked once it has happened.
    ASSERT_TRUE(settle([&] { return !opened.isEmpty(); }));
    EXPECT_TRUE(QFileInfo(folder + u"/project.json").isFile());
    EXPECT_EQ(opened, QStringList{folder});

    // The git tools ask the same gate before a network act.
    windowSays = false;
    // This call answers directly, and the event loop does not run before the next one, so the push
    // question is still open when the pull asks and is turned away.
    EXPECT_EQ(answerText(editor.deferGitNetwork(u"push"_qs, folder, {}), u"consent"_qs),
              u"pending");
    EXPECT_EQ(answerText(editor.deferGitNetwork(u"pull"_qs, folder, {}), u"error"_qs),
              u"A consent card is already on screen — the person has not answered it yet.");
    // Drops the open push question. The fetch that follows then gets an error naming fetch itself,
    // not the one about a card on screen.
    editor.projectConsentGate().abandon();
    m_clock->flush();
    EXPECT_TRUE(answerText(editor.deferGitNetwork(u"fetch"_qs, folder, {}), u"error"_qs)
                    .contains(u"fetch"));
    // The callback refers to locals of this test, so it is taken off the shared plugin before they
    // go out of scope.
    editor.confirmAgentRequest = nullptr;
    PluginManager::instance().unregisterPlugin(agent.get());
}

TEST(WindowProjectHolders, AClaimIsGrantedToOneWindowUntilItIsGivenBackOrHeld)
{
    const QString project = u"/work/claimed/shop"_qs;
    // The holders are reached through static calls, so the state is shared by the process; the
    // test uses its own ids and path and releases both windows.
    const EngineId first = 9001;
    const EngineId second = 9002;
    // claim answers with nothing when it is granted and otherwise with the id of the window that
    // has the project.
    EXPECT_EQ(WindowProjectHolders::claim(first, project), std::nullopt);
    // The same folder spelled with a trailing "/" is taken too.
    EXPECT_EQ(WindowProjectHolders::claim(second, project + u'/'), first);
    // The second argument is the window that asks, and it is left out of the search: the second
    // window is told of the first, the first is told of nobody.
    EXPECT_EQ(WindowProjectHolders::holderOf(project, second), first);
    EXPECT_EQ(WindowProjectHolders::holderOf(project, first), std::nullopt);

    // A switch that did not complete gives the claim back.
    WindowProjectHolders::releaseClaim(first, project);
    EXPECT_EQ(WindowProjectHolders::claim(second, project), std::nullopt);
    // Once the project is open the window holds it, and its claim is done.
    WindowProjectHolders::hold(second, project);
    // Giving back the claim does not end the hold, as the refused claim on the next line shows.
    WindowProjectHolders::releaseClaim(second, project);
    EXPECT_EQ(WindowProjectHolders::claim(first, project), second);
    // release names just the window, not the project, and makes the folder free for the other
    // window.
    WindowProjectHolders::release(second);
    EXPECT_EQ(WindowProjectHolders::claim(first, project), std::nullopt);
    WindowProjectHolders::release(first);
}

} // namespace
} // namespace quorl
