/*
 * Checks the engine's logger through the lines it produces: the failure before initialization,
 * level and owner tags, the filter, the separation of engines and the route from the lower
 * libraries. The fixture makes an engine current for the length of a test, and initialize() gives
 * it a logger whose sink collects lines in a list.
 */
#include "common/app_logger.h"

#include "base/checks.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace quorl {
namespace {

class ProjectService : private LoggerMixin {
public:
    void reload() const { log().info(u"manifest reloaded"); }
};

class AppLoggerTest : public ::testing::Test {
protected:
    EngineContext engine{{std::make_shared<FakeClock>(), {}}};
    // Declared after the engine it refers to, so it ends before the engine does.
    EngineContext::Scope scope{engine};
    QStringList lines;

    void initialize(bool enabled)
    {
        // Setting the filter explicitly keeps the tests independent of the build type.
        initializeAppLogger({enabled, [this](LogLevel, const QString& line) { lines << line; }});
    }
};

TEST_F(AppLoggerTest, FailsWithTheExactTextBeforeInitialization)
{
    const Result<AppLogger*> logger = appLogger();
    ASSERT_FALSE(logger.has_value());
    EXPECT_EQ(logger.error().message,
              QStringLiteral("App logger has not been initialized. Call initializeAppLogger() in "
                             "main() before using the logger."));
}

TEST_F(AppLoggerTest, FacadeTagsLinesWithTheOwnerTypeAndLevel)
{
    initialize(true);
    ProjectService().reload();
    // The line break in the message must come out as a space.
    LogFacade(QStringLiteral("chat")).warning(u"two\nlines");
    EXPECT_EQ(lines, (QStringList{QStringLiteral("[I] [ProjectService] manifest reloaded"),
                                  QStringLiteral("[W] [chat] two lines")}));
}

TEST_F(AppLoggerTest, DisabledLoggerWritesNothingAndEnginesHaveTheirOwn)
{
    initialize(false);
    LogFacade(QStringLiteral("x")).error(u"hidden");
    EXPECT_TRUE(lines.isEmpty());

    EngineContext other{{std::make_shared<FakeClock>(), {}}};
    // Makes the second engine current, so the lookup no longer reaches the first engine's logger.
    EngineContext::Scope otherScope(other);
    EXPECT_FALSE(appLogger().has_value()) << "another engine has no logger yet";
}

TEST_F(AppLoggerTest, LibrariesBelowLogThroughTheEnginesLogger)
{
    initialize(true);
    logEvent(LogLevel::Warning, u"microtask", u"a task threw");
    // The condition is false whatever the list holds, so the check fails, yields false and logs
    // the second line, and the test goes on.
    const bool recovered = !SOFT_CHECK(lines.isEmpty() && false, u"should not happen");
    EXPECT_TRUE(recovered);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("[W] [microtask] a task threw"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("[E] [check] should not happen (")))
        << lines[1].toStdString();
}

TEST(LogFacadeNames, DisplayTypeNameDropsNamespacesAndTemplateArguments)
{
    EXPECT_EQ(LogFacade::displayTypeName(typeid(ProjectService)), QStringLiteral("ProjectService"));
    // The full name also holds an allocator argument in namespace std, so cutting at the last "::"
    // alone would give the wrong name.
    EXPECT_EQ(LogFacade::displayTypeName(typeid(std::vector<int>)), QStringLiteral("vector"));
}

} // namespace
} // namespace quorl
