/*
 * Checks the preview toolbar's logic without drawing it, from the fit arithmetic and the preset,
 * source and locale cycles up to a running panel core. The fixture builds the core over a fake
 * guest, a fake clock and in-memory files. An action string goes in through `act`; the outcome is
 * read from the core's settings and facts, the commands the guest recorded, and the messages and
 * counters its callbacks fill. Screenshot tests depend on an order: start the panel, bring the
 * guest to a finished render, press the button, then answer the request.
 */
#include "fake_guest_plugin.h"

#include "preview/device_size_selector.h"
#include "preview/preview_panel_core.h"

#include "code_editor/diagnostics_hub.h"
#include "editing/edit_selection_controller.h"
#include "editing/guest_inspector_bus.h"
#include "editor_builders/preview_toolbar_cycles.h"
#include "editor_builders/preview_toolbar_data.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "guest_view/guest_view_engine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::mapOf;

TEST(DeviceFitTest, ShrinksToTheAreaAndNeverEnlarges)
{
    // The scale is the smaller of the width and height ratios, capped at 1. For 1920x1080 in
    // 960x1080 the ratios are 0.5 and 1, so 0.5 wins. A device with a zero side gives 1 instead of
    // a division by zero, and an empty area gives 0.
    const struct {
        PreviewSize device;
        PreviewSize available;
        double scale;
    } cases[] = {
        {{1920, 1080}, {960, 1080}, 0.5},
        {{1920, 1080}, {4000, 3000}, 1.0},
        {{0, 1080}, {500, 500}, 1.0},
        {{393, 852}, {393, 426}, 0.5},
        {{100, 100}, {0, 0}, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(fitDeviceScale(c.device, c.available), c.scale)
            << c.device.width << "x" << c.device.height << " in " << c.available.width << "x"
            << c.available.height;

    // The first member is the size on screen, 1920x1080 times 0.5, not the device's logical size.
    EXPECT_EQ(webPreviewFit({1920, 1080}, {960, 1080}), (WebPreviewFit{{960, 540}, 0.5}));
    // The ratio 999.5 / 1000 is close enough to 1 to be treated as 1, so the device keeps its full
    // 1000 width although the area is half a pixel narrower.
    EXPECT_EQ(webPreviewFit({1000, 1000}, {999.5, 5000}), (WebPreviewFit{{1000, 1000}, 1.0}))
        << "a scale of 0.9995 shows the device unscaled";
    EXPECT_EQ(webPreviewFit({375, 667}, {800, 800}), (WebPreviewFit{{375, 667}, 1.0}));
}

TEST(DevicePresetTest, CyclesInListOrderAndLabelsWithTheSize)
{
    // The step after the last preset wraps to the first, and a name that is not in the list also
    // leads to the first.
    const struct {
        const char16_t* from;
        const char16_t* next;
    } cycle[] = {{u"Responsive", u"iPhone SE"},
                 {u"TV 4K", u"Custom"},
                 {u"Custom", u"Responsive"},
                 {u"No such phone", u"Responsive"}};
    for (const auto& c : cycle)
        EXPECT_EQ(nextPreset(QString::fromUtf16(c.from)).name, QString::fromUtf16(c.next))
            << QString::fromUtf16(c.from).toStdString();

    // Only presets with a fixed size get it in their label; Responsive and Custom are shown by
    // name alone.
    const auto labelOf = [](const QString& name) { return displayLabel(presetByName(name)); };
    EXPECT_EQ(labelOf(u"Desktop HD"_qs), u"Desktop HD (1920×1080)"_qs);
    EXPECT_EQ(labelOf(u"Responsive"_qs), u"Responsive"_qs);
    EXPECT_EQ(labelOf(u"Custom"_qs), u"Custom"_qs);
}

TEST(DevicePresetTest, TheMenuGroupsThePresetsUnderTheirCategories)
{
    // Flattens the menu into one string, with "--" for a divider and "#" before a header, so that
    // a single comparison covers order, grouping and kind.
    const auto read = [](bool russian) {
        QStringList lines;
        for (const PresetMenuEntry& entry : presetMenuEntries(russian)) {
            switch (entry.kind) {
            case PresetMenuEntry::Kind::divider:
                lines << u"--"_qs;
                break;
            case PresetMenuEntry::Kind::header:
                lines << u"#"_qs + entry.label;
                break;
            case PresetMenuEntry::Kind::preset:
                lines << entry.preset->name;
                break;
            }
        }
        return lines.join(u'|');
    };
    EXPECT_EQ(read(false),
              u"Responsive|--|#Phones|iPhone SE|iPhone 15 Pro|iPhone 15 Pro Max|Android Phone|--|"
              u"#Tablets|iPad|--|#Desktop|Laptop|Desktop|Desktop HD|--|#TV|TV Full HD|TV 4K|--|"
              u"Custom"_qs);
    // The flag translates the category headers only; the device names stay as they are.
    EXPECT_TRUE(read(true).contains(u"#Телефоны|iPhone SE"_qs));
    EXPECT_EQ(categoryLabel(u"Другое"_qs, false), u"Другое"_qs) << "unknown: as stored";
}

TEST(ToolbarCyclesTest, SourcesRingThroughTheActiveTab)
{
    const QStringList two{u"A"_qs, u"B"_qs};
    const struct {
        QStringList names;
        std::optional<QString> current;
        // As with a changed manifest, there are two levels: an empty outer optional means there is
        // nothing to switch to, and an empty inner one means the active tab. With A and B the ring
        // runs active tab, A, B, active tab, and a source no longer in the list leads to the
        // active tab.
        std::optional<std::optional<QString>> next;
    } cases[] = {
        {{}, std::nullopt, std::nullopt},
        {two, std::nullopt, std::optional<QString>(u"A"_qs)},
        {two, u"A"_qs, std::optional<QString>(u"B"_qs)},
        {two, u"B"_qs, std::optional<QString>()},
        {two, u"Gone"_qs, std::optional<QString>()},
        {{u"Only"_qs}, std::nullopt, std::optional<QString>(u"Only"_qs)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextPreviewSource(c.names, c.current), c.next)
            << c.names.join(u',').toStdString() << " from " << c.current.value_or(u"-"_qs).toStdString();
}

TEST(ToolbarCyclesTest, LocalesWrapAndAStrangerStartsAtTheFirst)
{
    const QStringList locales{u"en"_qs, u"ru"_qs, u"de"_qs};
    EXPECT_EQ(nextLocale(locales, u"en"_qs), u"ru"_qs);
    EXPECT_EQ(nextLocale(locales, u"de"_qs), u"en"_qs);
    // A locale outside the list and no locale at all both start at the first entry; only an empty
    // list gives no answer.
    EXPECT_EQ(nextLocale(locales, u"fr"_qs), u"en"_qs);
    EXPECT_EQ(nextLocale(locales, std::nullopt), u"en"_qs);
    EXPECT_EQ(nextLocale({}, u"en"_qs), std::nullopt);
}

TEST(ToolbarFilterTest, PassesOnlyTheToolbarsOwnActions)
{
    // Some actions must match exactly, so "preview:screenshot:x" is refused. Others are a prefix
    // ending in a colon, so "preview:size" is refused while "preview:locale:" passes with nothing
    // after it, because an empty code is a valid choice there.
    const struct {
        const char16_t* action;
        bool passed;
    } cases[] = {{u"preview:screenshot", true},   {u"preview:select", true},
                 {u"preview:issues", true},       {u"preview:size:iPad", true},
                 {u"preview:locale:", true},      {u"preview:mode:edit", true},
                 {u"preview:zoom:2", false},      {u"preview:screenshot:x", false},
                 {u"preview:", false},            {u"studio:mode:designer", false},
                 {u"preview:size", false}};
    for (const auto& c : cases) {
        QString heard;
        const QString action = QString::fromUtf16(c.action);
        EXPECT_EQ(handlePreviewToolbarAction(action, [&heard](const QString& a) { heard = a; }),
                  c.passed)
            << action.toStdString();
        // `heard` stays empty unless the callback ran, so this shows that a refused action is not
        // forwarded, beyond the returned flag being false.
        EXPECT_EQ(heard, c.passed ? action : QString());
    }
}

// A panel core over the fake guest, with the window's services the toolbar uses.
class ToolbarActionsTest : public ::testing::Test {
protected:
    ToolbarActionsTest()
    {
        // Handle 7 is the one the guest events below have to be sent with to reach this core's
        // engine.
        plugin.answer(u"createEngine"_qs, MethodResponse::success(mapOf(
                                              {{u"engineHandle"_qs, 7}, {u"textureId"_qs, 1}})));
        files.putFile(u"/p/quorl/main.quorl"_qs, u"Text 'a'"_qs);
    }

    // Starts the core and lets its queued work finish. Without a guest, the error set here takes
    // the place of the constructor's answer, so creating the engine fails and the core runs with
    // no back-end. Call it before the other helpers, which need `core` or a recorded command.
    void startPanel(bool withGuest = true)
    {
        if (!withGuest)
            plugin.answer(u"createEngine"_qs,
                          MethodResponse::error({u"NO_EXE"_qs, u"no guest"_qs, {}}));
        core = std::make_unique<PreviewPanelCore>(
            PreviewPanelServices{
                .fileSystem = &files,
                .diagnostics = &hub,
                .inspectorBus = &bus,
                .selection = &selection,
                .projectRoot = u"/p"_qs,
                .systemLocales = {u"en-US"_qs},
                .choosePngPath = [this](QString suggested)
                    -> Task<Result<std::optional<QString>>> {
                    // `chosenPath` is read when the dialog is asked for, so a test picks the
                    // outcome by setting it beforehand: a path, an empty optional for a cancelled
                    // dialog, or an error.
                    suggestedNames << suggested;
                    co_return chosenPath;
                },
                .showMessage = [this](const QString& message) { messages << message; },
                .showProblems = [this] { ++problemsShown; },
            },
            PreviewPanelInputs{u"Text 'a'"_qs, u"/p/quorl/main.quorl"_qs, 120, false, true},
            [] {});
        core->start();
        clock->flush();
    }
    void act(const QString& action)
    {
        // The flush runs the work the action queued, so a test can check the outcome on its next
        // line.
        core->onPreviewToolbarAction(action);
        clock->flush();
    }
    // Calls come back in the order they were made, which lets callers take the newest with
    // `back()`.
    std::vector<testing::RecordedCall> commandsNamed(const QString& name) const
    {
        std::vector<testing::RecordedCall> found;
        for (const auto& call : plugin.commands())
            if (call.method == name)
                found.push_back(call);
        return found;
    }
    // The guest answers the newest screenshot request.
    void answerScreenshot(const QByteArray& png)
    {
        // The reply carries the id of the newest request, so the core can pair the two. A failed
        // assertion here leaves only this helper, and the test body goes on.
        const auto asked = commandsNamed(u"captureScreenshot"_qs);
        ASSERT_FALSE(asked.empty());
        plugin.guestEvent(7, u"screenshot"_qs,
                          mapOf({{u"requestId"_qs,
                                  testing::fieldOf(asked.back().arguments, u"requestId"_qs)},
                                 {u"png"_qs, QString::fromLatin1(png.toBase64())}}));
        clock->flush();
    }
    // Takes a started panel to the point where a screenshot can be asked for: the guest reports
    // ready, the render request goes out, and the guest confirms it under the same request id.
    void readyAndCaughtUp()
    {
        plugin.guestEvent(7, u"ready"_qs, mapOf({}));
        // Matches the 120 ms passed to PreviewPanelInputs in `startPanel`; the render request is
        // expected once that time has passed.
        clock->advanceMillis(120);
        const auto renders = commandsNamed(u"renderPreview"_qs);
        ASSERT_FALSE(renders.empty());
        plugin.guestEvent(
            7, u"rendered"_qs,
            mapOf({{u"requestId"_qs,
                    testing::fieldOf(renders.back().arguments, u"requestId"_qs)}}));
        clock->flush();
    }
    // The core ends while its engine still runs, and the work its end answers finishes, so that
    // nothing of this test is left waiting when the engine goes.
    void TearDown() override
    {
        core.reset();
        clock->flush();
    }

    // The order of the members matters. The engine is built from the clock and the scope from the
    // engine, and the core comes after the files, hub, bus and selection whose addresses it holds.
    // Its callbacks also write to members declared after it, which is fine because TearDown ends
    // the core before any of them is destroyed.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    testing::FakeGuestPlugin plugin;
    InMemoryEditorFileSystem files;
    DiagnosticsHub hub;
    GuestInspectorBus bus;
    EditSelectionController selection;
    std::unique_ptr<PreviewPanelCore> core;
    // The default is a successful but empty answer, which is what a cancelled dialog gives.
    Result<std::optional<QString>> chosenPath = std::optional<QString>();
    QStringList suggestedNames;
    QStringList messages;
    int problemsShown = 0;
};

TEST_F(ToolbarActionsTest, ActionsChangeTheSettingsTheyName)
{
    startPanel();
    const auto settings = [this] { return core->settings(); };
    act(u"preview:size:iPhone 15 Pro"_qs);
    act(u"preview:orientation:landscape"_qs);
    EXPECT_EQ(settings().preset, u"iPhone 15 Pro"_qs);
    EXPECT_TRUE(settings().landscape);
    // The phone is 393x852 upright, so landscape swaps the sides.
    EXPECT_EQ(core->effectiveSize(), (PreviewSize{852, 393}));

    act(u"preview:size:iPad"_qs);
    EXPECT_TRUE(settings().landscape) << "another preset keeps the orientation";
    act(u"preview:size:No such phone"_qs);
    EXPECT_EQ(settings().preset, u"iPad"_qs) << "an unknown preset changes nothing";
    act(u"preview:size:Responsive"_qs);
    EXPECT_FALSE(settings().landscape) << "Responsive turns landscape off";

    act(u"preview:brightness:light"_qs);
    EXPECT_EQ(settings().brightness, u"light"_qs);
    act(u"preview:brightness:dark"_qs);
    EXPECT_EQ(settings().brightness, u"dark"_qs);

    act(u"preview:locale:ru"_qs);
    EXPECT_EQ(settings().locale, u"ru"_qs);
    act(u"preview:locale:"_qs);
    EXPECT_EQ(settings().locale, std::nullopt) << "an empty code follows the system again";

    act(u"preview:mode:edit"_qs);
    EXPECT_TRUE(core->editMode());
    EXPECT_TRUE(core->toolbarFacts().editMode);
    act(u"preview:mode:live"_qs);
    EXPECT_FALSE(core->editMode());

    act(u"preview:issues"_qs);
    EXPECT_EQ(problemsShown, 1);
    // Neither an unknown preview action nor a known one under another prefix may have an effect:
    // the second would set iPad if the prefix were ignored, and the preset is still Responsive
    // afterwards.
    act(u"preview:zoom:2"_qs);
    act(u"other:size:iPad"_qs);
    EXPECT_EQ(settings().preset, u"Responsive"_qs);
}

TEST_F(ToolbarActionsTest, TheFactsFollowTheAttachedBackEnd)
{
    startPanel(false);
    PreviewToolbarFacts facts = core->toolbarFacts();
    EXPECT_TRUE(facts.resizeOffered) << "sizing needs no back-end";
    EXPECT_FALSE(facts.screenshotsPossible);
    EXPECT_FALSE(facts.pickingPossible);
    EXPECT_FALSE(facts.modeToggleOffered);
    EXPECT_FALSE(facts.brightnessOffered);
    EXPECT_EQ(facts.sizePresetName, u"Responsive"_qs);

    // Calls the core directly, past the toolbar, so the refusal comes from the core and not from a
    // disabled button.
    core->toggleSelectMode();
    EXPECT_FALSE(core->selectMode()) << "picking needs a back-end";
}

TEST_F(ToolbarActionsTest, ThePickerTurnsOnOrClearsWhatIsPicked)
{
    startPanel();
    ASSERT_TRUE(core->toolbarFacts().pickingPossible);
    EXPECT_TRUE(core->toolbarFacts().modeToggleOffered);

    // A highlighted element without select mode: the press clears it and picks nothing.
    bus.setSelectedId(u"e1"_qs);
    // The picker counts as active while an element is highlighted, even with select mode off.
    EXPECT_TRUE(core->toolbarFacts().pickerActive);
    act(u"preview:select"_qs);
    EXPECT_FALSE(core->selectMode());
    EXPECT_EQ(bus.selectedId(), std::nullopt);
    EXPECT_EQ(commandsNamed(u"clearHighlight"_qs).size(), 1u);
    EXPECT_TRUE(commandsNamed(u"setSelectMode"_qs).empty());

    // Nothing is highlighted any more, so the same action now turns select mode on.
    act(u"preview:select"_qs);
    EXPECT_TRUE(core->selectMode());
    EXPECT_TRUE(core->toolbarFacts().pickerActive);
    act(u"preview:select"_qs);
    EXPECT_FALSE(core->selectMode());
    const auto modes = commandsNamed(u"setSelectMode"_qs);
    // One command for turning the mode on and one for turning it off; the earlier press that only
    // cleared the highlight sent none.
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(testing::fieldOf(modes.back().arguments, u"enabled"_qs), Value(false));
    EXPECT_EQ(commandsNamed(u"clearHighlight"_qs).size(), 2u);
}

TEST_F(ToolbarActionsTest, AScreenshotIsSavedWhereChosenWithItsExtension)
{
    QTemporaryDir folder;
    chosenPath = std::optional<QString>(folder.filePath(u"shot.PNG"_qs));
    startPanel();
    readyAndCaughtUp();

    act(u"preview:screenshot"_qs);
    EXPECT_TRUE(core->capturing());
    EXPECT_TRUE(core->toolbarFacts().screenshotRunning);
    // The first request is still unanswered, so the core is capturing and this press must not send
    // another.
    act(u"preview:screenshot"_qs);
    EXPECT_EQ(commandsNamed(u"captureScreenshot"_qs).size(), 1u) << "a second press is ignored";
    EXPECT_EQ(testing::fieldOf(commandsNamed(u"captureScreenshot"_qs).back().arguments,
                               u"pixelRatio"_qs),
              Value(2.0));
    // The image comes first and the dialog after it. The flush inside this helper runs both the
    // dialog and the writing of the file, so the results can be checked straight away.
    answerScreenshot("PNGBYTES");
    EXPECT_FALSE(core->capturing());
    EXPECT_EQ(suggestedNames, QStringList{u"quorl-preview.png"_qs});
    const QString saved = folder.filePath(u"shot.PNG"_qs);
    EXPECT_EQ(messages, QStringList{u"Screenshot saved: "_qs + saved}) << "\".PNG\" is kept";
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("PNGBYTES"));

    // Without an extension ".png" is added.
    messages.clear();
    chosenPath = std::optional<QString>(folder.filePath(u"second"_qs));
    act(u"preview:screenshot"_qs);
    answerScreenshot("MORE");
    EXPECT_EQ(messages, QStringList{u"Screenshot saved: "_qs + folder.filePath(u"second.png"_qs)});
}

TEST_F(ToolbarActionsTest, ACancelledDialogSaysNothingAndNoImageSaysSo)
{
    startPanel();
    readyAndCaughtUp();
    act(u"preview:screenshot"_qs);
    // `chosenPath` was left at its default, so the dialog opens and is cancelled.
    answerScreenshot("PNGBYTES");
    EXPECT_EQ(suggestedNames.size(), 1);
    EXPECT_TRUE(messages.isEmpty()) << "cancelled: nothing is said";
    EXPECT_FALSE(core->capturing());

    act(u"preview:screenshot"_qs);
    // An empty image counts as a failed capture: the user is told, and the count of suggested
    // names stays at 1 because no dialog opens.
    answerScreenshot(QByteArray());
    EXPECT_EQ(suggestedNames.size(), 1) << "no image: no dialog";
    EXPECT_EQ(messages, QStringList{u"Couldn't capture screenshot (preview not ready?)"_qs});
    EXPECT_FALSE(core->capturing());

    messages.clear();
    chosenPath = tl::unexpected(Error{u"picker.failed"_qs, u"no portal"_qs, {}});
    act(u"preview:screenshot"_qs);
    answerScreenshot("PNGBYTES");
    EXPECT_EQ(messages, QStringList{u"Screenshot error: no portal"_qs});
    // Capturing has to end on the failure path too, or later presses would be ignored as repeats.
    EXPECT_FALSE(core->capturing());
}

} // namespace
} // namespace quorl
