/*
 * Drives the subtitle view by taps on keyed widgets, with an in-memory file system and a folder
 * watch that the test triggers itself. A test puts its file in place, calls show() to mount the
 * view and let the load finish, then taps and settles again. Results are read from three places:
 * the texts on screen, the stored file and the recorded seeks.
 */
#include "code_editor/document_watch_hub.h"
#include "code_editor/subtitles_file_view.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/text_views.h"
#include "watch/fake_folder_watch.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

class SubtitlesViewTest : public ::testing::Test {
protected:
    void show()
    {
        tester.pumpView(EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            tk::make<EditorLocalizationsScope>(
                {.child = tk::make<SubtitlesFileView>(
                     {.path = kPath,
                      .fileSystem = &files,
                      .projectRoot = u"/p"_s,
                      .watchHub = &hub,
                      .onSeek = [this](double seconds) { seeks.push_back(seconds); }})})));
        settle();
    }
    // Events and frames alternate because one feeds the other: a finished read arrives as an
    // event, the next pump builds it, and work started by that build is picked up in a later
    // round. Ten rounds of 10 ms pump 100 ms in total.
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            tester.pump(Duration::fromMilliseconds(10));
        }
    }
    // The whole text has to be equal, so "Hello" does not match a longer label that contains it.
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byPredicate(u"text"_s, [text](const tk::Element& e) {
                   return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
               })).empty();
    }
    // A change in the file's folder, as the watch reports it.
    void folderChanged()
    {
        watcher.emitChange(u"/p"_s, FolderChangeKind::Modified, kPath);
        settle();
    }

    const QString kPath = u"/p/data/talk.subtitles.jsonl"_s;
    tk::ViewTester tester{{.size = {600, 300}}};
    InMemoryEditorFileSystem files;
    FakeFolderWatcher watcher;
    // Initialised from watcher, so it has to be declared after it: members are constructed in
    // declaration order.
    DocumentWatchHub hub{watcher, u"/p"_s};
    std::vector<double> seeks;
};

TEST_F(SubtitlesViewTest, SavingWritesTheFileAndItsEchoDoesNotReloadTheSheet)
{
    files.putFile(kPath, u"{\"start\":2,\"speaker\":\"anna\",\"text\":\"Hello\"}\n"
                         u"{\"start\":5,\"speaker\":\"boris\",\"text\":\"Hi\"}\n"_s);
    show();
    ASSERT_TRUE(shows(u"Hello"_s));
    EXPECT_TRUE(shows(u"2 lines"_s));
    // Keys carry the zero-based line index, so seek:1 belongs to the second line, which starts at
    // 5.
    tester.tap(tk::Finder::byKey(Value(u"subtitles:seek:1"_s)));
    EXPECT_EQ(seeks, std::vector<double>{5});

    tester.tap(tk::Finder::byKey(Value(u"subtitles:speaker:0"_s)));
    settle();
    EXPECT_TRUE(shows(u"boris"_s));
    tester.tap(tk::Finder::byKey(Value(u"subtitles:save"_s)));
    settle();
    EXPECT_EQ(files.fileText(kPath).value_or(QString()),
              u"{\"start\":2,\"speaker\":\"boris\",\"text\":\"Hello\"}\n"
              u"{\"start\":5,\"speaker\":\"boris\",\"text\":\"Hi\"}\n"_s)
        << "the sheet's text with a final line break";
    // The element's address identifies the mounted row. If it is the same after the folder notice,
    // the sheet was kept and not mounted again. The pointer is compared, not dereferenced, so a
    // replaced element would fail the test without being read.
    const auto sheet = tester.findAll(tk::Finder::byKey(Value(u"subtitles:speaker:0"_s)));
    ASSERT_EQ(sheet.size(), 1u);
    const tk::Element* before = sheet.front();
    folderChanged();
    EXPECT_EQ(tester.findAll(tk::Finder::byKey(Value(u"subtitles:speaker:0"_s))).front(), before)
        << "the echo of the own save is not read as a new draft";

    // An outside change reloads the sheet with the new lines.
    files.putFile(kPath, u"{\"start\":1,\"speaker\":\"anna\",\"text\":\"Changed\"}\n"_s);
    // The notice comes after the file was replaced, so the read it causes finds the new text.
    folderChanged();
    EXPECT_TRUE(shows(u"Changed"_s));
    EXPECT_FALSE(shows(u"Hello"_s));
}

TEST_F(SubtitlesViewTest, AFileThatCannotBeReadLeavesTheViewEmpty)
{
    // No file was put at kPath, so not even the line count or the save label may appear.
    show();
    EXPECT_TRUE(tester.findAll(tk::Finder::byType<tk::Text>()).empty());
}

} // namespace
} // namespace quorl
