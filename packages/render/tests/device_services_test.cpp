// The device service elements through the page pipeline: GeoData over a scripted geolocation
// host (its status sequence, onLocated, a late answer, a second request in flight, rebinding),
// PermissionData and Assistant publishing their inert values, and Clipboard copying the text of
// the moment with its toast.

#include "overlay_test_support.h"

#include "engine/fake_clock.h"
#include "render/builders/devices/device_services.h"
#include "render/components/toast.h"
#include "render/device_hosts.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/testing/fake_clipboard.h"

namespace quorl::testing {
namespace {

// Answers each request after `wait` with the scripted result, and counts the requests.
class ScriptedGeolocation final : public QuorlGeolocationInterface {
public:
    Task<Result<QuorlGeoResult>> requestPosition() override
    {
        // The request is counted before the wait, so it shows up even if its answer is never used.
        ++requests;
        // Tests let this delay elapse by advancing the tester's clock through run(), so no real
        // time has to pass.
        auto waiting = delay(wait);
        co_await std::move(waiting);
        // The answer is read after the wait, so a change made while a request is in flight would
        // alter that request's result. It is copied and stays in place for the next request.
        co_return answer;
    }

    // The tests advance the clock by exactly this much; a longer wait here would leave their
    // requests unanswered.
    Duration wait = Duration::fromMilliseconds(100);
    Result<QuorlGeoResult> answer = QuorlGeoResult{};
    int requests = 0;
};

class DeviceServicesTest : public OverlayPageTest {
protected:
    // Reads the value at the moment of the call; it does not pump, so a test has to have run or
    // pumped first.
    Value valueOf(const QString& name) const { return variable(name)->value(); }
    // Runs the action the variable holds.
    void call(const QString& name)
    {
        // The page declares variables such as `request` as 0, and the element replaces that number
        // with an action. A variable still holding its number fails the assertion below.
        auto action = valueOf(name).hostAs<QuorlCallbackVariable>();
        // A failed assertion leaves only this helper, not the test that called it, so later checks
        // in the test still run.
        ASSERT_TRUE(action) << name.toStdString();
        (void)action->call();
        // Pumping lets the page take up whatever the action changed before the test reads it.
        tester.pump();
    }
    // Has to run before showPage, since the page is built with the builder registered at that
    // time. A null host stands for a platform without geolocation.
    void useGeolocation(std::shared_ptr<QuorlGeolocationInterface> host)
    {
        auto builder = std::make_shared<QuorlGeoDataBuilder>(std::move(host));
        // The name is how markup finds the builder, so it has to match the element name used in
        // the pages.
        builder->setName(u"GeoData"_qs);
        QuorlRegister::instance().addAllBuilders({builder});
    }
    // Records the value of `status` at every change, and of the position when it was granted.
    void recordStatus()
    {
        // The listener is kept in a member, so it lives as long as the fixture whose variables it
        // reads.
        m_recorder = makeQuorlListener([this] {
            statuses << valueOf(u"status"_qs).toString();
            // The position is read inside the status listener, so it is the position at that very
            // moment. If the element wrote the status first, this would catch the initial 0 and 0.
            if (valueOf(u"status"_qs) == Value(u"granted"_qs))
                positionAtGrant = {valueOf(u"lat"_qs), valueOf(u"lng"_qs)};
        });
        // Call recordStatus after showPage, which creates the variable. Values published before
        // that, such as `idle`, are therefore missing from `statuses`.
        variable(u"status"_qs)->addListener(m_recorder);
    }
    void run(Duration by)
    {
        // The clock moves first so that waits come due, and the pump then brings the page up to
        // date with their effects.
        tester.clock().advance(by);
        tester.pump();
    }

    QStringList statuses;
    std::pair<Value, Value> positionAtGrant;

private:
    QuorlListener m_recorder;
};

// The '?' values are ones the element does not publish, so any other value proves that it wrote
// the variable. `$name` hands over the variable itself for writing. The names a and b are free:
// onLocated receives its arguments by position.
const char* const kGeoPage = "@supported:'?'\n@status:'?'\n@lat:0\n@lng:0\n@request:0\n"
                             "@got:''\n"
                             "GeoData supported:$supported status:$status latitude:$lat "
                             "longitude:$lng request:$request onLocated:(a, b) {got = a + ' ' + b}";

TEST_F(DeviceServicesTest, WithoutAHostLocationIsUnavailableAndRequestDoesNothing)
{
    // The test still uses the scripted page but registers the builder with a null host.
    useGeolocation(nullptr);
    showPage(QString::fromUtf8(kGeoPage));
    EXPECT_EQ(valueOf(u"supported"_qs), Value(false));
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"unavailable"_qs));
    // `request` holds a callable action even without a host; call() would fail on a plain number.
    call(u"request"_qs);
    // A full second passes so that an answer arriving late would also be noticed.
    run(Duration::fromSeconds(1));
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"unavailable"_qs));
}

TEST_F(DeviceServicesTest, ARequestGoesRequestingThenToTheHostsAnswer)
{
    struct Case {
        const char* name;
        Result<QuorlGeoResult> answer;
        const char* status;
    };
    // The granted row with a position has to stay first: the last check of the test expects its
    // latitude to have survived the rows without one. A failed result is published as
    // `unavailable`, the same status as having no host.
    const Case cases[] = {
        {"granted", QuorlGeoResult{QuorlGeoStatus::granted, QuorlGeoPosition{52.5, 13.4}},
         "granted"},
        {"denied", QuorlGeoResult{QuorlGeoStatus::denied, {}}, "denied"},
        {"denied forever", QuorlGeoResult{QuorlGeoStatus::deniedForever, {}}, "deniedForever"},
        {"granted without a position", QuorlGeoResult{QuorlGeoStatus::granted, {}}, "granted"},
        {"failed", fail(u"geo"_qs, u"no fix"_qs), "unavailable"},
    };
    // The test keeps its own share of the host, so it can change the answer and read the count
    // while the element uses it.
    auto host = std::make_shared<ScriptedGeolocation>();
    useGeolocation(host);
    showPage(QString::fromUtf8(kGeoPage));
    EXPECT_EQ(valueOf(u"supported"_qs), Value(true));
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"idle"_qs));
    // Recording starts after `idle` was checked, so each row's list begins with its own first
    // change.
    recordStatus();
    int requests = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        host->answer = row.answer;
        statuses.clear();
        call(u"request"_qs);
        // The second call comes before the clock has moved, while the first request is still
        // waiting.
        call(u"request"_qs);
        run(Duration::fromMilliseconds(100));
        // The expected count rises by one for each row although the action was called twice.
        EXPECT_EQ(host->requests, ++requests) << "a second request in flight is ignored";
        // Exactly two entries show that the ignored call did not announce `requesting` again. Each
        // row starts from the previous row's result, so a finished request can be followed by a
        // new one.
        EXPECT_EQ(statuses, (QStringList{u"requesting"_qs, QString::fromUtf8(row.status)}));
    }
    // Four rows without a position have run since 52.5 was written, among them one that was
    // granted.
    EXPECT_EQ(valueOf(u"lat"_qs), Value(52.5)) << "only a position changes the position";
}

TEST_F(DeviceServicesTest, APositionIsWrittenBeforeTheStatusAndHandedToOnLocated)
{
    auto host = std::make_shared<ScriptedGeolocation>();
    host->answer = QuorlGeoResult{QuorlGeoStatus::granted, QuorlGeoPosition{52.5, 13.4}};
    useGeolocation(host);
    showPage(QString::fromUtf8(kGeoPage));
    // The recorder has to be in place before the request, because it takes its snapshot when the
    // status turns to granted.
    recordStatus();
    call(u"request"_qs);
    run(Duration::fromMilliseconds(100));
    // The pair was stored by the listener and not read now, so it proves the order of the writes
    // and not just the final values.
    EXPECT_EQ(positionAtGrant, std::make_pair(Value(52.5), Value(13.4)));
    EXPECT_EQ(valueOf(u"got"_qs), Value(u"52.5 13.4"_qs)) << "the first two declared names";
}

TEST_F(DeviceServicesTest, AnOnLocatedWithOneNameGetsTheLatitudeAlone)
{
    auto host = std::make_shared<ScriptedGeolocation>();
    host->answer = QuorlGeoResult{QuorlGeoStatus::granted, QuorlGeoPosition{52.5, 13.4}};
    useGeolocation(host);
    // The callback appends to `got` instead of replacing it, so a repeated call would show as
    // `52.5;52.5;` and not pass unnoticed.
    showPage(u"@got:''\n@request:0\n"
             "GeoData request:$request onLocated:(only) {got = got + only + ';'}"_qs);
    call(u"request"_qs);
    run(Duration::fromMilliseconds(100));
    EXPECT_EQ(valueOf(u"got"_qs), Value(u"52.5;"_qs));
}

TEST_F(DeviceServicesTest, AnAnswerAfterTheViewWasRemovedWritesNothing)
{
    auto host = std::make_shared<ScriptedGeolocation>();
    host->answer = QuorlGeoResult{QuorlGeoStatus::granted, QuorlGeoPosition{1, 2}};
    useGeolocation(host);
    // `if:{shown}` ties the element to a variable, which lets the test remove it while its request
    // is waiting.
    showPage(u"@shown:true\n@status:'?'\n@request:0\n"
             "Column\n  GeoData status:$status request:$request if:{shown}"_qs);
    call(u"request"_qs);
    set(u"shown"_qs, Value(false));
    // The host's delay still comes due after the element has gone.
    run(Duration::fromMilliseconds(100));
    // `requesting` was written before the removal and stays, because the granted answer no longer
    // reaches the variable.
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"requesting"_qs));
}

TEST_F(DeviceServicesTest, PermissionDataAndAssistantPublishTheirInertValues)
{
    // Both elements are given variables that start as '?', so the values checked below must have
    // been published by the elements and not left over from the page.
    showPage(u"@supported:'?'\n@status:'?'\n@request:0\n"
             "@state:'?'\n@message:'?'\n@blocks:'?'\n@action:'?'\n@pending:'?'\n@history:'?'\n"
             "@ask:0\n@forget:0\n"
             "Column\n"
             "  PermissionData 'camera' supported:$supported status:$status request:$request\n"
             "  Assistant question:'Where?' consent:true ask:$ask state:$state message:$message "
             "blocks:$blocks action:$action pending:$pending history:$history forget:$forget"_qs);
    EXPECT_EQ(valueOf(u"supported"_qs), Value(false));
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"unavailable"_qs));
    call(u"request"_qs);
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"unavailable"_qs));
    EXPECT_EQ(valueOf(u"state"_qs), Value(u"unavailable"_qs));
    EXPECT_EQ(valueOf(u"message"_qs), Value(u""_qs));
    // The type is asserted before the list is opened, because toList() is dereferenced on the next
    // line.
    for (const char* empty : {"blocks", "history"}) {
        ASSERT_TRUE(valueOf(QString::fromUtf8(empty)).isList()) << empty;
        EXPECT_TRUE(valueOf(QString::fromUtf8(empty)).toList()->empty()) << empty;
    }
    ASSERT_TRUE(valueOf(u"action"_qs).isMap());
    EXPECT_TRUE(valueOf(u"action"_qs).toMap()->empty());
    EXPECT_EQ(valueOf(u"pending"_qs), Value(false));
    // The actions are callable, and running both leaves the state as it was.
    call(u"ask"_qs);
    call(u"forget"_qs);
    EXPECT_EQ(valueOf(u"state"_qs), Value(u"unavailable"_qs));
}

TEST_F(DeviceServicesTest, ClipboardCopiesTheTextOfTheMomentAndShowsItsToast)
{
    // Two elements share the variable t and differ in their message, so the toast can be told
    // apart from the copying. `{t}` is worked out when the action runs, which the changing texts
    // below confirm.
    showPage(u"@t:''\n@copy:0\n@copySilently:0\n"
             "Column\n"
             "  Clipboard text:{t} message:'Copied' duration:1.5 copy:$copy\n"
             "  Clipboard text:{t} copy:$copySilently"_qs);
    call(u"copy"_qs);
    EXPECT_EQ(tester.clipboard().writes(), 0) << "an empty text copies nothing";
    EXPECT_FALSE(QuorlToast::isShowing());

    set(u"t"_qs, Value(u"first"_qs));
    // This goes through the element without a message, so the text is copied but no toast may
    // appear.
    call(u"copySilently"_qs);
    EXPECT_EQ(tester.clipboard().text(), u"first"_qs);
    EXPECT_FALSE(QuorlToast::isShowing()) << "no message, no toast";

    set(u"t"_qs, Value(u"second"_qs));
    call(u"copy"_qs);
    EXPECT_EQ(tester.clipboard().text(), u"second"_qs);
    EXPECT_TRUE(shows(u"Copied"_qs));
    // Fade-in, 1500 ms shown, fade-out.
    for (int elapsed = 0; elapsed < 160 + 1500 + 100; elapsed += 20)
        tester.pump(Duration::fromMilliseconds(20));
    // At 160 + 1500 + 100 = 1760 ms the toast is still fading out. With fades of 160 ms it ends at
    // 1820 ms, so it is gone after the next 100 ms, at 1860. A duration of 1.5 is thus read as
    // seconds.
    EXPECT_TRUE(QuorlToast::isShowing());
    for (int elapsed = 0; elapsed < 100; elapsed += 20)
        tester.pump(Duration::fromMilliseconds(20));
    EXPECT_FALSE(QuorlToast::isShowing());
}

TEST_F(DeviceServicesTest, AClipboardDurationMayBeWrittenAsADuration)
{
    // The same parameter given as `700ms` is read with its own unit.
    showPage(u"@copy:0\nClipboard text:'x' message:'Copied' duration:700ms copy:$copy"_qs);
    call(u"copy"_qs);
    for (int elapsed = 0; elapsed < 160 + 650; elapsed += 10)
        tester.pump(Duration::fromMilliseconds(10));
    // After 810 ms the toast is still shown, 50 ms before its display time of 160 + 700 = 860 ms
    // is over.
    EXPECT_TRUE(QuorlToast::isShowing());
    for (int elapsed = 0; elapsed < 50 + 160 + 40; elapsed += 10)
        tester.pump(Duration::fromMilliseconds(10));
    // Another 250 ms leads to 1060 ms, which is 40 ms past the end of the fade-out at 860 + 160 =
    // 1020. Reading 700ms as any much longer time would leave the toast up here.
    EXPECT_FALSE(QuorlToast::isShowing());
}

} // namespace
} // namespace quorl::testing
