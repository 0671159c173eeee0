/*
 * Checks how QuorlAssetRef::parse sorts the text of an asset reference into a project path, a
 * network address, inline data or an invalid reference that carries a reason. The tests parse a
 * text and ask as<T>() for the expected alternative, where a null pointer means that another one
 * was chosen. The invalid cases compare the whole reason, while the project cases follow a path on
 * to its url() and back through percent-decoding.
 */
#include "assets/asset_ref.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The reasons are matched character for character, so a new wording in the parser has to be made
// here as well.
const QString kEmpty = QStringLiteral("ссылка пустая — на этом месте ничего не отрисуется");
const QString kBackslash = QStringLiteral("разделитель пути — \"/\", а не \"\\\"");
const QString kEmptySegment = QStringLiteral("в пути пустой сегмент — такого файла в проекте нет");
const QString kOutside =
    QStringLiteral("путь выходит за корень проекта: в редакторе он открывается с диска, а в "
                   "опубликованном проекте такого файла нет вовсе — снимок его не берёт");
const QString kInlineData = QStringLiteral("встроенные данные не разбираются");
const QString kBadAddress = QStringLiteral("адрес не разбирается как ссылка");

// The message quotes only the offending segment, so the table also checks which one is blamed: for
// assets/.hidden/logo.png it is .hidden, not the whole path.
QString hidden(const char16_t* segment)
{
    return QStringLiteral("сегмент \"") + QString::fromUtf16(segment) +
           QStringLiteral("\" начинается с точки — такие файлы в снимок проекта не попадают");
}

// Pass the name without its colon and in lower case: the message adds the colon itself, and
// "Mailto:" is expected to be reported as mailto.
QString scheme(const char16_t* name)
{
    return QStringLiteral("схема \"") + QString::fromUtf16(name) +
           QStringLiteral(":\" никуда не ведёт за пределами машины автора");
}

TEST(QuorlAssetRef, InvalidReferencesCarryTheRawTextAndTheExactReason)
{
    struct Case {
        const char16_t* raw;
        QString reason;
    };
    // Several inputs break more than one rule and so fix which reason wins. "C:\images\logo.png"
    // has backslashes but is reported as the scheme c, and "../logo.png" starts with a dot but
    // counts as outside the project, not as hidden. A lone "/" is empty once its leading slash is
    // gone, while the trailing slash of "images/" leaves an empty segment.
    const Case cases[] = {
        {u"", kEmpty},
        {u"   ", kEmpty},
        {u"/", kEmpty},
        {u"images\\logo.png", kBackslash},
        {u"images//logo.png", kEmptySegment},
        {u"images/", kEmptySegment},
        {u"../logo.png", kOutside},
        {u"./logo.png", kOutside},
        {u"images/./logo.png", kOutside},
        {u"images/..", kOutside},
        {u"assets/.hidden/logo.png", hidden(u".hidden")},
        {u".env", hidden(u".env")},
        {u"C:\\images\\logo.png", scheme(u"c")},
        {u"C:/images/logo.png", scheme(u"c")},
        {u"file:///home/me/logo.png", scheme(u"file")},
        {u"Mailto:me@example.com", scheme(u"mailto")},
        {u"data://[oops/x", kInlineData},
        {u"https://exa mple.com/a.png", kBadAddress},
        {u"http://host:port/a.png", kBadAddress},
        {u"//[::1/a.png", kBadAddress},
    };
    for (const Case& c : cases) {
        const QString raw = QString::fromUtf16(c.raw);
        const QuorlAssetRef ref = QuorlAssetRef::parse(raw);
        const auto* invalid = ref.as<QuorlInvalidAsset>();
        // A fatal check is needed here, because the lines below dereference the pointer.
        ASSERT_NE(invalid, nullptr)
            << raw.toStdString() << " gave " << ref.toDebugString().toStdString();
        // The raw text comes back untrimmed: the input of three blanks must still be three blanks,
        // although it is judged as empty.
        EXPECT_EQ(invalid->raw, raw);
        EXPECT_EQ(invalid->reason, c.reason) << raw.toStdString();
    }
}

TEST(QuorlAssetRef, AbsentValueIsAnEmptyReference)
{
    const QuorlAssetRef ref = QuorlAssetRef::parse(std::nullopt);
    ASSERT_NE(ref.as<QuorlInvalidAsset>(), nullptr);
    // QString() compares equal to any empty string, so this accepts a null and an empty raw text
    // alike.
    EXPECT_EQ(ref.as<QuorlInvalidAsset>()->raw, QString());
    EXPECT_EQ(ref.as<QuorlInvalidAsset>()->reason, kEmpty);
}

TEST(QuorlAssetRef, ProjectPathsLoseOneLeadingSlashAndSurroundingBlanks)
{
    // Four spellings must end in one stored path. The path has no leading slash, url() puts one
    // back, and extension() keeps its dot.
    for (const char16_t* raw :
         {u"images/logo.png", u"/images/logo.png", u"  /images/logo.png \t", u"images/logo.png "}) {
        const QuorlAssetRef ref = QuorlAssetRef::parse(QString::fromUtf16(raw));
        const auto* asset = ref.as<QuorlProjectAsset>();
        ASSERT_NE(asset, nullptr) << QString::fromUtf16(raw).toStdString();
        EXPECT_EQ(asset->path, QStringLiteral("images/logo.png"));
        EXPECT_EQ(asset->url(), QStringLiteral("/images/logo.png"));
        EXPECT_EQ(asset->extension(), QStringLiteral(".png"));
    }
    // In "C:/images/logo.png" the colon comes before the first slash and makes a scheme; here the
    // slash comes first, so the colon is part of a file name.
    const QuorlAssetRef colon = QuorlAssetRef::parse(QStringLiteral("images/a:b.png"));
    ASSERT_NE(colon.as<QuorlProjectAsset>(), nullptr) << "a slash before the colon is no scheme";
    EXPECT_EQ(colon.as<QuorlProjectAsset>()->path, QStringLiteral("images/a:b.png"));
    EXPECT_EQ(QuorlAssetRef::parse(QStringLiteral("Фото/Лето.JPG")).toDebugString(),
              QStringLiteral("QuorlProjectAsset(Фото/Лето.JPG)"));
}

TEST(QuorlAssetRef, UrlsEncodeEachSegmentSoThatDecodingGivesThePathBack)
{
    struct Case {
        const char16_t* path;
        const char16_t* url;
    };
    // A percent sign in a path is an ordinary character and is encoded again: "%2e%2e/x" becomes
    // "/%252e%252e/x", so one round of decoding yields the literal name and not "..". "?" and "#"
    // must be encoded or they would start a query or a fragment, whereas ":" may stay.
    const Case cases[] = {
        {u"images/logo.png", u"/images/logo.png"}, {u"%2e%2e/x", u"/%252e%252e/x"},
        {u"a%2fb.png", u"/a%252fb.png"},           {u"my photo+1.png", u"/my%20photo%2B1.png"},
        {u"x/a:b?c#d.png", u"/x/a:b%3Fc%23d.png"}, {u"Фото.png", u"/%D0%A4%D0%BE%D1%82%D0%BE.png"},
    };
    for (const Case& c : cases) {
        const QuorlAssetRef ref = QuorlAssetRef::parse(QString::fromUtf16(c.path));
        const auto* asset = ref.as<QuorlProjectAsset>();
        ASSERT_NE(asset, nullptr) << QString::fromUtf16(c.path).toStdString();
        EXPECT_EQ(asset->url(), QString::fromUtf16(c.url));
        // fromPercentEncoding decodes once and leaves a plain "+" alone; the slash is added
        // because url() starts with one and path does not.
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(asset->url().toUtf8())),
                  u'/' + asset->path)
            << "a server decoding the address finds the file itself";
    }
}

TEST(QuorlAssetRef, NetworkAndInlineReferences)
{
    // A reference without a scheme but with two leading slashes is completed with https.
    const QuorlAssetRef relative = QuorlAssetRef::parse(QStringLiteral("//cdn.example.com/a.png"));
    ASSERT_NE(relative.as<QuorlNetworkAsset>(), nullptr);
    EXPECT_EQ(relative.as<QuorlNetworkAsset>()->uri.scheme(), QStringLiteral("https"));
    EXPECT_EQ(relative.as<QuorlNetworkAsset>()->uri.host(), QStringLiteral("cdn.example.com"));

    // Scheme and host are lowered, but the path keeps its case, since "A.png" and "a.png" may be
    // different files on a server.
    const QuorlAssetRef capitals =
        QuorlAssetRef::parse(QStringLiteral("HTTPS://Example.com/A.png"));
    ASSERT_NE(capitals.as<QuorlNetworkAsset>(), nullptr);
    EXPECT_EQ(capitals.toDebugString(),
              QStringLiteral("QuorlNetworkAsset(https://example.com/A.png)"));

    // The payload holds unescaped blanks, quotes and angle brackets and is still accepted; the
    // debug text leaves it out.
    const QuorlAssetRef svg =
        QuorlAssetRef::parse(QStringLiteral("data:image/svg+xml;utf8,<svg width=\"1\"></svg>"));
    ASSERT_NE(svg.as<QuorlInlineAsset>(), nullptr) << svg.toDebugString().toStdString();
    EXPECT_EQ(svg.toDebugString(), QStringLiteral("QuorlInlineAsset(data)"));
}

TEST(QuorlAssetRef, InvalidDebugTextQuotesTheRawValue)
{
    // The blanks around a//b show that the debug text quotes the untrimmed input.
    EXPECT_EQ(QuorlAssetRef::parse(QStringLiteral(" a//b ")).toDebugString(),
              QStringLiteral("QuorlInvalidAsset(\" a//b \": ") + kEmptySegment + u')');
}

} // namespace
} // namespace quorl
