// The local models and workspace view elements over fake services: their publications,
// their actions, and the configurations they hand the workspace views.

#include "data_element_harness.h"

#include "editor_builders/local_models_data.h"
#include "editor_builders/services/local_models.h"
#include "editor_builders/workspace_view_elements.h"

#include "code_editor/editor_state_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/render_reports.h"

#include "base/value_map.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"

namespace quorl::testing {
namespace {

Value cellOf(const Value& row, const char16_t* key)
{
    return row.toMap()->value(Value(QString::fromUtf16(key)));
}

// Reads are answered from the public fields, and each command only adds a line of text to calls.
// No command changes list, loaded or answer, so a test that needs a new state must set it and call
// notifyListeners itself.
class FakeLocalModels final : public LocalModelServices {
public:
    const std::vector<LocalModel>& models() const override { return list; }
    QString storeRoot() const override { return u"/models"_qs; }
    LocalModelsConsent consent() const override { return answer; }
    std::optional<QString> loadedModel() const override { return loaded; }
    void answerConsent(bool granted) override
    {
        calls << (granted ? u"consent yes"_qs : u"consent no"_qs);
    }
    void download(const QString& id) override { calls << u"download "_qs + id; }
    void cancelDownload(const QString& id) override { calls << u"cancel "_qs + id; }
    void remove(const QString& id) override { calls << u"remove "_qs + id; }
    void unloadEngine() override { calls << u"unload"_qs; }
    void chooseStoreRoot() override { calls << u"store-root"_qs; }

    std::vector<LocalModel> list;
    LocalModelsConsent answer = LocalModelsConsent::granted;
    std::optional<QString> loaded;
    QStringList calls;
};

TEST(LocalModelsOutputsTest, RowsOfferTheActionsOfTheirState)
{
    FakeLocalModels services;
    // The three models cover an installed one, a running download with a known total, and a failed
    // one with neither size nor total.
    services.list = {{u"small"_qs, u"Small"_qs, 850'000'000, LocalModelState::installed},
                     {u"big"_qs, u"Big"_qs, 4'200'000'000, LocalModelState::downloading,
                      1'050'000'000, 4'200'000'000},
                     {u"odd"_qs, u"Odd"_qs, std::nullopt, LocalModelState::failed, 10, std::nullopt,
                      u"disk full"_qs}};
    services.loaded = u"small"_qs;
    const DataOutputs outputs = localModelsOutputs(services);
    const ListRef rows = outputValue(outputs, u"models").toList();
    ASSERT_EQ(rows->size(), 3U);
    struct Case {
        const char16_t* size;
        double progress;
        const char16_t* download;
        const char16_t* cancel;
        const char16_t* remove;
        bool loaded;
    };
    // The cases line up with the models by index. Progress is bytes done over bytes total:
    // 1,050,000,000 of 4,200,000,000 gives 0.25. The failed model has 10 bytes but no total to
    // divide by, so it stays at 0.0. An installed model counts as 1.0 without any byte counts.
    // Each state offers one action: remove when installed, cancel while downloading, and download
    // again after a failure.
    const Case cases[] = {
        {u"850 MB", 1.0, u"", u"", u"models:remove:small", true},
        {u"4.2 GB", 0.25, u"", u"models:cancel:big", u"", false},
        {u"", 0.0, u"models:download:odd", u"", u"", false},
    };
    // The size assertion above keeps this index within the three cases.
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const Value& row = (*rows)[i];
        EXPECT_EQ(cellOf(row, u"size"), Value(QString::fromUtf16(cases[i].size))) << i;
        EXPECT_EQ(cellOf(row, u"progress"), Value(cases[i].progress)) << i;
        EXPECT_EQ(cellOf(row, u"downloadAction"), Value(QString::fromUtf16(cases[i].download)));
        EXPECT_EQ(cellOf(row, u"cancelAction"), Value(QString::fromUtf16(cases[i].cancel)));
        EXPECT_EQ(cellOf(row, u"removeAction"), Value(QString::fromUtf16(cases[i].remove)));
        EXPECT_EQ(cellOf(row, u"loaded"), Value(cases[i].loaded)) << i;
    }
    // Only the installed model is counted, while a single running download is enough to turn the
    // downloading output on.
    EXPECT_EQ(outputValue(outputs, u"installedCount"), Value(1));
    EXPECT_EQ(outputValue(outputs, u"downloading"), Value(true));
    EXPECT_EQ(outputValue(outputs, u"consent"), Value(u"granted"_qs));
    EXPECT_EQ(outputValue(outputs, u"loadedModel"), Value(u"small"_qs));
    EXPECT_EQ(modelSizeText(0), u"0 MB"_qs);
    // The unit is chosen before rounding: 999,600,000 bytes are below a billion and stay in MB,
    // although they round up to 1000. From exactly a billion the text changes to GB with one
    // decimal.
    EXPECT_EQ(modelSizeText(999'600'000), u"1000 MB"_qs);
    EXPECT_EQ(modelSizeText(1'000'000'000), u"1.0 GB"_qs);
}

// An action that is not handled must also leave the services untouched, so each case checks both
// the returned flag and the recorded calls.
TEST(LocalModelsActionsTest, VerbsRunTheServicesAndDownloadsWaitForConsent)
{
    struct Case {
        const char16_t* action;
        LocalModelsConsent consent;
        bool handled;
        const char16_t* call;
    };
    // Downloads need granted consent; unasked and refused both turn them down. The id is
    // everything after the verb's colon, so "a:b" keeps its own colon, while an empty id is not
    // handled. Unknown verbs, consent answers other than yes or no, and actions with another
    // prefix are left unhandled as well.
    const Case cases[] = {
        {u"models:consent:yes", LocalModelsConsent::unasked, true, u"consent yes"},
        {u"models:consent:no", LocalModelsConsent::unasked, true, u"consent no"},
        {u"models:consent:maybe", LocalModelsConsent::unasked, false, u""},
        {u"models:download:small", LocalModelsConsent::granted, true, u"download small"},
        {u"models:download:small", LocalModelsConsent::unasked, false, u""},
        {u"models:download:small", LocalModelsConsent::refused, false, u""},
        {u"models:download:", LocalModelsConsent::granted, false, u""},
        {u"models:cancel:big", LocalModelsConsent::granted, true, u"cancel big"},
        {u"models:remove:a:b", LocalModelsConsent::granted, true, u"remove a:b"},
        {u"models:unload", LocalModelsConsent::granted, true, u"unload"},
        {u"models:store-root", LocalModelsConsent::granted, true, u"store-root"},
        {u"models:zoom:1", LocalModelsConsent::granted, false, u""},
        {u"models:", LocalModelsConsent::granted, false, u""},
        {u"git:stage:a", LocalModelsConsent::granted, false, u""},
    };
    for (const Case& c : cases) {
        // A new fake for each case keeps the calls of earlier actions out of the comparison.
        FakeLocalModels services;
        services.answer = c.consent;
        const QString action = QString::fromUtf16(c.action);
        EXPECT_EQ(handleLocalModelsAction(services, action), c.handled) << action.toStdString();
        // An empty call text stands for no call at all, so the expected list is empty rather than
        // holding one empty string.
        const QStringList expected =
            *c.call ? QStringList{QString::fromUtf16(c.call)} : QStringList{};
        EXPECT_EQ(services.calls, expected) << action.toStdString();
    }
}

class LocalModelsElementTest : public DataElementHarness {
protected:
    LocalModelsElementTest()
    {
        // The builder gets a function returning the services instead of the services themselves,
        // and the test keeps its own handle on the same object to change its state.
        registerBuilder(makeLocalModelsDataBuilder([this] { return services; }));
    }
    std::shared_ptr<FakeLocalModels> services = std::make_shared<FakeLocalModels>();
};

TEST_F(LocalModelsElementTest, AnswersItsOwnActionsAndPassesOthersOn)
{
    services->list = {{u"small"_qs, u"Small"_qs, 850'000'000, LocalModelState::available}};
    // One callback sends two actions. The element takes the one starting with "models:", and only
    // the git one travels on to the harness's heardActions.
    show(u"@go:() {action('models:download:small'); action('git:pull')}\n"
         u"LocalModelsData count:@count models:@models\n"
         u"  Text {'models ' + count}\n"_qs);
    EXPECT_EQ(shownTexts(), QStringList{u"models 1"_qs});
    callRootCallback(u"go"_qs);
    EXPECT_EQ(services->calls, QStringList{u"download small"_qs});
    EXPECT_EQ(heardActions, QStringList{u"git:pull"_qs});
    // Progress reaches the screen; the same report again stays quiet.
    NotificationCount& models = notifications(u"models"_qs);
    services->list[0].state = LocalModelState::downloading;
    services->list[0].bytesTotal = 100;
    services->list[0].bytesDone = 40;
    // 40 of 100 bytes publish a progress of 0.4. The second notification below finds equal rows
    // and publishes nothing, which is why the counter stops at 1 after two reports.
    services->notifyListeners();
    tester.pump();
    services->notifyListeners();
    tester.pump();
    EXPECT_EQ(models.count, 1);
    EXPECT_EQ(cellOf((*value(u"models"_qs).toList())[0], u"progress"), Value(0.4));
}

// The file tree and preview elements draw nothing themselves but call a function supplied by the
// application. Here those functions store the configuration they receive and return an empty box,
// so the tests can inspect what the markup was turned into and call its callbacks directly.
class WorkspaceViewsTest : public DataElementHarness {
protected:
    WorkspaceViewsTest()
    {
        registerBuilder(std::make_shared<QuorlFileTreeBuilder>([this](FileTreeViewConfig config) {
            trees.push_back(config);
            return tk::SizedBox::shrink();
        }));
        registerBuilder(
            std::make_shared<QuorlPreviewPanelBuilder>([this](PreviewPanelViewConfig config) {
                panels.push_back(config);
                return tk::SizedBox::shrink();
            }));
    }
    std::vector<FileTreeViewConfig> trees;
    std::vector<PreviewPanelViewConfig> panels;
    EditorStateController controller;
};

TEST_F(WorkspaceViewsTest, FileTreeReadsItsParametersAndCallsBackWithPaths)
{
    // The filter is split at commas, its parts are trimmed and blank ones dropped, so two endings
    // remain. A string given where a callback belongs is ignored, leaving onRootPicked empty.
    show(u"@opened:''\n@root:''\n"
         u"FileTree rootPath:'' filter:' .quorl, ,.json' onFileSelected:(path) {opened = path} "
         u"onDirectoryOpened:'not a callback'\n"
         u"Text {opened}\n"_qs);
    ASSERT_FALSE(trees.empty());
    // This refers into the trees vector. Another build pushes to it and may move its contents, so
    // the test must be done with the reference before anything is pumped or shown again.
    const FileTreeViewConfig& tree = trees.back();
    EXPECT_EQ(tree.rootPath, std::nullopt) << "an empty root counts as none";
    EXPECT_EQ(tree.endings, (QStringList{u".quorl"_qs, u".json"_qs}));
    EXPECT_FALSE(tree.onRootPicked);
    // Outside an editor state provider the tree's own reports go nowhere.
    EXPECT_FALSE(tree.onFileDeleted);
    EXPECT_FALSE(tree.onScannerReady);
    ASSERT_TRUE(tree.onFileOpened);
    // Plays the part of the view when a file is picked: the path becomes the argument of the
    // markup's callback, which stores it in opened.
    tree.onFileOpened(u"/p/main.quorl"_qs);
    EXPECT_EQ(value(u"opened"_qs), Value(u"/p/main.quorl"_qs));
}

TEST_F(WorkspaceViewsTest, FileTreeHandsItsScannerToTheEditorState)
{
    // With the provider above the document, the element finds an editor state and fills in the
    // scanner, delete and rename callbacks that stay empty without one.
    wrap = [this](tk::ViewPtr document) {
        return tk::make<EditorStateProvider>({.controller = &controller, .child = document});
    };
    show(u"FileTree rootPath:'/p'\n"_qs);
    ASSERT_FALSE(trees.empty());
    const FileTreeViewConfig& tree = trees.back();
    EXPECT_EQ(tree.rootPath, std::optional<QString>(u"/p"_qs));
    ASSERT_TRUE(tree.onScannerReady);
    ASSERT_TRUE(tree.onFileDeleted);
    ASSERT_TRUE(tree.onFileRenamed);
    FileEntry root;
    root.name = u"p"_qs;
    root.path = u"/p"_qs;
    root.isDir = true;
    // What is handed over is a function that returns the tree, not the tree itself. The controller
    // must keep it, since scannedTree() is expected to yield the same entry.
    tree.onScannerReady([root] { return root; });
    EXPECT_EQ(controller.scannedTree(), std::optional<FileEntry>(root));
}

TEST_F(WorkspaceViewsTest, PreviewPanelDefaultsAndBounds)
{
    struct Case {
        const char16_t* markup;
        QString content;
        std::optional<QString> filePath;
        int debounce;
    };
    // The debounce is 300 when not given and is otherwise held between 0 and 10000: -5 becomes 0,
    // 99999999 becomes 10000 and 50 passes unchanged. A missing filePath stays nullopt, while
    // missing content becomes an empty string.
    const Case cases[] = {
        {u"PreviewPanel\n", u""_qs, std::nullopt, 300},
        {u"PreviewPanel content:'Text 1' debounceMs:50 filePath:'/p/a.quorl'\n", u"Text 1"_qs,
         u"/p/a.quorl"_qs, 50},
        {u"PreviewPanel debounceMs:-5\n", u""_qs, std::nullopt, 0},
        {u"PreviewPanel debounceMs:99999999\n", u""_qs, std::nullopt, 10000},
    };
    for (const Case& c : cases) {
        // The fixture lives through all the cases, so without clearing, a configuration from an
        // earlier case could satisfy the assertion below.
        panels.clear();
        show(QString::fromUtf16(c.markup));
        ASSERT_FALSE(panels.empty()) << QString::fromUtf16(c.markup).toStdString();
        const PreviewPanelViewConfig& panel = panels.back();
        EXPECT_EQ(panel.content, c.content);
        EXPECT_EQ(panel.filePath, c.filePath);
        EXPECT_EQ(panel.debounceMs, c.debounce);
        EXPECT_FALSE(panel.pollsInspector);
        EXPECT_FALSE(panel.offersEditMode);
    }
}

// Runs on the bare harness because the builders of WorkspaceViewsTest come with working view
// functions, while this case needs builders that have none.
TEST_F(DataElementHarness, WorkspaceViewsTheApplicationLacksFailTheirBuildSaying)
{
    QStringList failures;
    // The handler stores a reference to the local failures list, and hooks() is reached without
    // any object of this test. It therefore has to be reset before the list goes out of scope.
    QuorlRegister::hooks().errorViewBuilder = [&failures](const QuorlErrorInfo& info) {
        failures << info.element + u": "_qs + info.message.toString();
        return tk::SizedBox::shrink();
    };
    registerBuilder(std::make_shared<QuorlFileTreeBuilder>(nullptr));
    registerBuilder(std::make_shared<QuorlPreviewPanelBuilder>(nullptr));
    show(u"Column\n  FileTree rootPath:'/p'\n  PreviewPanel\n  Text 'still here'\n"_qs);
    QuorlRegister::hooks().errorViewBuilder = nullptr;
    // Each failed element is replaced by the handler's empty box, so its siblings in the column
    // still build.
    EXPECT_EQ(shownTexts(), QStringList{u"still here"_qs});
    // The name appears twice because the handler puts the element's name in front of a message
    // that already begins with it.
    EXPECT_EQ(failures, (QStringList{u"FileTree: FileTree: this application has no file tree"_qs,
                                     u"PreviewPanel: PreviewPanel: this application has no live "
                                     u"preview"_qs}));
}

} // namespace
} // namespace quorl::testing
