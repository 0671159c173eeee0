/*
 * The tests check how an accept text becomes a list of file extensions, how a picked path becomes
 * a file record, and how both travel through the window channel to a dialog and back. The channel
 * test runs a real EngineHost: a coroutine on the engine's side asks for files and folders, a
 * platform plugin stores each reply unanswered, and the test's event loop later answers them from
 * a script. Both sides write to one locked journal, and its exact order is the main assertion. The
 * journal, the script and the open replies are captured by reference, so they must live until the
 * host's engines have gone.
 */
#include "async/event_waits.h"
#include "editor_core/file_picker.h"
#include "editor_core/project_window_manager.h"

#include "engine_host/engine_host.h"
#include "engine_host/method_channel.h"
#include "engine_host/platform_messenger.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace quorl {
namespace {

TEST(FilePicker, AcceptTextsBecomeOneGroupOfExtensionsOrNoFilter)
{
    struct Case {
        const char* accept;
        // Holds nullopt when no extension comes out, which means no filter at all; an empty list
        // would be a different value and fail the comparison.
        std::optional<QStringList> extensions;
    };
    const Case cases[] = {
        {".PNG, image/*, text/csv",
         QStringList{u"png"_qs, u"jpg"_qs, u"jpeg"_qs, u"gif"_qs, u"webp"_qs, u"heic"_qs, u"bmp"_qs,
                     u"svg"_qs, u"csv"_qs}},
        {"text/plain", QStringList{u"txt"_qs, u"log"_qs, u"quorl"_qs, u"md"_qs}},
        {" , .Quorl ,", QStringList{u"quorl"_qs}},
        {"", std::nullopt},
        {"application/x-unknown", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typeGroupsForAccept(QString::fromUtf8(c.accept)), c.extensions) << c.accept;
}

// Only the text after the last dot counts, in any letter case: photo.final.JPG is looked up as
// jpg, and archive.tar.gz as gz, which has no row and so gets the fallback type.
TEST(FilePicker, MimeTypesComeFromTheTableByTheLastExtension)
{
    EXPECT_EQ(mimeTypeOfFileName(u"photo.final.JPG"_qs), u"image/jpeg");
    EXPECT_EQ(mimeTypeOfFileName(u"README"_qs), u"application/octet-stream");
    EXPECT_EQ(mimeTypeOfFileName(u"archive.tar.gz"_qs), u"application/octet-stream");
    EXPECT_EQ(mimeTypeOfFileName(u"notes.md"_qs), u"text/plain");
}

TEST(FilePicker, APickedFileReadsItsBytesAfreshOnEveryOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Makefile"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("all:");
    // Closing flushes Qt's write buffer, so the size taken by pickedFileAt is the full 4 bytes of
    // "all:".
    file.close();
    const QuorlPickedFile picked = pickedFileAt(path);
    EXPECT_EQ(picked.name, u"Makefile");
    EXPECT_EQ(picked.mimeType, u"application/octet-stream");
    EXPECT_EQ(picked.size, 4);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(" build");
    file.close();
    // The file has grown from 4 to 10 bytes since it was picked. Reading all 10 shows that the
    // record keeps no bytes of its own and opens the path only when asked.
    const std::unique_ptr<QIODevice> reader = picked.openRead();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->readAll(), "all: build");
    // A type given by the caller wins over the one derived from the file name.
    EXPECT_EQ(pickedFileAt(path, u"text/x-makefile"_qs).mimeType, u"text/x-makefile");
}

// ---- Through the window channel, with a fake dialog on the platform thread

// What the engine and the fake dialog did, in order; both threads write.
class PickJournal {
public:
    void add(const QString& line)
    {
        std::lock_guard lock(m_mutex);
        m_lines << line;
    }
    // Returns a copy made under the lock, so the caller can search or compare it while the
    // engine's side goes on adding.
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

// Flattens a result into one journal line. An empty pick gives "picked []" and a failure gives
// "failed" with the error's kind, so a cancelled dialog can be told from a broken one.
QString describePicked(const Result<std::vector<QuorlPickedFile>>& picked)
{
    if (!picked)
        return u"failed "_qs + picked.error().kind;
    QStringList files;
    for (const QuorlPickedFile& file : *picked)
        files << file.name + u' ' + file.mimeType + u' ' + QString::number(file.size);
    return u"picked ["_qs + files.join(u", "_qs) + u']';
}

QString describeFolder(const Result<std::optional<QString>>& folder)
{
    if (!folder)
        return u"failed "_qs + folder.error().kind;
    // The outer Result says whether the dialog worked and the inner optional whether a folder was
    // chosen, hence the double dereference.
    return *folder ? u"folder "_qs + **folder : u"no folder"_qs;
}

// The engine's side: while the first dialog is open it asks the platform for something else,
// which must be answered before the person has chosen.
Task<> pickThroughTheDialogs(PickJournal* journal)
{
    // The pick is started but not awaited yet. The test expects its dialog line before the title's
    // answer, so the call has to go out here and not at the later co_await.
    auto choosing = pickDesktopFiles({u".PNG, text/csv"_qs, true});
    const MethodChannel channel(kEditorWindowChannel.toString());
    auto titling = channel.invokeMethod(u"setTitle"_qs);
    // This has to be awaited before the pick: the test loop answers no dialog until "title
    // answered" is in the journal, so the other order would hang until the deadline.
    const MethodResponse titled = co_await std::move(titling);
    journal->add(titled.isNotImplemented() ? u"title answered"_qs : u"title ?"_qs);
    const auto chosen = co_await std::move(choosing);
    journal->add(describePicked(chosen));

    // From here each call is awaited before the next starts, which keeps the dialogs in step with
    // the scripted answers.
    auto one = pickDesktopFiles({QString(), false});
    journal->add(describePicked(co_await std::move(one)));
    auto cancelled = pickDesktopFiles({u"image/*"_qs, false});
    journal->add(describePicked(co_await std::move(cancelled)));
    auto broken = pickDesktopFiles({QString(), false});
    journal->add(describePicked(co_await std::move(broken)));
    auto missing = pickDesktopFiles({QString(), false});
    journal->add(describePicked(co_await std::move(missing)));

    auto folder = pickDirectory();
    journal->add(describeFolder(co_await std::move(folder)));
    auto noFolder = pickDirectory();
    journal->add(describeFolder(co_await std::move(noFolder)));
    journal->add(u"done"_qs);
}

TEST(FilePicker, DialogsAnswerThroughTheWindowChannelWithoutHoldingUpThePlatformThread)
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    };
    const QString photo = write(u"photo.PNG"_qs, "12345");
    const QString table = write(u"prices.csv"_qs, "a,b\n");
    const QString notes = write(u"notes"_qs, "x");

    // What the person does in each dialog, in the order the dialogs open.
    const auto file = [](const QString& path, const QString& mime = QString()) {
        // Without a mimeType key the type comes from the file name, as for photo.PNG; with one,
        // the dialog's type is kept, as for text/x-csv.
        auto entry = std::make_shared<ValueMap>();
        entry->insert(u"path"_qs, path);
        if (!mime.isEmpty())
            entry->insert(u"mimeType"_qs, mime);
        return Value(entry);
    };
    using Answer = std::function<void(MethodReply&)>;
    // One answer for each of the coroutine's seven dialogs, five for files and two for folders.
    // Adding or moving a call there means changing this list in the same place.
    std::deque<Answer> person{
        [&](MethodReply& reply) {
            reply.success(Value::list({file(photo), file(table, u"text/x-csv"_qs)}));
        },
        // Only the first of several counts when one file was asked for.
        [&](MethodReply& reply) {
            reply.success(Value::list({file(notes), file(photo)}));
        },
        [](MethodReply& reply) { reply.success(Value::list({})); },
        [](MethodReply& reply) { reply.error(u"dialog"_qs, u"the portal went away"_qs); },
        [](MethodReply& reply) { reply.notImplemented(); },
        [&](MethodReply& reply) { reply.success(dir.path()); },
        [](MethodReply& reply) { reply.success(Value()); },
    };

    PickJournal journal;
    std::deque<std::pair<MethodCall, MethodReply>> openDialogs;
    EngineHost::Options options;
    options.entryPoints[u"window"_qs] = [&journal](EngineStart) {
        return pickThroughTheDialogs(&journal);
    };
    options.platformPlugins.push_back(
        {u"window"_qs, [&](PlatformPluginRegistrar& registrar) {
             registrar.messenger().setMethodCallHandler(
                 kEditorWindowChannel.toString(), [&](const MethodCall& call, MethodReply reply) {
                     if (call.method == u"pickFiles" || call.method == u"pickDirectory") {
                         journal.add(u"dialog "_qs + call.method + u' ' +
                                     QString::fromUtf8(
                                         encodeJsonUtf8(call.arguments).value_or(QByteArray("?"))));
                         // The dialog stays open; the platform thread goes on.
                         openDialogs.emplace_back(call, std::move(reply));
                     } else {
                         // The setTitle call ends here, and the coroutine takes this very reply as
                         // its sign that the platform thread was not held up.
                         reply.notImplemented();
                     }
                 });
         }});
    options.exit.watchSignals = false;
    // Replaces the real process exit, so requestExit at the end of the test leaves the test
    // program running.
    options.exit.exitProcess = [](int) {};
    options.log = [](LogLevel, QStringView, const QString&) {};
    EngineHost host(std::move(options));
    ASSERT_TRUE(host.startEngine({u"window"_qs, {}, std::nullopt, QString(), nullptr}));

    QDeadlineTimer deadline(10000);
    // Leaves the loop at "done" or after 10 seconds. On a hang the journal comparison below then
    // fails and shows the last step reached.
    while (!journal.lines().contains(u"done"_qs) && !deadline.hasExpired()) {
        processEventsOrWait(10);
        // The person chooses only once the engine has heard back about its other call.
        const bool engineWentOn = journal.lines().contains(u"title answered"_qs);
        if (!openDialogs.empty() && engineWentOn && !person.empty()) {
            // Answer first and pop afterwards, since popping destroys the callable and the reply
            // in use.
            person.front()(openDialogs.front().second);
            person.pop_front();
            openDialogs.pop_front();
        }
    }
    EXPECT_EQ(
        journal.lines(),
        (QStringList{
            uR"(dialog pickFiles {"extensions":["png","csv"],"multiple":true})"_qs,
            u"title answered"_qs, u"picked [photo.PNG image/png 5, prices.csv text/x-csv 4]"_qs,
            uR"(dialog pickFiles {"multiple":false})"_qs,
            u"picked [notes application/octet-stream 1]"_qs,
            uR"(dialog pickFiles {"extensions":["png","jpg","jpeg","gif","webp","heic","bmp","svg"],"multiple":false})"_qs,
            u"picked []"_qs, uR"(dialog pickFiles {"multiple":false})"_qs,
            u"failed picker.failed"_qs, uR"(dialog pickFiles {"multiple":false})"_qs,
            u"failed picker.unavailable"_qs, u"dialog pickDirectory null"_qs,
            u"folder "_qs + dir.path(), u"dialog pickDirectory null"_qs, u"no folder"_qs,
            u"done"_qs}));
    // The engine ends asynchronously, so events are pumped until none is left, while the objects
    // its callbacks refer to still exist.
    host.requestExit(u"the test is over"_qs);
    QDeadlineTimer ending(10000);
    while (!host.engines().empty() && !ending.hasExpired())
        processEventsOrWait(10);
}

} // namespace
} // namespace quorl
