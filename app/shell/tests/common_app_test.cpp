#include "async/event_waits.h"
#include "shell/common_app.h"

#include "shell/http_transport.h"
#include "shell/key_value_storage.h"
#include "shell/runtime_ambient.h"
#include "shell/tests/view_test_bundle.h"

#include "async/file_tasks.h"
#include "common/app_logger.h"
#include "editor_core/content_bundle.h"
#include "render/ambient_scope.h"
#include "render/data/strings_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "watch/fake_folder_watch.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

// A network that is never reached: the window's start-up must not go online.
class UnreachableNetwork final : public PlatformHttpClient {
public:
    Task<Result<PlatformHttpResponse>> send(PlatformHttpRequest request) override
    {
        ++requests;
        (void)request;
        co_return fail(u"http.offline"_qs, u"offline"_qs);
    }
    int requests = 0;
};

class CommonAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeAppLogger({false, {}});
        m_options->assets = std::make_shared<FolderContentBundle>(QStringLiteral(SHIPPED_ASSETS));
        m_options->supportDirectory = m_support.path();
        m_options->network = m_network;
        m_options->watcher = std::make_shared<FakeFolderWatcher>();
        m_options->environment = QProcessEnvironment();
        m_options->developmentBuild = true;
    }

    // Pumps frames (the loading indicator animates meanwhile) and lets the file worker's answers
    // in, until `done` or five seconds have passed.
    void settleUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            processEventsOrWait(5);
            m_tester.pump(Duration::fromMilliseconds(16));
            if (done())
                break;
        }
        // The switch to the entry screen fades in over 220 ms.
        m_tester.pump(Duration::fromMilliseconds(300));
        m_tester.pump(Duration::fromMilliseconds(16));
    }

    bool showsText(const QString& text) const
    {
        return !m_tester.findAll(Finder::byText(text)).empty();
    }

    tk::ViewTester m_tester{{.size = {640, 400}}};
    QTemporaryDir m_support;
    std::shared_ptr<UnreachableNetwork> m_network = std::make_shared<UnreachableNetwork>();
    std::shared_ptr<CommonAppOptions> m_options = std::make_shared<CommonAppOptions>();
};

// The shipped assets copied into `folder`, with a title screen of the interface's own theme as the
// entry: the route table and the studio's screens need the editor plug-in's elements, which the
// window's shell does not register.
std::shared_ptr<FolderContentBundle> shippedAssetsWithATitleAsEntry(const QString& folder)
{
    const QDir root(QStringLiteral(SHIPPED_ASSETS));
    QDirIterator files(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString key = root.relativeFilePath(source);
        const QString to = folder + u'/' + key;
        QDir().mkpath(QFileInfo(to).path());
        if (key.endsWith(u"/quorl/main.quorl"_qs)) {
            QFile entry(to);
            if (entry.open(QIODevice::WriteOnly))
                entry.write("Container color:{theme.colors.backgroundPage}\n"
                            "  Center\n"
                            "    Text 'Quorl'\n"
                            "      #style fontSize:40 fontWeight:bold color:{theme.colors.primary}\n");
            continue;
        }
        QFile::copy(source, to);
    }
    return std::make_shared<FolderContentBundle>(folder);
}

TEST_F(CommonAppTest, TheWindowIsBlackUntilTheGateThenShowsTheShippedEntryScreen)
{
    const QTemporaryDir shipped;
    m_options->assets = shippedAssetsWithATitleAsEntry(shipped.path());
    // The file worker (one thread) holds the theme's files back until the window before the gate
    // has been looked at; a fast worker would otherwise pass the gate within the first pump.
    QSemaphore loadMayStart;
    fileWorker().start([&loadMayStart] { loadMayStart.acquire(); });
    m_tester.pumpView(tk::make<CommonAppView>({.options = m_options}));
    EXPECT_FALSE(CommonAppServices::current().ready);
    EXPECT_EQ(m_tester.findAll(Finder::byType<tk::ColoredBox>()).size(), 1u);
    loadMayStart.release();

    // The theme's files load on the file worker: the surface shows once they have.
    const auto surfaceShown = [&] {
        const QImage shown = m_tester.captureImage();
        return showsText(u"Quorl"_qs) && !shown.isNull() &&
               shown.pixel(5, 5) == qRgb(0xEE, 0xEC, 0xF6);
    };
    settleUntil(surfaceShown);
    ASSERT_TRUE(CommonAppServices::current().ready);
    EXPECT_EQ(CommonAppServices::current().config.entryView, u"/main");
    EXPECT_FALSE(m_tester.findAll(Finder::byText(u"Quorl"_qs)).empty());
    // The interface's light theme paints its page colour.
    const QImage frame = m_tester.captureImage();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(QColor(frame.pixel(5, 5)), QColor(0xEE, 0xEC, 0xF6));
    // The title is written in the theme's primary colour.
    int primary = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            primary += frame.pixel(x, y) == qRgb(0x67, 0x50, 0xA4) ? 1 : 0;
    EXPECT_GT(primary, 20);
    EXPECT_EQ(m_network->requests, 0);
}

TEST_F(CommonAppTest, EveryHostHookIsWiredFromTheShellsServices)
{
    m_tester.pumpView(tk::make<CommonAppView>({.options = m_options}));
    const QuorlHostHooks& hooks = QuorlRegister::hooks();
    EXPECT_TRUE(hooks.storage);
    EXPECT_TRUE(hooks.httpClient);
    EXPECT_TRUE(hooks.httpHeaders);
    EXPECT_TRUE(hooks.viewFactory);
    EXPECT_TRUE(hooks.recordStore);
    EXPECT_TRUE(hooks.dataLoader);
    EXPECT_TRUE(hooks.contentBundle);
    EXPECT_TRUE(hooks.contentGeneration);
    EXPECT_TRUE(hooks.devContentTarget);
    EXPECT_EQ(hooks.contentRoot, u"assets/sealed/editor_ui");
    // No development folder is set, so none of its readers is.
    EXPECT_FALSE(hooks.devViewLoader);
    EXPECT_FALSE(hooks.devDataLoader);
    settleUntil([&] { return showsText(u"Quorl"_qs); });

    // The storage host reaches the window's preferences.
    hooks.storage->setValue(u"probe"_qs, Value(u"kept"_qs));
    EXPECT_EQ(CommonAppServices::current().storage->get(u"probe"_qs).toString(), u"kept");
    // The editor's own screens replay no recorded responses: the request reaches the network.
    auto sending = hooks.httpClient->get(u"https://example.test/data"_qs);
    std::optional<QuorlHttpResponse> response;
    auto done = sending.then([&](QuorlHttpResponse r) { response = r; });
    settleUntil([&] { return response.has_value(); });
    ASSERT_TRUE(response);
    EXPECT_EQ(m_network->requests, 1);
}

TEST_F(CommonAppTest, TheInterfacesScreensSpeakThePlatformsLanguageThroughItsStringTables)
{
    const QString root = u"assets/sealed/editor_ui/"_qs;
    auto assets = std::make_shared<shell_view_testing::MemoryBundle>();
    assets->files.insert(root + u"project.json"_qs,
                         R"({"entry": "quorl/main.quorl", "locales": {"default": "en"}})");
    assets->files.insert(root + u"quorl/main.quorl"_qs,
                         "Center\n  Text {strings.t('greeting', name: 'Ann')}\n");
    assets->files.insert(root + u"data/strings/app_en.json"_qs,
                         R"({"greeting": "Good morning, {name}"})");
    assets->files.insert(root + u"data/strings/app_ru.json"_qs,
                         R"({"greeting": "Доброе утро, {name}"})");
    m_options->assets = assets;

    tk::PlatformSettings settings = m_tester.binding().platformSettings();
    settings.locale = u"en-US"_qs;
    m_tester.binding().setPlatformSettings(settings);
    // As the start-up chain shows it: under the root that follows the platform's settings.
    m_tester.pumpView(
        tk::make<tk::AppRoot>({.child = tk::make<CommonAppView>({.options = m_options})}));
    settleUntil([&] { return showsText(u"Good morning, Ann"_qs); });
    EXPECT_TRUE(showsText(u"Good morning, Ann"_qs));
    ASSERT_TRUE(RuntimeAmbient::stringsController());
    EXPECT_EQ(RuntimeAmbient::stringsController()->locale(), u"system");

    // The platform switches to Russian: the screen follows.
    settings.locale = u"ru-RU"_qs;
    m_tester.binding().setPlatformSettings(settings);
    settleUntil([&] { return showsText(u"Доброе утро, Ann"_qs); });
    EXPECT_TRUE(showsText(u"Доброе утро, Ann"_qs));
    EXPECT_EQ(RuntimeAmbient::stringsController()->effectiveLocale(), u"ru");
}

} // namespace
} // namespace quorl
