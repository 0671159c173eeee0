// The chat image store over a scripted message list: key forms, shared ids, cached and deleted
// files, names, and the attachment and cache limits.

#include "agent_chat/chat_image_store.h"

#include "chat_test_support.h"

#include "base/value_map.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Gives the store a message list that tests replace at will, with attachment files in a temporary
// folder.
class ChatImageStoreTest : public chat_test::ChatTest {
protected:
    ChatImageStoreTest()
    {
        // The store asks this callback for the list, so assigning to messages later is enough to
        // change what it can find.
        store.registerMessages([this] { return messages; });
    }

    // The file is closed when the function returns, so its bytes are on disk before the store
    // looks for them.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static AgentChatMessage withAttachments(const QString& id, std::vector<AttachmentRef> refs)
    {
        AgentChatMessage message(id, AgentMessageRole::user, u"see"_qs);
        message.attachments = std::move(refs);
        return message;
    }

    // Drives the store's asynchronous answer to its end on the test clock. An empty result means
    // that no picture was served.
    std::optional<QByteArray> bytes(const QString& url)
    {
        return chat_test::finish(*clock, store.bytesFor(url));
    }

    QTemporaryDir dir;
    AgentMessageList messages;
    ChatImageStore store;
};

TEST_F(ChatImageStoreTest, AttachmentKeysSplitAtTheLastDashAndNameTheirFile)
{
    const QString shot = writeFile(u"shot.png"_qs, "PNG-1");
    const QString other = writeFile(u"other.png"_qs, "PNG-2");
    // Both messages carry the id m-1, and index 1 exists only in the second. A lookup that went on
    // past the first match would find other.png.
    messages = messages.pushBack(withAttachments(u"m-1"_qs, {{shot, std::nullopt}}))
                   .pushBack(withAttachments(u"m-1"_qs, {{other, std::nullopt}, {other, {}}}));
    struct Case {
        QString url;
        std::optional<QByteArray> bytes;
        std::optional<QString> name;
    };
    // The key att-m-1-0 splits into id m-1 and index 0, which is shot.png. In att-m-1--1 the last
    // dash leaves the id "m-1-", which no message has. The other refusals have an empty id, no
    // index, a letter as index, an index past the end, or no chat-image/ prefix.
    const std::vector<Case> cases = {
        {u"chat-image/att-m-1-0"_qs, QByteArray("PNG-1"), u"shot.png"_qs},
        // Only the first message of a shared id counts: it has one attachment.
        {u"chat-image/att-m-1-1"_qs, std::nullopt, std::nullopt},
        {u"chat-image/"_qs, std::nullopt, std::nullopt},
        {u"chat-image/att--0"_qs, std::nullopt, std::nullopt},
        {u"chat-image/att-m1"_qs, std::nullopt, std::nullopt},
        {u"chat-image/att-m-1-x"_qs, std::nullopt, std::nullopt},
        {u"chat-image/att-m-1-9"_qs, std::nullopt, std::nullopt},
        {u"chat-image/att-m-1--1"_qs, std::nullopt, std::nullopt},
        {u"att-m-1-0"_qs, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(bytes(c.url), c.bytes);
        EXPECT_EQ(store.nameFor(c.url), c.name);
    }
}

TEST_F(ChatImageStoreTest, AFileDeletedAfterItsFirstServeIsStillServedOneDeletedBeforeIsNot)
{
    const QString early = writeFile(u"early.png"_qs, "EARLY");
    const QString late = writeFile(u"late.png"_qs, "LATE");
    messages =
        messages.pushBack(withAttachments(u"m"_qs, {{early, std::nullopt}, {late, std::nullopt}}));
    // This first request is what puts the bytes of early.png into the cache. late.png is not asked
    // for until its file is gone.
    ASSERT_EQ(bytes(u"chat-image/att-m-0"_qs), QByteArray("EARLY"));
    QFile::remove(early);
    QFile::remove(late);
    EXPECT_EQ(bytes(u"chat-image/att-m-0"_qs), QByteArray("EARLY"));
    EXPECT_EQ(bytes(u"chat-image/att-m-1"_qs), std::nullopt);
    // The name needs no file.
    EXPECT_EQ(store.nameFor(u"chat-image/att-m-1"_qs), u"late.png"_qs);
}

TEST_F(ChatImageStoreTest, OnlyPicturesWithinTheLimitAreRead)
{
    // The file exists and can be read, so its refusal must come from its type.
    const QString notes = writeFile(u"notes.txt"_qs, "secret");
    const QString big = dir.filePath(u"big.png"_qs);
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets the size to one byte above the limit without writing any content.
        ASSERT_TRUE(file.resize(kChatImageAttachmentLimit + 1));
    }
    // The third entry is a folder declared as image/png: a declared type does not make something a
    // readable picture.
    messages = messages.pushBack(withAttachments(
        u"m"_qs, {{notes, std::nullopt}, {big, std::nullopt}, {dir.path(), u"image/png"_qs}}));
    EXPECT_EQ(bytes(u"chat-image/att-m-0"_qs), std::nullopt);
    EXPECT_EQ(bytes(u"chat-image/att-m-1"_qs), std::nullopt);
    EXPECT_EQ(bytes(u"chat-image/att-m-2"_qs), std::nullopt);
}

TEST_F(ChatImageStoreTest, ResultImagesComeFromTheFirstBlockWithTheirIdAndStrictBase64)
{
    AgentChatMessage message(u"a"_qs, AgentMessageRole::agent, QString());
    // This result has the id r1 but no image, and a later block repeats r1 with one. The search
    // stops at the first match, so r1 yields nothing.
    AgentToolUseBlock use{.id = u"u1"_qs,
                          .toolUseId = u"t1"_qs,
                          .name = u"Shot"_qs,
                          .input = Value::map(),
                          .status = AgentToolStatus::success,
                          .result = AgentToolResultBlock{.id = u"r1"_qs,
                                                         .content = u"no image"_qs,
                                                         .isError = false,
                                                         .imageBase64 = std::nullopt}};
    message.blocks = {
        use,
        AgentToolResultBlock{
            .id = u"r1"_qs, .content = QString(), .isError = false, .imageBase64 = u"UE5H"_qs},
        AgentToolResultBlock{
            .id = u"r2"_qs, .content = QString(), .isError = false, .imageBase64 = u"UE5H"_qs},
        AgentToolResultBlock{
            .id = u"r3"_qs, .content = QString(), .isError = false, .imageBase64 = u"U!5H"_qs},
    };
    messages = messages.pushBack(message);
    EXPECT_EQ(bytes(u"chat-image/r1"_qs), std::nullopt);
    EXPECT_EQ(bytes(u"chat-image/r2"_qs), QByteArray("PNG"));
    // The "!" is outside the base64 alphabet. A lenient decoder would skip it and return damaged
    // bytes, so the whole text is refused.
    EXPECT_EQ(bytes(u"chat-image/r3"_qs), std::nullopt);
    // A result image comes from no file, so it has no name even though its bytes are served.
    EXPECT_EQ(store.nameFor(u"chat-image/r2"_qs), std::nullopt);
    // Served from the cache once the message is gone.
    messages = AgentMessageList();
    EXPECT_EQ(bytes(u"chat-image/r2"_qs), QByteArray("PNG"));
}

TEST_F(ChatImageStoreTest, TheCacheLetsTheLeastRecentlyUsedGoPastItsLimit)
{
    AgentChatMessage message(u"a"_qs, AgentMessageRole::agent, QString());
    // Each picture decodes to 20 MiB, so four need 80 MiB. The test needs that to exceed
    // kChatImageCacheLimit while a single picture still fits.
    const QString big = QString::fromLatin1(QByteArray(20 * 1024 * 1024, 'x').toBase64());
    for (int i = 0; i < 4; ++i)
        message.blocks.push_back(AgentToolResultBlock{.id = u"r"_qs + QString::number(i),
                                                      .content = QString(),
                                                      .isError = false,
                                                      .imageBase64 = big});
    messages = messages.pushBack(message);
    // Asking in the order r0 to r3 makes r0 the least recently used.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(bytes(u"chat-image/r"_qs + QString::number(i)));
    EXPECT_LE(store.cachedBytes(), kChatImageCacheLimit);
    // With the list empty, only the cache can still answer, which shows what it kept.
    messages = AgentMessageList();
    // r0 went first; r3, the newest, stays.
    EXPECT_EQ(bytes(u"chat-image/r0"_qs), std::nullopt);
    EXPECT_TRUE(bytes(u"chat-image/r3"_qs));
}

} // namespace
} // namespace quorl
