/*
 * Checks how the state of an ExportController becomes the named outputs of the ExportData element.
 * The first tests need no screen: they set the controller's fields, call exportDataOutputs and
 * pick single outputs by key, computing them anew after each change. The later tests mount the
 * element in the harness, where a change reaches the screen after notifyListeners and a pump. They
 * also count notifications per variable, to show that outputs with equal values stay quiet.
 */
#include "data_element_harness.h"

#include "editor_builders/export_data.h"
#include "editor_builders/export_data_outputs.h"
#include "editor_core/export_controller.h"

#include "base/value_map.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The row must be a map, because the result of toMap is dereferenced directly.
Value field(const Value& row, const char16_t* key)
{
    return row.toMap()->value(Value(QString::fromUtf16(key)));
}

// Anything but a string becomes empty text, so a field of the wrong type shows up as a gap in the
// compared lists.
QString text(const Value& value)
{
    return value.isString() ? value.toString() : QString();
}

TEST(ExportDataTest, PublishesFortyThreeKeysInOrder)
{
    const ExportController controller;
    const DataOutputs outputs = exportDataOutputs(controller);
    // The size is asserted first because the loop uses each output's position as an index into
    // exportDataKeys.
    ASSERT_EQ(outputs.size(), 43U);
    for (std::size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(outputs[i].first, exportDataKeys()[qsizetype(i)]);
}

TEST(ExportDataTest, WithoutAFilmFrameSidesAreZeroAndNoPresetFits)
{
    ExportController controller;
    DataOutputs outputs = exportDataOutputs(controller);
    for (const char16_t* key : {u"width", u"height", u"outputWidth", u"draftWidth", u"bitrate"})
        EXPECT_EQ(outputValue(outputs, key), Value(0)) << QString::fromUtf16(key).toStdString();
    const ListRef formats = outputValue(outputs, u"formats").toList();
    ASSERT_EQ(formats->size(), 6U);
    EXPECT_EQ(field(formats->front(), u"shape"), Value(u"square"_qs));
    // The first row stands for the project itself. It fits even without a film and falls back to a
    // square shape, while the presets from index 1 on have nothing to be compared with.
    EXPECT_EQ(field(formats->front(), u"fits"), Value(true));
    for (std::size_t i = 1; i < formats->size(); ++i)
        EXPECT_EQ(field((*formats)[i], u"fits"), Value(false));

    // A preset brings its own frame, so the output width and the bitrate are known although the
    // film frame is still missing.
    controller.selectedFormat = u"vertical"_qs;
    outputs = exportDataOutputs(controller);
    EXPECT_EQ(outputValue(outputs, u"bitrate"), Value(8'000'000)) << "a preset has a frame";
    EXPECT_EQ(outputValue(outputs, u"outputWidth"), Value(1080));
}

TEST(ExportDataTest, FormatRowsFitAndShapeByRatio)
{
    ExportController controller;
    // 1080 by 1920 is a ratio of 9:16. Besides the project row only the vertical preset shares it;
    // the feed preset is portrait too but does not fit.
    controller.filmFrame = MotionFrame{1080, 1920};
    controller.filmFps = 30;
    const ListRef formats = outputValue(exportDataOutputs(controller), u"formats").toList();
    QStringList fitting;
    for (const Value& row : *formats)
        if (field(row, u"fits").toBool())
            fitting << text(field(row, u"id"));
    EXPECT_EQ(fitting, (QStringList{u"project"_qs, u"vertical"_qs}));
    EXPECT_EQ(field(formats->front(), u"shape"), Value(u"portrait"_qs));
    EXPECT_EQ(field((*formats)[1], u"limit"), Value(u"3:00"_qs));
    EXPECT_EQ(field((*formats)[1], u"platforms"),
              Value(u"YouTube Shorts, Instagram Reels, TikTok, VK Клипы, Facebook Reels, Snapchat "
                    "Spotlight, Rutube Shorts"_qs));
    // A format without a time limit publishes empty text and not null.
    EXPECT_EQ(field((*formats)[5], u"limit"), Value(u""_qs));

    // These two heights sit on either side of the border between the shapes: 1019 / 1000 = 1.019
    // still counts as square, 1020 / 1000 = 1.02 is already portrait.
    for (const auto& [height, shape] : {std::pair{1019.0, u"square"}, std::pair{1020.0, u"portrait"}}) {
        controller.filmFrame = MotionFrame{1000, height};
        EXPECT_EQ(field(outputValue(exportDataOutputs(controller), u"formats").toList()->front(),
                        u"shape"),
                  Value(QString::fromUtf16(shape)));
    }
}

TEST(ExportDataTest, MegabitsHaveOneDecimal)
{
    EXPECT_EQ(bitrateMegabits(8'000'000), 8.0);
    EXPECT_EQ(bitrateMegabits(2'500'000), 2.5);
    EXPECT_EQ(bitrateMegabits(100'000), 0.1);
    EXPECT_EQ(bitrateMegabits(0), 0.0);

    // 8.0 at 1080p, 2.5 below 720p, and the smallest rate the table reaches, rounded to 0.4.
    struct Case {
        MotionFrame frame;
        ExportQuality quality;
        QString codec;
        double megabits;
    };
    // The last two rows share a frame, so the drop from 2.5 to 0.8 comes from the quality and the
    // codec alone.
    const Case cases[] = {
        {{1920, 1080}, ExportQuality::normal, u"h264"_qs, 8.0},
        {{640, 360}, ExportQuality::normal, u"h264"_qs, 2.5},
        {{640, 360}, ExportQuality::small, u"hevc"_qs, 0.8},
    };
    for (const Case& row : cases) {
        // Each row gets a fresh controller, so no field set for one case carries over into the
        // next.
        ExportController controller;
        controller.filmFrame = row.frame;
        controller.filmFps = 30;
        controller.quality = row.quality;
        controller.codec = row.codec;
        controller.selectedFormat = u"custom"_qs;
        EXPECT_EQ(outputValue(exportDataOutputs(controller), u"bitrateMbits"), Value(row.megabits));
    }
}

TEST(ExportDataTest, RevealOnlyAfterADoneExportWithAFile)
{
    ExportController controller;
    // The action needs both conditions. A file is not enough while the export runs or has failed,
    // and a finished export without a file offers nothing to reveal.
    for (const auto& [phase, file, reveal] :
         {std::tuple{ExportPhase::running, u"/tmp/a.mp4", u""},
          std::tuple{ExportPhase::failed, u"/tmp/a.mp4", u""},
          std::tuple{ExportPhase::cancelled, u"", u""},
          std::tuple{ExportPhase::done, u"", u""},
          std::tuple{ExportPhase::done, u"/tmp/a.mp4", u"export:reveal"}}) {
        // One controller serves all rows, so both fields are written every time and the order of
        // the rows does not matter.
        controller.phase = phase;
        controller.file = QString::fromUtf16(file);
        EXPECT_EQ(outputValue(exportDataOutputs(controller), u"revealAction"),
                  Value(QString::fromUtf16(reveal)));
    }
}

TEST(ExportDataTest, RatesFollowTheFilmRateUntilADraftRateIsSet)
{
    ExportController controller;
    controller.filmFps = 30;
    ListRef rates = outputValue(exportDataOutputs(controller), u"rates").toList();
    ASSERT_EQ(rates->size(), 5U);
    // The film's 30 frames per second match the row at index 2. The action text carries its rate
    // with a decimal, as in 24.0.
    EXPECT_EQ(field((*rates)[2], u"selected"), Value(true));
    EXPECT_EQ(field((*rates)[0], u"action"), Value(u"export:fps:24.0"_qs));
    // The draft rate takes over from the film rate, which stays at 30: the selection moves from
    // index 2 to index 4.
    controller.draftFps = 60;
    rates = outputValue(exportDataOutputs(controller), u"rates").toList();
    EXPECT_EQ(field((*rates)[2], u"selected"), Value(false));
    EXPECT_EQ(field((*rates)[4], u"selected"), Value(true));
}

TEST(ExportDataTest, DeliveryNotesOnlyForAPresetAndWithoutUncheckedLimits)
{
    ExportController controller;
    // 400 seconds are 6:40, longer than both the 3:00 and the 5:00 bounds expected below.
    controller.duration = 400;
    EXPECT_TRUE(outputValue(exportDataOutputs(controller), u"deliveryNotes").toList()->empty())
        << "project selected";
    controller.selectedFormat = u"vertical"_qs;
    const DataOutputs outputs = exportDataOutputs(controller);
    const ListRef notes = outputValue(outputs, u"deliveryNotes").toList();
    QStringList seen;
    // Each note is flattened to its kind, platform and bound, so that one list comparison covers
    // the content and the order.
    for (const Value& note : *notes)
        seen << text(field(note, u"kind")) + u' ' + text(field(note, u"platform")) + u' ' +
                    text(field(note, u"bound"));
    // Exceeded limits come before exceeded recommendations. The vertical preset names seven
    // platforms but gives five notes: TikTok and Facebook Reels have none.
    EXPECT_EQ(seen, (QStringList{u"tooLong YouTube Shorts 3:00"_qs, u"tooLong VK Клипы 3:00"_qs,
                                 u"tooLong Snapchat Spotlight 5:00"_qs,
                                 u"tooLong Rutube Shorts 3:00"_qs,
                                 u"beyondRecommendation Instagram Reels 3:00"_qs}));
    EXPECT_EQ(outputValue(outputs, u"deliveryNoteCount"), Value(5));
}

TEST(ExportDataTest, SizeShortcutsCarryTheirIndexAndTheDraftSelectsOne)
{
    ExportController controller;
    controller.filmFrame = MotionFrame{1920, 1080};
    // 1280 by 720 equals the shortcut at index 1, which becomes the selected one. It has the
    // film's 16:9 ratio, so nothing is letterboxed, yet the outputs are dirty because a draft is
    // set.
    controller.draftWidth = 1280;
    controller.draftHeight = 720;
    const DataOutputs outputs = exportDataOutputs(controller);
    const ListRef sizes = outputValue(outputs, u"sizes").toList();
    ASSERT_EQ(sizes->size(), 3U);
    EXPECT_EQ(field((*sizes)[1], u"action"), Value(u"export:size:1"_qs));
    EXPECT_EQ(field((*sizes)[1], u"selected"), Value(true));
    EXPECT_EQ(field((*sizes)[0], u"selected"), Value(false));
    EXPECT_EQ(outputValue(outputs, u"dirty"), Value(true));
    EXPECT_EQ(outputValue(outputs, u"letterboxed"), Value(false));
}

using testing::NotificationCount;

class ExportDataElementTest : public testing::DataElementHarness {
protected:
    ExportDataElementTest()
    {
        // The lambda reads the field when it is called, so a test can create the controller after
        // the fixture is built, as long as it does so before showing the screen.
        registerBuilder(makeExportDataBuilder([this] { return controller; }));
    }
    std::shared_ptr<ExportController> controller;
};

TEST_F(ExportDataElementTest, WithoutAControllerTheReadyChildShowsAndNothingIsPublished)
{
    show(u"ExportData phase:@phase\n"
         u"  Text 'wait' id:'loading'\n"
         u"  Text {'ready ' + phase} id:'ready'\n"_qs);
    // A missing controller does not count as loading: the other child is shown. The unpublished
    // phase adds nothing to its text, which leaves the trailing space.
    EXPECT_EQ(shownTexts(), QStringList{u"ready "_qs});
    EXPECT_EQ(value(u"phase"_qs), Value());
}

TEST_F(ExportDataElementTest, ProgressReportsNotifyOnlyTheOutputsThatChanged)
{
    controller = std::make_shared<ExportController>();
    controller->filmFrame = MotionFrame{1920, 1080};
    controller->filmFps = 30;
    controller->duration = 12;
    show(u"ExportData phase:@phase progress:@progress formats:@formats rates:@rates "
         u"revealAction:@reveal\n"
         u"  Text {phase + ' ' + progress}\n"_qs);
    EXPECT_EQ(shownTexts(), QStringList{u"idle 0.0"_qs}) << "the mount publication is read at once";
    // The counters are taken after the mount, so the first publication is not part of the counts
    // below. They are held by reference and keep counting through the later steps.
    NotificationCount& phase = notifications(u"phase"_qs);
    NotificationCount& progress = notifications(u"progress"_qs);
    NotificationCount& formats = notifications(u"formats"_qs);
    NotificationCount& rates = notifications(u"rates"_qs);

    // The phase changes once before the loop, so only the first report carries it. The other 89
    // change the progress alone.
    controller->phase = ExportPhase::running;
    controller->total = 360;
    for (int done = 1; done <= 90; ++done) {
        controller->done = done;
        controller->notifyListeners();
        // Pumping in every round lets each report be published separately, which gives 90 progress
        // notifications. The last one is 90 / 360 = 0.25.
        tester.pump();
    }
    EXPECT_EQ(shownTexts(), QStringList{u"running 0.25"_qs});
    EXPECT_EQ(phase.count, 1);
    EXPECT_EQ(progress.count, 90);
    EXPECT_EQ(formats.count, 0) << "an equal list keeps the one the variable holds";
    EXPECT_EQ(rates.count, 0);

    // A draft rate changes which rate row is selected, so that list is no longer equal to the held
    // one. The format rows don't depend on it and stay quiet.
    controller->draftFps = 60;
    controller->notifyListeners();
    tester.pump();
    EXPECT_EQ(rates.count, 1) << "a changed list is published";
    EXPECT_EQ(formats.count, 0);

    // Phase and file are both set before the single notification, since the reveal action needs
    // the two together.
    controller->phase = ExportPhase::done;
    controller->file = u"/tmp/film.mp4"_qs;
    controller->notifyListeners();
    tester.pump();
    EXPECT_EQ(value(u"reveal"_qs), Value(u"export:reveal"_qs));
}

TEST_F(ExportDataElementTest, AScreenRepeatsTheFormatRows)
{
    controller = std::make_shared<ExportController>();
    controller->filmFrame = MotionFrame{1920, 1080};
    show(u"ExportData formats:@formats\n"
         u"  Column id:'ready'\n"
         u"    Repeat values:$formats\n"
         u"      @Macros id:itemBuilder index:0\n"
         u"        Text {formats[index]['id'] + ' ' + formats[index]['shape']}\n"_qs,
         {400, 600});
    // The texts follow the order of the published rows. The project row takes the shape of the
    // 1920 by 1080 film, the others that of their own preset.
    EXPECT_EQ(shownTexts(), (QStringList{u"project landscape"_qs, u"vertical portrait"_qs,
                                         u"landscape landscape"_qs, u"landscape4k landscape"_qs,
                                         u"square square"_qs, u"feed portrait"_qs}));
}

} // namespace
} // namespace quorl
