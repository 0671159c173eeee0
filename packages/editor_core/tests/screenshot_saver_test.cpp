// Where a saved picture or export lands: the extension kept or added as the person meant it, and
// the save dialog (a stand-in for the person) chosen or cancelled.

#include "editor_core/screenshot_saver.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Lets a plain test body wait for a coroutine: it pumps the Qt event loop until the result is
// stored, for at most ten seconds. A timeout is recorded as a test failure and returns T(), so T
// must have a default constructor.
template <class T> T finish(Task<T> task)
{
    std::optional<T> result;
    // The lambda captures nothing and takes all it needs as parameters. Parameters live in the
    // coroutine's frame, while captures would live in this temporary closure, which is gone once
    // the statement ends.
    auto runner = [](Task<T> inner, std::optional<T>& into) -> Task<> {
        into = co_await std::move(inner);
    }(std::move(task), result);
    QDeadlineTimer deadline(10'000);
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(result) << "the task did not end";
    return result ? std::move(*result) : T();
}

// A dialog that records what it was shown and answers `chosen`.
struct FakeDialog {
    // An empty optional plays the person cancelling the dialog.
    std::optional<QString> chosen;
    QStringList shown;

    // The callback holds `this`, so the FakeDialog must outlive it. It reads `chosen` when it
    // runs, so a test can change the answer between calls.
    SaveDialog dialog()
    {
        return [this](QString name, QString label, QString extension)
                   -> Task<Result<std::optional<QString>>> {
            // One string for each call lets a test compare all three arguments at once; an empty
            // label and extension show up as two trailing bars.
            shown << name + u'|' + label + u'|' + extension;
            std::optional<QString> answer = chosen;
            co_return answer;
        };
    }
};

// The suggested name comes first and the chosen path second. A name that only starts with a dot
// (.env) or has none (README) supplies no extension, so the chosen path comes back as it was.
TEST(SaveLocations, TheSuggestedExtensionIsKeptUnlessThePersonTypedTheirOwn)
{
    const struct {
        const char* suggested;
        const char* chosen;
        const char* result;
    } cases[] = {
        {"clip.mp4", "/out/clip", "/out/clip.mp4"},
        {"clip.mp4", "/out/final.MP4", "/out/final.MP4"},
        {"clip.mp4", "/out/my.video", "/out/my.video"},
        {"clip.mp4", "/out/final", "/out/final.mp4"},
        // The suggested name without its extension, dots and all, still gets it.
        {"site.v2.zip", "/out/site.v2", "/out/site.v2.zip"},
        // Only the last segment counts: a dotted folder is no extension.
        {"clip.mp4", "/home/a.b/clip", "/home/a.b/clip.mp4"},
        {".env", "/out/settings", "/out/settings"},
        {"README", "/out/notes", "/out/notes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withExtensionOf(QString::fromUtf8(c.suggested), QString::fromUtf8(c.chosen)),
                  QString::fromUtf8(c.result))
            << c.suggested << " " << c.chosen;
    }
}

TEST(SaveLocations, PngIsAddedOnlyWhereTheNameLacksIt)
{
    // The suffix is matched whatever its case, and only at the very end: shot.png.txt still gets a
    // second .png.
    const std::pair<QString, QString> cases[] = {
        {u"/tmp/shot"_qs, u"/tmp/shot.png"_qs},
        {u"/tmp/shot.png"_qs, u"/tmp/shot.png"_qs},
        {u"/tmp/SHOT.PNG"_qs, u"/tmp/SHOT.PNG"_qs},
        {u"/tmp/shot.png.txt"_qs, u"/tmp/shot.png.txt.png"_qs},
    };
    for (const auto& [chosen, written] : cases)
        EXPECT_EQ(pngSavePath(chosen), written) << chosen.toStdString();
}

class SaveDialogTest : public ::testing::Test {
protected:
    // The order of these members matters: the engine is built from the clock and the scope from
    // the engine, and they are destroyed in reverse.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("save")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir folder;
    FakeDialog person;
};

TEST_F(SaveDialogTest, APngIsWrittenWhereChosenAndNothingWhenCancelled)
{
    person.chosen = folder.filePath(u"shot"_qs);
    // The hex escape ends at P, which is not a hex digit, so the picture is four bytes long.
    const Result<std::optional<QString>> saved =
        finish(savePngWith(person.dialog(), QByteArray("\x89PNG"), u"quorl-preview.png"_qs));
    // Two layers are checked: the Result for an error, then the optional inside it for a cancelled
    // dialog.
    ASSERT_TRUE(saved && *saved);
    EXPECT_EQ(**saved, folder.filePath(u"shot.png"_qs));
    QFile written(**saved);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("\x89PNG"));
    EXPECT_EQ(person.shown, QStringList{u"quorl-preview.png|PNG image|png"_qs});

    person.chosen.reset();
    const Result<std::optional<QString>> cancelled =
        finish(savePngWith(person.dialog(), QByteArray("x"), u"other.png"_qs));
    // Cancelling is a success that holds no path, not an error.
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(*cancelled);
    EXPECT_FALSE(QFile::exists(folder.filePath(u"other.png"_qs)));

    // A place that cannot be written (a file where the folder should be) is the caller's error.
    QFile blocker(folder.filePath(u"blocker"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    person.chosen = folder.filePath(u"blocker/shot.png"_qs);
    EXPECT_FALSE(finish(savePngWith(person.dialog(), QByteArray("x"), u"shot.png"_qs)));
}

TEST_F(SaveDialogTest, AnExportLocationIsAskedWithoutAFilterAndKeepsItsExtension)
{
    // Only .apk counts as the extension of app-1.2.apk, not the earlier dot in its version, so
    // build becomes build.apk.
    person.chosen = u"/out/build"_qs;
    EXPECT_EQ(finish(chooseSaveLocationWith(person.dialog(), u"app-1.2.apk"_qs)),
              std::optional(u"/out/build.apk"_qs));
    EXPECT_EQ(person.shown, QStringList{u"app-1.2.apk||"_qs});
    person.chosen.reset();
    // A timeout in finish would also return nullopt here, but finish has then already recorded a
    // failure.
    EXPECT_EQ(finish(chooseSaveLocationWith(person.dialog(), u"app-1.2.apk"_qs)), std::nullopt);
}

} // namespace
} // namespace quorl
