// The geolocation plug-in on a scripted location service and fake time, and the system facts
// read from a made-up system folder.

#include "system_plugins/geo_plugin.h"
#include "system_plugins/info_plugin.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "testing/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using quorl::testing::writeTestFile;

// A location service played by the test. The test sets the answers through the public fields,
// fires fixes and errors through the stored callbacks, and reads the counters to see what the
// plug-in did.
class ScriptedLocation final : public LocationService {
public:
    bool servicesEnabled() override { return enabled; }
    LocationPermission checkPermission() override
    {
        ++checks;
        return permission;
    }
    Task<LocationPermission> requestPermission() override
    {
        ++requests;
        // The answer also becomes the current permission, so a later checkPermission() agrees with
        // it.
        permission = onRequest;
        co_return permission;
    }
    Subscription listenPositions(std::function<void(const QuorlGeoPosition&)> onFix,
                                 std::function<void(const QString&)> onError) override
    {
        ++listening;
        fix = std::move(onFix);
        error = std::move(onError);
        // Cancelling clears the callbacks, so a non-empty fix means that somebody is listening
        // right now. The counter returns to 0 once each subscription has been cancelled.
        return Subscription([this] {
            --listening;
            fix = {};
            error = {};
        });
    }
    std::optional<QuorlGeoPosition> lastKnownPosition() override { return last; }

    bool enabled = true;
    LocationPermission permission = LocationPermission::whileInUse;
    LocationPermission onRequest = LocationPermission::whileInUse;
    std::optional<QuorlGeoPosition> last;
    std::function<void(const QuorlGeoPosition&)> fix;
    std::function<void(const QString&)> error;
    int checks = 0;
    int requests = 0;
    int listening = 0;
};

// Runs GeoPlugin inside an engine with a fake clock, so the 15 s wait passes without real time.
// request() starts the coroutine, and settle() moves the clock until the answer lands in m_out.
class GeoPluginTest : public ::testing::Test {
protected:
    QuorlGeoResult request()
    {
        // Clears the previous answer; otherwise settle() would return it at once when a test makes
        // a second request.
        m_out.reset();
        m_task.emplace(ask());
        m_clock->flush();
        return settle();
    }
    // Runs the clock until the request answers (at most 20 s).
    QuorlGeoResult settle()
    {
        // 200 steps of 100 ms make 20 s, enough to pass the 15 s timeout and still end if no
        // answer comes.
        for (int i = 0; i < 200 && !m_out; ++i) {
            // The step runs before the clock moves, so a test can deliver a fix or an error at
            // each tick.
            if (m_step)
                m_step();
            m_clock->advanceMillis(100);
        }
        EXPECT_TRUE(m_out.has_value());
        EXPECT_TRUE(*m_out);
        // The first star opens the optional, the second the Result.
        return **m_out;
    }
    Task<> ask()
    {
        auto asking = m_plugin.requestPosition();
        m_out = co_await std::move(asking);
    }

    // Order matters here: the engine is built on the clock, and the scope makes it current before
    // the plug-in exists. Destruction runs the other way, so the task goes before the plug-in and
    // engine it uses.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    std::shared_ptr<ScriptedLocation> m_location = std::make_shared<ScriptedLocation>();
    GeoPlugin m_plugin{m_location};
    std::optional<Task<>> m_task;
    std::optional<Result<QuorlGeoResult>> m_out;
    // Empty unless a test sets it; then time simply passes.
    std::function<void()> m_step;
};

TEST_F(GeoPluginTest, DisabledServicesAreUnavailableWithoutAsking)
{
    m_location->enabled = false;
    EXPECT_EQ(request().status, QuorlGeoStatus::unavailable);
    EXPECT_EQ(m_location->requests, 0);
    EXPECT_EQ(m_location->listening, 0);
}

TEST_F(GeoPluginTest, DeniedThenGrantedWaitsForAFix)
{
    m_location->permission = LocationPermission::denied;
    m_step = [this] {
        // The callback exists only while the plug-in is listening, and calling an empty
        // std::function would throw.
        if (m_location->fix)
            m_location->fix({55.75, 37.62});
    };
    const QuorlGeoResult result = request();
    EXPECT_EQ(m_location->requests, 1);
    EXPECT_EQ(result.status, QuorlGeoStatus::granted);
    ASSERT_TRUE(result.position);
    EXPECT_DOUBLE_EQ(result.position->latitude, 55.75);
    EXPECT_EQ(m_location->listening, 0); // the subscription ends with the answer
}

TEST_F(GeoPluginTest, RefusalsAreStatuses)
{
    m_location->permission = LocationPermission::denied;
    m_location->onRequest = LocationPermission::denied;
    // Being asked changes nothing here, as onRequest is a refusal too.
    EXPECT_EQ(request().status, QuorlGeoStatus::denied);
    m_location->permission = LocationPermission::deniedForever;
    EXPECT_EQ(request().status, QuorlGeoStatus::deniedForever);
    // An undetermined permission is not treated as a refusal: the status is unavailable.
    m_location->permission = LocationPermission::unableToDetermine;
    EXPECT_EQ(request().status, QuorlGeoStatus::unavailable);
}

TEST_F(GeoPluginTest, NoFixAndNoLastPositionIsUnavailableAfter15Seconds)
{
    const std::int64_t start = m_clock->monotonicMicros();
    const QuorlGeoResult result = request();
    EXPECT_EQ(result.status, QuorlGeoStatus::unavailable);
    // At least, not exactly: the clock moves in steps of 100 ms.
    EXPECT_GE(m_clock->monotonicMicros() - start, 15'000'000);
    // Once before the wait and once after it. This has to be read before the second request below,
    // which adds to the same counter.
    EXPECT_EQ(m_location->checks, 2); // read again after the wait
    EXPECT_EQ(m_location->listening, 0);

    m_location->last = QuorlGeoPosition{1.5, 2.5}; // with a last known position: granted
    const QuorlGeoResult fallback = request();
    EXPECT_EQ(fallback.status, QuorlGeoStatus::granted);
    EXPECT_DOUBLE_EQ(fallback.position->longitude, 2.5);
}

TEST_F(GeoPluginTest, AStreamErrorIsSatOut)
{
    int steps = 0;
    m_step = [this, &steps] {
        if (!m_location->fix)
            return;
        // The first tick delivers an error and the second a fix. If the error ended the wait, the
        // status would not be granted.
        if (++steps == 1)
            m_location->error(u"temporarily unavailable"_qs);
        else
            m_location->fix({10, 20});
    };
    EXPECT_EQ(request().status, QuorlGeoStatus::granted);
}

TEST(GeoDurationText, HoursMinutesSecondsAndMicros)
{
    EXPECT_EQ(durationText(Duration::fromSeconds(15)), u"0:00:15.000000"_qs);
    // 3723 s and 250 µs: checks the padding of minutes, seconds and the six decimals together.
    EXPECT_EQ(durationText(Duration{3723000250}), u"1:02:03.000250"_qs);
}

TEST(InfoPlugin, FactsComeFromOsReleaseAndDmi)
{
    QTemporaryDir root;
    // Covers a comment line, both kinds of quotes, and the order of preference: VERSION must win
    // over VERSION_ID, and PRETTY_NAME over NAME.
    writeTestFile(root.filePath(u"etc/os-release"_qs),
                  "# comment\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
                  "VERSION='12 (bookworm)'\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    // The line break at the end must not show up in the maker's name.
    writeTestFile(root.filePath(u"sys/class/dmi/id/sys_vendor"_qs), "LENOVO\n");
    InfoPlugin plugin(u"a1b2"_qs, root.path());
    EXPECT_FALSE(plugin.systemInfo());
    std::optional<Result<void>> ready;
    // The coroutine uses the captures stored in this lambda object, so the lambda is a named local
    // that outlives it.
    auto initializing = [&]() -> Task<> {
        auto task = plugin.initialize();
        ready = co_await std::move(task);
    };
    auto running = initializing();
    // No clock or event loop runs in between: initialize() has to finish without waiting for
    // anything.
    ASSERT_TRUE(ready && *ready);
    const SystemInfo info = *plugin.systemInfo();
    EXPECT_EQ(info.deviceId, u"a1b2"_qs);
    EXPECT_EQ(info.osName, u"Linux"_qs);
    EXPECT_EQ(info.osDisplayVersion, u"12 (bookworm)"_qs);
    EXPECT_EQ(info.productName, u"Debian GNU/Linux 12 (bookworm)"_qs);
    EXPECT_EQ(info.manufacturer, u"LENOVO"_qs);

    // With no files at all, each fact falls to its last candidate. The kernel's version is that of
    // the machine running the test, so only its presence and the "Linux " prefix can be checked.
    QTemporaryDir bare;
    const SystemInfo sparse = readSystemInfo(u"id"_qs, bare.path());
    EXPECT_EQ(sparse.manufacturer, u"unknown"_qs);
    EXPECT_FALSE(sparse.osDisplayVersion.isEmpty()); // the kernel's version
    EXPECT_TRUE(sparse.productName.startsWith(u"Linux "_qs));
}

} // namespace
} // namespace quorl
