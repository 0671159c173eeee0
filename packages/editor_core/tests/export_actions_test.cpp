/*
 * Sends the export window's action strings through handleExportAction and checks what they do to
 * the controller and which services they call. The services are fakes that record their calls in
 * `calls` or `requests`, and the film export stays suspended until a test supplies `answer`. This
 * lets a test look at a running export, send it further actions and then choose how it ends.
 * Between exports `answer` has to be reset, as an old one would end the next export at once.
 */
#include "editor_core/export_actions.h"

#include "base/value_map.h"
#include "editor_core_test_support.h"

#include <QStringList>

namespace quorl {
namespace {

using editor_core_test::runUntil;

// Sets only the name; frame, rate, duration and codec keep their defaults until a fake service
// fills them in.
ExportVariant variant(const QString& name)
{
    ExportVariant made;
    made.name = name;
    return made;
}

// The preview's export, the studio's callbacks and the save dialog, each recording its calls;
// the export waits until the test answers it.
class ExportActionsTest : public editor_core_test::EngineTest {
protected:
    ExportActionsTest()
    {
        controller->filmFrame = MotionFrame{1080, 1920};
        controller->filmFps = 30;
        controller->duration = 12.5;
        controller->filmName = u"promo_web"_qs;
        controller->variants = {variant(u"promo_web"_qs), variant(u"promo_story"_qs)};
        controller->selectedVariant = u"promo_web"_qs;
    }

    // The closures reach the fixture through `this`, so the fixture must outlive each export they
    // run.
    ExportServices services()
    {
        return {
            .exportFilm = [this](FilmExportRequest request,
                                 std::function<void(std::int64_t, std::int64_t)> progress)
                -> Task<std::optional<Value>> {
                requests.push_back(request);
                // The parameter hides the member of the same name, hence `this->`. Keeping the
                // callback lets a test report frames itself.
                this->progress = std::move(progress);
                // A delay of zero gives up one turn of the clock, so the loop waits without
                // blocking the thread. The closure must still exist after each wait, as the
                // coroutine reads `answer` through it.
                while (!answer) {
                    auto turn = delay(Duration::fromMilliseconds(0));
                    co_await std::move(turn);
                }
                const std::optional<Value> given = *answer;
                co_return given;
            },
            .cancelExport = [this] { calls << u"cancel"_qs; },
            .switchVariant = [this](QString name) -> Task<std::optional<ExportVariant>> {
                // The answer differs from the fixture's film in frame, rate, duration and codec,
                // so a value that was not taken over is noticed.
                calls << u"switch "_qs + name;
                ExportVariant switched = variant(name);
                switched.frame = MotionFrame{1920, 1080};
                switched.fps = 25;
                switched.duration = 4;
                switched.codec = u"hevc"_qs;
                co_return switched;
            },
            .saveSettings = [this](ExportSettings settings) -> Task<bool> {
                calls << u"save %1x%2 %3 %4"_qs.arg(settings.width)
                             .arg(settings.height)
                             .arg(settings.fps)
                             .arg(settings.codec);
                co_return true;
            },
            .chooseSaveLocation = [this](QString name) -> Task<std::optional<QString>> {
                calls << u"choose "_qs + name;
                // An empty choice stands for a cancelled dialog.
                const std::optional<QString> choice = chosen;
                co_return choice;
            },
            .revealInFileManager = [this](const QString& file) { calls << u"reveal "_qs + file; },
        };
    }

    // Starts the action without waiting for its end. An export goes on after this returns, and a
    // test that needs a later effect has to use runUntil or answerWith.
    void act(const QString& action)
    {
        auto acting = handleExportAction(operations, action, [this] { calls << u"close"_qs; });
        (void)acting;
    }
    // Expects a running export; in any other phase the wait ends at once. emplace fills the outer
    // optional even when `value` is empty, so a missing answer also ends the export's wait.
    void answerWith(std::optional<Value> value)
    {
        answer.emplace(std::move(value));
        runUntil(*clock, [this] { return controller->phase != ExportPhase::running; });
    }

    std::shared_ptr<ExportController> controller = std::make_shared<ExportController>();
    // Must come after `controller`, which it uses. The members below are not built yet at this
    // point, which is fine because services() only captures `this` and reads them when a service
    // is called.
    ExportOperations operations{controller, services()};
    std::vector<FilmExportRequest> requests;
    std::function<void(std::int64_t, std::int64_t)> progress;
    // Two levels with different meanings: the outer one is empty while the test has not answered,
    // the inner one when the preview gave no answer.
    std::optional<std::optional<Value>> answer;
    std::optional<QString> chosen = u"/tmp/out.mp4"_qs;
    QStringList calls;
};

// Builds the map an export answers with, for example `error` with a text or `file` with a path.
Value reply(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

TEST_F(ExportActionsTest, SettingActionsAndTheirMalformedForms)
{
    act(u"export:fps:25"_qs);
    EXPECT_EQ(controller->draftFps, 25);
    // Spaces around the number are ignored and a decimal form is accepted, so this gives 24.
    act(u"export:fps: 24.0 "_qs);
    EXPECT_EQ(controller->draftFps, 24);
    // No number, zero, negative, not a number and infinite: each leaves the earlier 24 in place.
    for (const QString& ignored : {u"export:fps:abc"_qs, u"export:fps:0"_qs, u"export:fps:-5"_qs,
                                   u"export:fps:nan"_qs, u"export:fps:inf"_qs})
        act(ignored);
    EXPECT_EQ(controller->draftFps, 24);

    // Unknown names keep the current choice instead of falling back to some other value.
    act(u"export:quality:ultra"_qs);
    act(u"export:mode:grid"_qs);
    act(u"export:format:nope"_qs);
    EXPECT_EQ(controller->quality, ExportQuality::normal);
    EXPECT_EQ(controller->mode, u"presets"_qs);
    EXPECT_EQ(controller->selectedFormat, u"project"_qs);
    act(u"export:quality:high"_qs);
    act(u"export:codec:hevc"_qs);
    act(u"export:mode:custom"_qs);
    EXPECT_EQ(controller->quality, ExportQuality::high);
    EXPECT_EQ(controller->codec, u"hevc"_qs);
    EXPECT_EQ(controller->mode, u"custom"_qs);

    act(u"export:width:720"_qs);
    EXPECT_EQ(controller->draftWidth, 720);
    act(u"export:width:1e9"_qs);
    EXPECT_FALSE(controller->draftWidth) << "not a whole number: the draft is cleared";
    act(u"export:height:1000000000"_qs);
    EXPECT_FALSE(controller->draftHeight) << "past the largest side: ignored";
    act(u"export:height:abc"_qs);
    EXPECT_FALSE(controller->draftHeight);

    const auto sizes = controller->sizeShortcuts();
    ASSERT_TRUE(sizes);
    ASSERT_EQ(sizes->size(), 3u) << "1080p, 720p, 480p of a 1080 wide frame";
    // With three shortcuts the valid positions are 0 to 2, so 3 is just past the end. The width
    // was cleared above and must still be empty afterwards.
    for (const QString& ignored : {u"export:size:3"_qs, u"export:size:-1"_qs, u"export:size:x"_qs})
        act(ignored);
    EXPECT_FALSE(controller->draftWidth);
    // Position 1 is the second shortcut, 720p, and it fills both sides of the draft together.
    act(u"export:size:1"_qs);
    EXPECT_EQ(controller->draftWidth, double((*sizes)[1].width));
    EXPECT_EQ(controller->draftHeight, double((*sizes)[1].height));

    // An unknown export action and an action with another prefix are both ignored. The empty list
    // also shows that no setting above called a service.
    act(u"export:nothing"_qs);
    act(u"history:close"_qs);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ExportActionsTest, AnExportFollowsItsFramesAndEndsInEachOutcome)
{
    act(u"export:start"_qs);
    // The dialog suggests the film's name with `.mp4`, while the request below carries the path
    // the dialog returned.
    EXPECT_EQ(calls, QStringList{u"choose promo_web.mp4"_qs});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, u"/tmp/out.mp4"_qs);
    EXPECT_EQ(requests[0].frame, (MotionFrame{1080, 1920}));
    EXPECT_EQ(requests[0].codec, u"h264"_qs);
    EXPECT_EQ(controller->phase, ExportPhase::running);
    // 3 of 300 frames give a progress of 0.01.
    progress(3, 300);
    EXPECT_EQ(controller->done, 3);
    EXPECT_DOUBLE_EQ(controller->progress(), 0.01);

    calls.clear();
    act(u"export:start"_qs);
    act(u"export:codec:hevc"_qs);
    EXPECT_TRUE(calls.isEmpty()) << "no save dialog while an export runs";
    EXPECT_EQ(controller->codec, u"h264"_qs) << "settings are refused while running";
    // Cancelling only passes the wish on. The phase changes when the export itself answers.
    act(u"export:cancel"_qs);
    EXPECT_EQ(calls, QStringList{u"cancel"_qs});

    // This error text marks a cancelled export, which ends in its own phase and shows no error.
    answerWith(reply({{u"error"_qs, Value(u"export cancelled"_qs)}}));
    EXPECT_EQ(controller->phase, ExportPhase::cancelled);
    EXPECT_FALSE(controller->error);

    // Three ways to fail: the preview names an error, gives no answer, or answers with neither an
    // error nor a file. The last two get fixed texts.
    const std::vector<std::pair<std::optional<Value>, QString>> failures{
        {reply({{u"error"_qs, Value(u"encoder crashed"_qs)}}), u"encoder crashed"_qs},
        {std::nullopt, kNoPreviewAnswer},
        {Value::map(), kPreviewWroteNoFile},
    };
    for (const auto& [reply, text] : failures) {
        answer.reset();
        act(u"export:start"_qs);
        answerWith(reply);
        EXPECT_EQ(controller->phase, ExportPhase::failed);
        EXPECT_EQ(controller->error, text);
    }

    calls.clear();
    act(u"export:reveal"_qs);
    EXPECT_TRUE(calls.isEmpty()) << "no file to reveal";
    answer.reset();
    act(u"export:start"_qs);
    answerWith(reply({{u"file"_qs, Value(u"/tmp/out.mp4"_qs)}}));
    EXPECT_EQ(controller->phase, ExportPhase::done);
    EXPECT_FALSE(controller->error);
    // The list also holds the save dialog's entry from this export, so only the presence of the
    // call is checked.
    act(u"export:reveal"_qs);
    EXPECT_TRUE(calls.contains(u"reveal /tmp/out.mp4"_qs));
}

TEST_F(ExportActionsTest, ACancelledSaveDialogStartsNothing)
{
    chosen.reset();
    act(u"export:start"_qs);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(controller->phase, ExportPhase::idle);
    // Without a film name the dialog suggests `film.mp4`. The first start recorded a call too,
    // hence the look at the last one.
    controller->filmName.clear();
    act(u"export:start"_qs);
    EXPECT_EQ(calls.last(), u"choose film.mp4"_qs);
}

TEST_F(ExportActionsTest, VariantsAndSavedSettingsGoThroughTheStudio)
{
    act(u"export:save"_qs);
    EXPECT_TRUE(calls.isEmpty()) << "nothing differs";
    act(u"export:width:720"_qs);
    act(u"export:height:1280"_qs);
    act(u"export:fps:25"_qs);
    act(u"export:save"_qs);
    // The drafts are cleared once the settings are saved, so an empty width marks the end of the
    // save.
    runUntil(*clock, [this] { return !controller->draftWidth; });
    // Codec h264 was not edited but goes along, as a save sends the complete settings.
    EXPECT_EQ(calls, QStringList{u"save 720x1280 25 h264"_qs});
    EXPECT_EQ(controller->filmFrame, (MotionFrame{720, 1280}));
    EXPECT_FALSE(controller->settingsDiffer());

    calls.clear();
    act(u"export:format:project"_qs);
    act(u"export:variant:promo_story"_qs);
    runUntil(*clock, [this] { return controller->selectedVariant == u"promo_story"_qs; });
    EXPECT_EQ(calls, QStringList{u"switch promo_story"_qs});
    // The variant's own values replace the 720x1280 saved just before.
    EXPECT_EQ(controller->filmFrame, (MotionFrame{1920, 1080}));
    EXPECT_EQ(controller->codec, u"hevc"_qs);
    EXPECT_EQ(controller->duration, 4);
    EXPECT_EQ(controller->selectedFormat, u"project"_qs);
}

TEST_F(ExportActionsTest, WindowFlipsAndCloseCloses)
{
    act(u"export:window"_qs);
    EXPECT_TRUE(controller->maximized);
    // Resetting brings the window back to its normal size whatever the last flip left.
    operations.resetWindowSize();
    EXPECT_FALSE(controller->maximized);
    // Closing uses the callback handed over with the action, not one of the services.
    act(u"export:close"_qs);
    EXPECT_EQ(calls, QStringList{u"close"_qs});
}

} // namespace
} // namespace quorl
