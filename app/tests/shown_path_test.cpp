// How the open-project question shows a path a link sent: one line, absolute and cleaned, with
// nothing in it that reads as the product's own sentences or reorders what is shown.

#include "shown_path.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(ShownPathTest, ControlAndReorderingCharactersAreEscapedAndDotsCleaned)
{
    struct Case {
        QString path;
        QString shown;
    };
    for (const Case& row : {
             Case{u"/home/ada/site"_qs, u"/home/ada/site"_qs},
             Case{u"/home/ada/site\n\nThis folder was checked by Quorl."_qs,
                  u"/home/ada/site\\n\\nThis folder was checked by Quorl."_qs},
             Case{u"/home/ada/safe\u202Elmth.evil"_qs, u"/home/ada/safe\\u202Elmth.evil"_qs},
             Case{u"/home/ada/a\u2066b\u2069\u200F\u061C"_qs,
                  u"/home/ada/a\\u2066b\\u2069\\u200F\\u061C"_qs},
             Case{u"/home/ada/trusted/../../../etc"_qs, u"/etc"_qs},
             Case{u"/home/ada/./x//y/"_qs, u"/home/ada/x/y"_qs},
             Case{u"/tmp/a\r\tb\u0007\u0085\u2028"_qs, u"/tmp/a\\r\\tb\\u0007\\u0085\\u2028"_qs},
             // A backslash of the path is escaped too, so a shown "\n" is always an escape.
             Case{u"/tmp/a\\nb"_qs, u"/tmp/a\\\\nb"_qs},
             Case{u"/tmp/tag\U000E0041"_qs, u"/tmp/tag\\U000E0041"_qs},
             Case{u"/tmp/\u00E9t\u00E9 \U0001F600"_qs, u"/tmp/\u00E9t\u00E9 \U0001F600"_qs},
         }) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(shownPath(row.path), row.shown);
    }
    // A lone surrogate is shown as its number, not dropped.
    QString lone = u"/tmp/x"_qs;
    lone += QChar(0xD800);
    EXPECT_EQ(shownPath(lone), u"/tmp/x\\uD800"_qs);
}

TEST(ShownPathTest, AnExistingFolderIsShownWhereItReallyIs)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString real = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(QDir(real).mkpath(u"real/project"_qs));
    ASSERT_TRUE(QFile::link(real + u"/real"_qs, real + u"/trusted"_qs));
    EXPECT_EQ(shownPath(real + u"/trusted/project"_qs), real + u"/real/project"_qs);
    EXPECT_EQ(shownPath(real + u"/real/elsewhere/../project"_qs), real + u"/real/project"_qs);
}

TEST(ShownPathTest, AHundredKilobytePathIsShownAsItsEndsOnOneLine)
{
    QString deep;
    while (deep.size() < 100 * 1024)
        deep += u"/deep"_qs;
    deep += u"/named\nline"_qs;
    const QString shown = shownPath(deep);
    EXPECT_LE(shown.size(), kShownPathCharacters + 16);
    EXPECT_TRUE(shown.startsWith(u"/deep/deep"_qs)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u"/deep/named\\nline"_qs)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"..."_qs));
    EXPECT_FALSE(shown.contains(u'\n'));
}

} // namespace
} // namespace quorl
