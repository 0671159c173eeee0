// The strict Base64 of a tool's result picture: every length of bytes comes back as it went in,
// and anything that is not exactly Base64 (spaces, line breaks, padding inside, other letters, a
// cut length, nothing at all) gives none.

#include "agent_chat/tool_result_image.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(ToolImageBase64Test, BytesOfEveryLengthComeBackAsTheyWent)
{
    QRandomGenerator random(7);
    for (int length = 1; length <= 64; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        const QString text = QString::fromLatin1(bytes.toBase64());
        EXPECT_EQ(decodeToolImageBase64(text), bytes) << text.toStdString();
    }
    EXPECT_EQ(decodeToolImageBase64(u"iVBORw=="_qs), QByteArray("\x89PNG"));
    EXPECT_EQ(decodeToolImageBase64(u"+/+/"_qs), QByteArray("\xfb\xff\xbf"));
}

TEST(ToolImageBase64Test, AnythingButStrictBase64GivesNone)
{
    const QString cases[] = {
        u""_qs,         u"iVBO Rw=="_qs, u"iVBO\nRw=="_qs, u"iVBORw="_qs,  u"iV=ORw=="_qs,
        u"iVBORw=A"_qs, u"===="_qs,      u"A==="_qs,       u"iVBO-w=="_qs, u"iVBOR\u00e9=="_qs,
        u"iVBOR\u0157=="_qs,
    };
    for (const QString& text : cases)
        EXPECT_FALSE(decodeToolImageBase64(text)) << text.toStdString();
}

} // namespace
} // namespace quorl
