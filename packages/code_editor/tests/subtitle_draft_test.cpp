/*
 * Checks how a subtitle draft is read from JSONL text, edited and written back. The tests get
 * their drafts through draftOf and compare both views of the result: the parsed lines and the text
 * from toJsonl. An edit has to show up in both, while the text around it stays as it was read.
 */
#include "code_editor/subtitle_draft.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

std::shared_ptr<SubtitleDraft> draftOf(const QString& text)
{
    Result<std::shared_ptr<SubtitleDraft>> draft = SubtitleDraft::fromJsonl(text);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so compiles
    // in void functions alone.
    EXPECT_TRUE(draft) << (draft ? "" : draft.error().message.toStdString());
    return draft ? *draft : std::make_shared<SubtitleDraft>();
}

TEST(SubtitleDraftTest, ReadsRecordsAndKeepsEverythingElse)
{
    // Covers three kinds of line break: \r\n, \n and a lone \r.
    const QString text =
        u"{\"start\":1.5,\"end\":3,\"speaker\":\"boris\",\"text\":\"Hi\"}\r\n"
        u"\n"
        u"not json\r"
        u"{\"start\":4,\"speaker\":null,\"text\":\"no speaker\"}\n"
        u"{\"end\":6,\"speaker\":\"anna\",\"text\":\"Yes\",\"words\":[]}\n"_s;
    const auto draft = draftOf(text);
    ASSERT_EQ(draft->lines().size(), 2u) << "a null speaker is no subtitle line";
    EXPECT_EQ(draft->lines()[0].start, 1.5);
    EXPECT_EQ(draft->lines()[0].end, 3);
    // Indexes count subtitle lines, not text lines: index 1 is the fifth record, since the blank
    // line, the broken one and the null speaker are left out.
    EXPECT_EQ(draft->lines()[1].start, 0) << "an absent start is 0";
    // Not in order of appearance: boris speaks first in the text.
    EXPECT_EQ(draft->speakers(), (QStringList{u"anna"_s, u"boris"_s}));
    EXPECT_EQ(draft->toJsonl(),
              u"{\"start\":1.5,\"end\":3,\"speaker\":\"boris\",\"text\":\"Hi\"}\n"
              u"not json\n"
              u"{\"start\":4,\"speaker\":null,\"text\":\"no speaker\"}\n"
              u"{\"end\":6,\"speaker\":\"anna\",\"text\":\"Yes\",\"words\":[]}"_s)
        << "unchanged: as read, blank lines dropped, \\n breaks, no final break";

    EXPECT_TRUE(draftOf(u"\n  \n"_s)->lines().empty());
    EXPECT_EQ(draftOf(u"\n  \n"_s)->toJsonl(), QString());
    EXPECT_FALSE(SubtitleDraft::fromJsonl(u"{\"start\":\"1\",\"speaker\":\"a\",\"text\":\"x\"}"_s))
        << "a start that is not a number fails the read";
}

TEST(SubtitleDraftTest, ACycledSpeakerChangesOnlyItsValue)
{
    // The first record has spaces after its colons and commas and the second has none, so writing
    // a record anew in one fixed format would fail the comparison below.
    const auto draft = draftOf(u"{\"start\": 0, \"speaker\": \"anna\", \"text\": \"a\"}\n"
                               u"{\"start\":1,\"speaker\":\"boris\",\"text\":\"b\"}"_s);
    int notices = 0;
    Subscription listening = draft->addListener([&notices] { ++notices; });
    draft->cycleSpeaker(0);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(draft->lines()[0].speaker, u"boris"_s);
    EXPECT_EQ(draft->toJsonl(), u"{\"start\": 0, \"speaker\": \"boris\", \"text\": \"a\"}\n"
                                u"{\"start\":1,\"speaker\":\"boris\",\"text\":\"b\"}"_s)
        << "same spacing and key order";
    draft->cycleSpeaker(0);
    EXPECT_EQ(draft->lines()[0].speaker, u"anna"_s) << "a file draft alternates its speakers";
}

} // namespace
} // namespace quorl
