/*
 * Checks what the editor decides about a file from its path, helped in one case by two hints:
 * whether its content parses as subtitles and which kinds the project has. Two tables feed
 * editorLanguageForPath and fileViewsFor row by row and compare the answers with the expected
 * value in the row. A last test covers parentOf at the edges of a path. The tests share no state,
 * so they can run in any order.
 */
#include "code_editor/editor_language.h"
#include "code_editor/file_views.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

TEST(FileKindsTest, LanguageByFileName)
{
    struct Case {
        std::optional<QString> path;
        EditorLanguage language;
    };
    // The extension is matched whole and without regard to case: .JSON gives json, while .jsonl
    // gives plain text. A missing path counts as quorl, but a name without an extension does not.
    const Case cases[] = {
        {std::nullopt, EditorLanguage::quorl},
        {u"/p/Page.QUORL"_s, EditorLanguage::quorl},
        {u"/p/data.JSON"_s, EditorLanguage::json},
        {u"/p/cues.jsonl"_s, EditorLanguage::plainText},
        {u"/p/README"_s, EditorLanguage::plainText},
        {u"/p/notes.txt"_s, EditorLanguage::plainText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.value_or(u"(untitled)"_s).toStdString());
        EXPECT_EQ(editorLanguageForPath(c.path), c.language);
    }
}

TEST(FileKindsTest, ViewsByFileName)
{
    using enum FileView;
    const QSet<QString> motion{u"motion"_s};
    struct Case {
        const char* name;
        QString path;
        bool parsesAsSubtitles;
        QSet<QString> kinds;
        FileViews views;
    };
    // An expected value lists the offered views, then the one that opens, which in these rows is
    // also the first in the list. The cue flag adds subtitles to events.jsonl but not to Makefile,
    // and the motion kind puts subtitles first where the name itself matches.
    const Case cases[] = {
        {"an SVG opens as an image and offers its source",
         u"/p/logo.svg"_s,
         false,
         {},
         {{image, source}, image}},
        {"a PNG offers the image view only", u"/p/a.PNG"_s, false, {}, {{image}, image}},
        {"video", u"/p/clip.mov"_s, false, {}, {{video}, video}},
        {"audio", u"/p/song.flac"_s, false, {}, {{audio}, audio}},
        {"a subtitle name in a motion project opens as subtitles",
         u"/p/intro_subtitles.jsonl"_s,
         false,
         motion,
         {{subtitles, source}, subtitles}},
        {"a subtitle name elsewhere opens as source",
         u"/p/intro_subtitles.jsonl"_s,
         false,
         {},
         {{source, subtitles}, source}},
        {"a Russian name in capitals matches",
         u"/p/СУБТИТРЫ.jsonl"_s,
         false,
         motion,
         {{subtitles, source}, subtitles}},
        {"a caption name", u"/p/Captions.jsonl"_s, false, {}, {{source, subtitles}, source}},
        {"another .jsonl file offers only the source",
         u"/p/events.jsonl"_s,
         false,
         motion,
         {{source}, source}},
        {"until cues were found in it",
         u"/p/events.jsonl"_s,
         true,
         motion,
         {{source, subtitles}, source}},
        {"the pattern is matched in the base name only",
         u"/p/subtitles/events.jsonl"_s,
         false,
         motion,
         {{source}, source}},
        {"markup", u"/p/page.quorl"_s, false, {}, {{source}, source}},
        {"a file without an extension", u"/p/Makefile"_s, true, {}, {{source}, source}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileViewsFor(c.path, c.parsesAsSubtitles, c.kinds), c.views);
    }
    EXPECT_EQ(fileViewName(FileView::subtitles), u"subtitles"_s);
}

TEST(FileKindsTest, ParentOfAPath)
{
    EXPECT_EQ(parentOf(u"/p/pages/a.quorl"_s), u"/p/pages"_s);
    EXPECT_EQ(parentOf(u"/a.quorl"_s), u"/"_s);
    // Comparing with QString() accepts an empty string as well as a null one.
    EXPECT_EQ(parentOf(u"a.quorl"_s), QString());
}

} // namespace
} // namespace quorl
