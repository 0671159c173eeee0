// The studio's state holders: the theme mode and its storage, notifications, the home
// conversation and storage access; each notifies once per change and never without one.

#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/in_memory_storage.h"
#include "ai_ui/shell/notifications_controller.h"

#include "render/theme_controller.h"

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Keeps values in memory and counts the calls to `setValue`. Tests seed `values` directly, which
// leaves `writes` at zero, so a nonzero count means the controller stored something.
class WriteCountingStorage final : public QuorlStorageInterface {
public:
    // A key that was never stored gives a default `Value`, as `QHash::value` does. That is the
    // nothing-stored case of the theme tests.
    Value getValue(const QString& key) override { return values.value(key); }
    void setValue(const QString& key, const Value& value) override
    {
        // Counted even when the value equals the stored one, so a needless write is noticed too.
        ++writes;
        values.insert(key, value);
    }
    QHash<QString, Value> values;
    int writes = 0;
};

// Counts the notifications of one notifier from its construction on. The callback holds `this`, so
// an instance has to stay where it was built.
struct Listened {
    explicit Listened(ChangeNotifier& notifier)
        : subscription(notifier.addListener([this] { ++count; }))
    {}
    int count = 0;
    // Declared after `count` on purpose: members are destroyed in reverse, so the subscription
    // goes before the counter its callback writes to.
    Subscription subscription;
};

struct ShellFixture {
    explicit ShellFixture(std::optional<Value> storedMode = {})
    {
        // The members, `shell` included, are already built when this body runs. The seeded mode
        // therefore counts only if the controller reads storage later than in its constructor.
        if (storedMode)
            storage->values.insert(u"editorThemeMode"_qs, *storedMode);
    }
    // The theme mode reaches the engine's theme controller.
    EngineContext engine;
    // Declared before `shell`, so this engine is current while the controller is built and still
    // there when it is destroyed.
    EngineContext::Scope scope{engine};
    std::shared_ptr<WriteCountingStorage> storage = std::make_shared<WriteCountingStorage>();
    bool systemDark = true;
    AiShellController shell{
        nullptr, storage, {.recentProjects = {}, .knownProjects = {}, .systemIsDark = [this] {
                               // Read at the time of each call, so a test changes the desktop's
                               // brightness by assigning `systemDark`.
                               return systemDark;
                           }}};
};

TEST(AiShellControllerTest, StoredModesOtherThanTheThreeReadAsDark)
{
    // Stored modes are matched exactly, with no trimming or case folding: `Light` and ` light`
    // both read as dark. So do values that are not strings, and a missing key.
    const std::pair<std::optional<Value>, const char16_t*> cases[] = {
        {std::nullopt, u"dark"},          {Value(u"light"_qs), u"light"},
        {Value(u"system"_qs), u"system"}, {Value(u"Light"_qs), u"dark"},
        {Value(u" light"_qs), u"dark"},   {Value(1), u"dark"},
        {Value(true), u"dark"},
    };
    for (const auto& [stored, mode] : cases) {
        // A new fixture for each row keeps a mode read for one row from reaching the next.
        ShellFixture f(stored);
        EXPECT_EQ(f.shell.themeMode(), QString::fromUtf16(mode));
    }
}

TEST(AiShellControllerTest, SettingTheModeStoresAndNotifiesOnlyOnChange)
{
    ShellFixture f(Value(u"light"_qs));
    Listened listened(f.shell);
    // Two calls that must change nothing: an unknown mode, then the mode already in force.
    f.shell.setThemeMode(u"PURPLE"_qs);
    f.shell.setThemeMode(u"light"_qs);
    EXPECT_EQ(listened.count, 0);
    EXPECT_EQ(f.storage->writes, 0);

    f.shell.setThemeMode(u"dark"_qs);
    EXPECT_EQ(listened.count, 1);
    EXPECT_EQ(f.storage->values.value(u"editorThemeMode"_qs), Value(u"dark"_qs));
    EXPECT_TRUE(f.shell.isDarkTheme());

    // A new controller over the same storage (the next start) reads the stored mode.
    AiShellController next(nullptr, f.storage,
                           {.recentProjects = {}, .knownProjects = {}, .systemIsDark = {}});
    EXPECT_EQ(next.themeMode(), u"dark");
}

TEST(AiShellControllerTest, SystemModeFollowsTheDesktop)
{
    ShellFixture f(Value(u"system"_qs));
    Listened listened(f.shell);
    EXPECT_TRUE(f.shell.isDarkTheme());
    f.systemDark = false;
    // Assigning `systemDark` tells the controller nothing by itself; this call is what makes it
    // notify.
    f.shell.systemBrightnessChanged();
    EXPECT_EQ(listened.count, 1);
    EXPECT_FALSE(f.shell.isDarkTheme());

    // From "system" the toggle fixes the opposite of what is shown.
    f.systemDark = true;
    // No brightness call came before this, yet the toggle sees the dark desktop: system shown as
    // dark turns into a fixed light. The toggle also accounts for the single new notification.
    f.shell.toggleTheme();
    EXPECT_EQ(f.shell.themeMode(), u"light");
    EXPECT_EQ(listened.count, 2);

    // With a fixed mode the desktop's brightness tells nobody.
    f.shell.systemBrightnessChanged();
    EXPECT_EQ(listened.count, 2);
}

TEST(AiShellControllerTest, TheModeReachesTheChromeDocumentsTheme)
{
    ShellFixture f(Value(u"system"_qs));
    const Result<Value> documents = decodeJson(u"{\"light\": {}, \"dark\": {}}"_qs);
    // The result is dereferenced on the next line, so a failed decode has to end the test here.
    ASSERT_TRUE(documents);
    // The theme controller is not handed to the shell. The two meet through the current engine, so
    // it must be created while the fixture's scope is active.
    auto theme = QuorlThemeController::create(u"dark"_qs, nullptr, *documents->toMap(), {});
    f.systemDark = false;
    f.shell.applyToChromeAmbient();
    // The resolved brightness is passed on, not the word `system`: a light desktop arrives as
    // light.
    EXPECT_EQ(theme->mode(), u"light");
    f.shell.setThemeMode(u"dark"_qs);
    // Setting a mode reaches the theme controller without another `applyToChromeAmbient` call.
    EXPECT_EQ(theme->mode(), u"dark");
    // Disposed by hand while the fixture's engine and scope still exist.
    theme->dispose();
}

TEST(AiShellControllerTest, ProjectListsAreReadOnEveryCall)
{
    EngineContext engine;
    EngineContext::Scope scope{engine};
    std::vector<RecentProjectInfo> recents;
    AiShellController shell(
        nullptr, nullptr,
        {.recentProjects = [&] { return recents; }, .knownProjects = {}, .systemIsDark = {}});
    EXPECT_EQ(shell.recentProjectCount(), 0);
    recents.push_back({u"/p/a"_qs, u"a"_qs, 0});
    EXPECT_EQ(shell.recentProjectCount(), 1);
    // An empty source function gives an empty list, so callers may leave it out.
    EXPECT_TRUE(shell.knownProjects().empty());
    Listened listened(shell);
    shell.refreshRecents();
    EXPECT_EQ(listened.count, 1);
    // Without a storage the mode still changes, for this window only.
    shell.setThemeMode(u"light"_qs);
    EXPECT_EQ(shell.themeMode(), u"light");
}

TEST(NotificationsControllerTest, PostingReplacesTheSameIdAtTheFront)
{
    NotificationsController notifications;
    Listened listened(notifications);
    notifications.post(u"home-session:a"_qs, u"first"_qs, u"a"_qs, u"Title"_qs);
    notifications.post({}, u"other"_qs, u"b"_qs, u"Title"_qs);
    notifications.markRead(u"a"_qs);
    // Posting an id again puts a new entry in front and drops the old one, together with its read
    // mark. Both `a` and `b` are unread afterwards.
    notifications.post(u"home-session:a"_qs, u"second"_qs, u"a"_qs, u"Title"_qs);
    const std::vector<AppNotification> items = notifications.items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, u"a");
    EXPECT_EQ(items[0].body, u"second");
    EXPECT_FALSE(items[0].read);
    EXPECT_EQ(notifications.unread(), 2);
    // Three posts and one `markRead` make four; replacing `a` counts once, not as a removal and an
    // insertion.
    EXPECT_EQ(listened.count, 4);
}

TEST(NotificationsControllerTest, MarkingWhatIsReadOrUnknownNotifiesNobody)
{
    NotificationsController notifications;
    notifications.post({}, u"body"_qs, u"a"_qs, u"Title"_qs);
    notifications.post({}, u"body"_qs, u"b"_qs, u"Title"_qs);
    // Added after the two posts, so they are not counted.
    Listened listened(notifications);
    notifications.markRead(u"missing"_qs);
    notifications.markRead(u"a"_qs);
    notifications.markRead(u"a"_qs);
    // Of the three calls one counts: the missing id and the second mark on `a` change nothing.
    EXPECT_EQ(listened.count, 1);
    notifications.markAllRead();
    EXPECT_EQ(listened.count, 2);
    EXPECT_EQ(notifications.unread(), 0);
    // Nothing is unread any more, so this call stays silent.
    notifications.markAllRead();
    EXPECT_EQ(listened.count, 2);
}

TEST(HomeConversationTest, OnlyChangesNotify)
{
    HomeConversationController home;
    Listened listened(home);
    home.close();
    EXPECT_EQ(listened.count, 0);
    home.open(u"s1"_qs, u"make a shop"_qs);
    home.open(u"s1"_qs, u"make a shop"_qs);
    EXPECT_EQ(listened.count, 1);
    // The id and the prompt are compared together: the same id with another prompt is a change.
    home.open(u"s1"_qs, u"other"_qs);
    EXPECT_EQ(listened.count, 2);
    home.close();
    EXPECT_FALSE(home.id());
    EXPECT_EQ(home.prompt(), u"");
    EXPECT_EQ(listened.count, 3);
    home.setHomeVisible(false);
    home.setHomeVisible(true);
    // Two calls add one notification, so the home starts out not visible and the first call
    // changes nothing.
    EXPECT_EQ(listened.count, 4);

    StorageAccess access;
    Listened accessListened(access);
    access.restored();
    access.refused();
    access.refused();
    access.restored();
    // Access starts as granted, so the first `restored` is silent. The first `refused` and the
    // last `restored` make the two changes.
    EXPECT_EQ(accessListened.count, 2);
    EXPECT_TRUE(access.granted());
}

} // namespace
} // namespace quorl::testing
