// The contact sheet, the motion strip and the listen tool through the registry: the moments they
// ask the preview for, their refusals, their captions, the sheet kept in a project, and the
// loudness report.

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine_host/bytes_value.h"
#include "mcp_test_support.h"
#include "mcp_tools/listen_tool.h"
#include "mcp_tools/motion_view_tools.h"
#include "mcp_tools/tool_registry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::jsonText;
using testing::resultIsError;
using testing::resultText;

// The picture is encoded through a QBuffer over `bytes`, so a test gets a decodable PNG of an
// exact size with no file on disk. Only the size matters to the tests; the single fill colour
// keeps even the 3840×2160 case cheap to encode.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The shape in which the preview answers a picture request: a map whose `png` key holds the raw
// bytes. Tests that need another answer replace the fixture's `answer` with one built here or
// parsed from JSON.
Value pngAnswer(const QByteArray& png)
{
    Value answer = Value::map();
    answer.toMap()->insert(Value(u"png"), bytesValue(png));
    return answer;
}

// The text of the content item after the picture.
QString captionOf(const Value& result)
{
    // The result must be a map with a `content` list, picture first and text last. The checks
    // below are EXPECT and not ASSERT because a fatal assertion can only be used in a function
    // that returns void.
    const ValueList& content = *result.toMap()->value(Value(u"content")).toList();
    EXPECT_EQ(content.size(), 2u);
    EXPECT_EQ(content.front().toMap()->value(Value(u"type")), Value(u"image"));
    return content.back().toMap()->value(Value(u"text")).toString();
}

// Reads back the moments a request carried, in the order they were sent, so that a test can
// compare them as plain numbers.
QList<double> secondsAsked(const Value& request)
{
    QList<double> seconds;
    for (const Value& t : *request.toMap()->value(Value(u"seconds")).toList())
        seconds.append(t.toNumber());
    return seconds;
}

// Stands a fake preview behind the registry. A test sets `answer`, calls `run`, then reads the
// tool's result and, in `requests`, what the tool asked of the preview.
class MotionViewToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ToolHandlers& h = registry.handlers();
        // `this` is captured in the closure and not in the coroutine frame, so the stored handler
        // has to outlive each task it starts. `run` waits for the task before it returns, which
        // keeps that true even where a test later clears a handler.
        const auto answering = [this](Value args) -> Task<std::optional<Value>> {
            // Recorded before the answer is looked at, so a call counts as asked even when the
            // preview gives nothing. An empty list therefore proves that a refusal came before the
            // preview was reached.
            requests.push_back(args);
            // A copy: a co_returned member would be moved from.
            std::optional<Value> given = answer;
            co_return given;
        };
        // The three tools share one record, in call order; the latest request is `requests.back()`
        // whichever tool made it.
        h.contactSheet = h.motionStrip = h.listen = answering;
    }

    // Parses `args` as JSON, calls the tool through the registry and waits for the outcome. A
    // missing result fails the test but still returns an empty Value, so the remaining checks run.
    // A ToolError thrown by the call passes through to the test.
    Value run(const char* tool, const char* args)
    {
        auto calling = registry.call(QString::fromUtf8(tool), json(args));
        std::optional<Value> result = awaitTask(std::move(calling));
        EXPECT_TRUE(result.has_value()) << tool;
        return result.value_or(Value());
    }

    // The order of these members matters: the engine is built on the clock, the scope on the
    // engine, and the registry on the project's path. They are destroyed in reverse, so the scope
    // ends before the engine it refers to.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("tools")}};
    EngineContext::Scope scope{engine};
    // A fresh folder for each test, without project.json, so the tools start where no project has
    // been set up.
    QTemporaryDir project;
    ToolRegistry registry{project.path()};
    std::optional<Value> answer = pngAnswer(pngOf(64, 36));
    std::vector<Value> requests;
};

TEST(ContactSheetMoments, SpreadOrWalkTheSpan)
{
    using Moments = std::vector<double>;
    // Nine moments include both ends and so leave eight gaps: 2 / 8 = 0.25 s each.
    EXPECT_EQ(contactSheetMoments(0, 2, std::nullopt, 9),
              (Moments{0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2}));
    // A positive step overrides the count: walking 0 to 2 by 0.5 gives five moments although nine
    // were allowed.
    EXPECT_EQ(contactSheetMoments(0, 2, 0.5, 9), (Moments{0, 0.5, 1, 1.5, 2}));
    // A step that is not above 0 leaves the count in charge.
    EXPECT_EQ(contactSheetMoments(0, 1, 0.0, 3), (Moments{0, 0.5, 1}));
    // A single frame has no gap to spread over, so it is the start of the span and the end is not
    // used.
    EXPECT_EQ(contactSheetMoments(1.5, 4, std::nullopt, 1), (Moments{1.5}));
    EXPECT_TRUE(contactSheetMoments(0, 2, std::nullopt, 0).empty());
    // Thirds are kept to whole microseconds.
    EXPECT_EQ(contactSheetMoments(0, 1, std::nullopt, 4), (Moments{0, 0.333333, 0.666667, 1}));
    // A fine walk over a long span stops two past the limit.
    EXPECT_EQ(contactSheetMoments(0, 10, 0.01, 9).size(), std::size_t(kContactSheetWalkLimit));
}

TEST_F(MotionViewToolsTest, ContactSheetRefusals)
{
    // The two "past the 36" cases differ in how the number arises. A count of 5000 is reported as
    // asked, while a step of 0.01 over 10 s would make 1001 moments but is reported as 38, because
    // the walk is cut off two past the limit.
    const struct {
        const char* args;
        QString error;
    } cases[] = {
        {R"({"from":"soon","to":2})",
         u"quorl_contact_sheet: `from` and `to` must be seconds (1.5) or durations (\"800ms\")."_qs},
        {R"({"from":3,"to":1})", u"quorl_contact_sheet: `to` (1.0) is before `from` (3.0)."_qs},
        {R"({"from":0,"to":2,"count":0})", u"quorl_contact_sheet: that span holds no frames."_qs},
        {R"({"from":0,"to":10,"every":0.01})",
         u"quorl_contact_sheet: 38 frames is past the 36 a sheet stays readable at — widen "
         u"`every` or lower `count`."_qs},
        {R"({"from":0,"to":10,"count":5000})",
         u"quorl_contact_sheet: 5000 frames is past the 36 a sheet stays readable at — widen "
         u"`every` or lower `count`."_qs},
    };
    for (const auto& c : cases) {
        const Value result = run("quorl_contact_sheet", c.args);
        EXPECT_TRUE(resultIsError(result)) << c.args;
        // The refusal text is itself a JSON object. It is parsed here so that the message can be
        // compared without the escaping its quotes get in JSON.
        EXPECT_EQ(json(resultText(result).toUtf8().constData()).toMap()->value(Value(u"error")),
                  Value(c.error))
            << c.args;
    }
    // Each of these refusals is decided from the arguments alone, before a frame is asked for.
    EXPECT_TRUE(requests.empty());

    // From here the arguments are good and the preview is at fault, in three ways that need
    // different words: it answers nothing, it answers with an error of its own, or there is no
    // handler at all.
    answer = std::nullopt;
    EXPECT_EQ(resultText(run("quorl_contact_sheet", R"({"from":0,"to":1})")),
              uR"({"error":"quorl_contact_sheet: nothing was captured (no scene in the preview, or it is not running)."})"_qs);
    // The preview's own error text is kept and only gets the tool's name in front.
    answer = json(R"({"error":"The film is being exported."})");
    EXPECT_EQ(resultText(run("quorl_contact_sheet", R"({"from":0,"to":1})")),
              uR"({"error":"quorl_contact_sheet: The film is being exported."})"_qs);
    // The handler is looked up at the time of the call, so clearing it on a live registry takes
    // effect at once.
    registry.handlers().contactSheet = nullptr;
    EXPECT_EQ(resultText(run("quorl_contact_sheet", R"({"from":0,"to":1})")),
              uR"({"error":"quorl_contact_sheet: no preview to render frames from."})"_qs);
}

TEST_F(MotionViewToolsTest, ContactSheetAsksForTheMomentsAndIsKeptInAProject)
{
    // Without project.json nothing is kept.
    Value result = run("quorl_contact_sheet", R"({"from":0,"to":"2s","every":"0.5s","columns":2})");
    ASSERT_FALSE(resultIsError(result)) << jsonText(result).toStdString();
    EXPECT_EQ(captionOf(result), u"5 frames from 0s to 2s, left to right, top to bottom. The "
                                 u"preview now stands on 2s — `quorl_seek {at}` moves it."_qs);
    // One request carries the moments of the whole sheet; the preview is not asked frame by frame.
    ASSERT_EQ(requests.size(), 1u);
    // The bare 0 and the durations "2s" and "0.5s" all arrive at the preview as plain seconds.
    EXPECT_EQ(secondsAsked(requests[0]), (QList<double>{0, 0.5, 1, 1.5, 2}));
    EXPECT_EQ(requests[0].toMap()->value(Value(u"columns")), Value(2));
    EXPECT_FALSE(QFileInfo::exists(project.filePath(u".quorl/sheets"_qs)));

    // The presence of project.json is what makes the folder a project for this tool; an empty
    // object is enough.
    QFile manifest(project.filePath(u"project.json"_qs));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write("{}");
    manifest.close();
    // Three moments over 1.25 s lie 0.625 s apart: 0.25, 0.875 and 1.5. The saved name is made
    // from the two ends in seconds, so "250ms" appears there as 0.25.
    result = run("quorl_contact_sheet", R"({"from":"250ms","to":1.5,"count":3})");
    EXPECT_EQ(captionOf(result),
              u"3 frames from 0.25s to 1.5s, left to right, top to bottom. The preview now stands "
              u"on 1.5s — `quorl_seek {at}` moves it. Saved as `.quorl/sheets/sheet-0.25-1.5.png` "
              u"— `quorl_look {source:\".quorl/sheets/sheet-0.25-1.5.png\"}` reads it if you "
              u"cannot see this picture."_qs);
    QFile kept(project.filePath(u".quorl/sheets/sheet-0.25-1.5.png"_qs));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // A sheet small enough to send as it is gets stored byte for byte, not encoded again.
    EXPECT_EQ(kept.readAll(), *bytesOf(answer->toMap()->value(Value(u"png"))));
}

TEST_F(MotionViewToolsTest, ALargeSheetIsSentSmallerAndSaysSo)
{
    // Both sides shrink by one factor: 975 / 2160 is about 0.4514, and 3840 times that is 1733.3,
    // cut to 1733.
    answer = pngAnswer(pngOf(3840, 2160));
    const Value result = run("quorl_contact_sheet", R"({"from":0,"to":1})");
    // Only the end is compared, since the note on the size follows the usual caption.
    EXPECT_TRUE(captionOf(result).endsWith(
        u" The sheet was 3840×2160 and is sent at 1733×975 — ask for fewer frames or a narrower "
        u"span to see more detail."_qs))
        << captionOf(result).toStdString();
}

TEST_F(MotionViewToolsTest, MotionStrip)
{
    // With `at` alone the defaults show: eight frames, a thirtieth of a second apart, with the
    // overlay. The last moment is 1 + 7/30, or 1.233333 when kept to microseconds; the caption
    // gives the step itself unrounded.
    Value result = run("quorl_motion_strip", R"({"at":1})");
    ASSERT_FALSE(resultIsError(result));
    EXPECT_EQ(captionOf(result),
              u"8 frames from 1s to 1.233333s, 0.03333333333333333s apart, left to right; the "
              u"last cell overlays them, earlier ones fainter. The preview now stands on "
              u"1.233333s."_qs);
    EXPECT_EQ(secondsAsked(requests.back()),
              (QList<double>{1, 1.033333, 1.066667, 1.1, 1.133333, 1.166667, 1.2, 1.233333}));
    EXPECT_EQ(requests.back().toMap()->value(Value(u"onion")), Value(true));

    // A region that is a text is no crop; one given as an object is passed on.
    result = run("quorl_motion_strip",
                 R"({"at":"2s","frames":2,"step":"500ms","region":"top","onion":false,"element":" e12 "})");
    // Without the onion overlay the caption drops the words about the last cell.
    EXPECT_EQ(captionOf(result), u"2 frames from 2s to 2.5s, 0.5s apart, left to right. The "
                                 u"preview now stands on 2.5s."_qs);
    EXPECT_TRUE(requests.back().toMap()->value(Value(u"region")).isNull());
    // The spaces around the element id are trimmed before it is passed on.
    EXPECT_EQ(requests.back().toMap()->value(Value(u"element")), Value(u"e12"));
    // The integer 0 comes out as 0.0 below because the four region values are sent on as
    // floating-point numbers.
    run("quorl_motion_strip", R"({"at":0,"region":{"x":0.25,"y":0,"w":0.5,"h":0.5}})");
    EXPECT_EQ(jsonText(requests.back().toMap()->value(Value(u"region"))),
              uR"({"x":0.25,"y":0.0,"w":0.5,"h":0.5})"_qs);

    // The calls above have already filled the record, so the refusals are checked against this
    // count and not against an empty list.
    const std::size_t asked = requests.size();
    // A frame count of 1.9 is refused, not rounded up to 2. A region needs all four values and a
    // width above zero; one without `h` is refused like one of zero width.
    const struct {
        const char* args;
        QString error;
    } refusals[] = {
        {R"({"frames":4})", u"quorl_motion_strip: give `at` — the first moment, in seconds."_qs},
        {R"({"at":0,"frames":17})",
         u"quorl_motion_strip: `frames` must be 2…16 — more stops being readable as one row."_qs},
        {R"({"at":0,"frames":1.9})",
         u"quorl_motion_strip: `frames` must be 2…16 — more stops being readable as one row."_qs},
        {R"({"at":0,"step":0})", u"quorl_motion_strip: `step` must be positive."_qs},
        {R"({"at":0,"region":{"x":0,"y":0,"w":0,"h":1}})",
         u"quorl_motion_strip: `region` is {x, y, w, h} in fractions of the frame."_qs},
        {R"({"at":0,"region":{"x":0,"y":0,"w":1}})",
         u"quorl_motion_strip: `region` is {x, y, w, h} in fractions of the frame."_qs},
    };
    for (const auto& c : refusals) {
        result = run("quorl_motion_strip", c.args);
        EXPECT_TRUE(resultIsError(result)) << c.args;
        // This tool refuses in Markdown, whereas the contact sheet puts its refusals in a JSON
        // object.
        EXPECT_EQ(resultText(result), u"**Error:** " + c.error) << c.args;
    }
    EXPECT_EQ(requests.size(), asked);
    // A coordinate of the wrong type is the caller's type error.
    EXPECT_THROW(run("quorl_motion_strip", R"({"at":0,"region":{"x":"a","y":0,"w":1,"h":1}})"),
                 ToolError);
}

TEST(ListenReport, LevelsSilencesClippingAndEnvelope)
{
    // 1 s of silence, 1 s of a half-scale square wave, 0.2 s of silence; mono at 1000 Hz.
    ListenAudio sound;
    // At 1000 Hz a 50 ms window is 50 samples. The 2200 samples last 2.2 s, which makes 44
    // windows, and `from` moves every reported time on by 2 s.
    sound.sampleRate = 1000;
    sound.channels = 1;
    sound.from = 2;
    sound.samples.assign(1000, 0.0f);
    // A signal that alternates between -0.5 and 0.5 has an RMS equal to its peak, so both levels
    // are 20·log10(0.5), about -6.0 dB.
    for (int i = 0; i < 1000; ++i)
        sound.samples.push_back(i % 2 ? 0.5f : -0.5f);
    sound.samples.insert(sound.samples.end(), 200, 0.0f);
    // A linear level measured before the limiter, which is why it can pass 1: 20·log10(1.5) is
    // about +3.5 dB. The samples themselves stay at 0.5.
    sound.peak = 1.5;
    sound.note = u"The scene declares 3 sounds; 2 reached the mix."_qs;

    const QString report = listenReport(sound);
    const QStringList lines = report.split(u'\n');
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], u"Audible from 3.0s to 4.0s of 2.0–4.2s."_qs);
    // The 0.2 s at the end is too short to count.
    EXPECT_EQ(lines[1], u"Silences (below -50.0 dBFS, 0.3s or longer): 2.0s–3.0s."_qs);
    EXPECT_EQ(lines[2], u"CLIPPING: the layers together reach +3.5 dB over full scale before the "
                        u"limiter, which rounds it off — lower the music's `gain:` under the "
                        u"voice."_qs);
    // 20 of 44 windows at -6 dB: sqrt(20/44) * 0.5 RMS.
    EXPECT_EQ(lines[3], u"Overall -9.4 dBFS RMS, peak -6.0 dBFS."_qs);
    // The note is copied unchanged onto a line of its own, after the levels.
    EXPECT_EQ(lines[4], sound.note);
    EXPECT_EQ(lines[5], QString());
    EXPECT_EQ(lines[6], u"Envelope (RMS dBFS):"_qs);
    EXPECT_EQ(lines[7], u"```text"_qs);
    // 44 windows of 50 ms, one a line.
    EXPECT_EQ(lines[8], u"2.0s ···················· -120"_qs);
    // Twenty windows of 50 ms after 2.0 s is 3.0 s, the first window of the square wave.
    EXPECT_EQ(lines[8 + 20], u"3.0s ██████████████████·· -6"_qs);
    // Eight lines before the envelope, 44 windows and the closing fence.
    EXPECT_EQ(lines.size(), 8 + 44 + 1);

    // Without a peak from the mix, clipping is judged from the samples instead, and the wording
    // changes to blame the file. One sample at exactly 1.0 is enough.
    sound.peak.reset();
    sound.note.reset();
    sound.samples[1500] = 1.0f;
    EXPECT_TRUE(listenReport(sound).contains(
        u"\nCLIPPING: samples touch full scale — the file itself is clipped.\n"_qs));

    // 960 floats on two channels are 480 frames, or 0.01 s at 48 kHz. The span ends at 0.51 s,
    // which one decimal shows as 0.5.
    ListenAudio silent{std::vector<float>(960, 0.0f), 48000, 2, 0.5, std::nullopt, std::nullopt};
    EXPECT_EQ(listenReport(silent), u"Silent: nothing above -50.0 dBFS from 0.5s to 0.5s."_qs);
    // No samples at all is told apart from samples that are silent.
    EXPECT_EQ(listenReport(ListenAudio{{}, 48000, 2, 0, std::nullopt, std::nullopt}),
              u"Nothing to hear: the span is empty."_qs);
}

TEST_F(MotionViewToolsTest, ListenAsksTheSpanAndReadsTheSamples)
{
    // 9600 floats on two channels are 4800 frames, or 0.1 s at 48 kHz. A constant 0.25 has an RMS
    // and a peak of 0.25 alike, about -12.0 dB.
    std::vector<float> samples(9600, 0.25f);
    Value heard = Value::map();
    // The samples travel as the raw bytes of interleaved floats in the machine's own order. The
    // byte array is given the size in bytes, not in samples, and copies them.
    heard.toMap()->insert(Value(u"samples"),
                          bytesValue(QByteArray(reinterpret_cast<const char*>(samples.data()),
                                                qsizetype(samples.size() * sizeof(float)))));
    heard.toMap()->insert(Value(u"sampleRate"), Value(48000));
    heard.toMap()->insert(Value(u"channels"), Value(2));
    // The times in the report come from this start plus the length of the sound.
    heard.toMap()->insert(Value(u"start"), Value(1.0));
    answer = heard;
    const Value result = run("quorl_listen", R"({"from":"1s","path":" voice.wav "})");
    // With no silence and no clipping the level line follows the first line directly; the envelope
    // after it is left out of the comparison.
    EXPECT_TRUE(resultText(result).startsWith(u"Audible from 1.0s to 1.1s of 1.0–1.1s.\nOverall "
                                              u"-12.0 dBFS RMS, peak -12.0 dBFS."_qs))
        << resultText(result).toStdString();
    // An open end is sent as null, so the preview decides where the sound stops. The path is
    // trimmed.
    EXPECT_EQ(jsonText(requests.back()), uR"({"from":1.0,"to":null,"path":"voice.wav"})"_qs);

    // The same empty answer gets two wordings: one about the scene when no path was given, one
    // that names the file when it was.
    answer = std::nullopt;
    EXPECT_EQ(resultText(run("quorl_listen", R"({"to":4})")),
              u"**Error:** quorl_listen: there is no sound to listen to — the scene has no "
              u"`*Sound`/`*Footage` audio."_qs);
    EXPECT_EQ(jsonText(requests.back()), uR"({"from":0.0,"to":4.0,"path":null})"_qs);
    EXPECT_EQ(resultText(run("quorl_listen", R"({"path":"a.mp3"})")),
              u"**Error:** quorl_listen: there is no sound to listen to in `a.mp3`."_qs);
    // The preview would still answer nothing here, so this message shows that the span is judged
    // before its answer is.
    EXPECT_EQ(resultText(run("quorl_listen", R"({"from":3,"to":3})")),
              u"**Error:** quorl_listen: `to` must be after `from`."_qs);
    registry.handlers().listen = nullptr;
    EXPECT_EQ(resultText(run("quorl_listen", "{}")),
              u"**Error:** quorl_listen: no preview to listen to — open the scene first."_qs);
}

} // namespace
} // namespace quorl
