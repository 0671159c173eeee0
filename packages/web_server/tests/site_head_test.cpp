#include "web_server/site_head.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The start of a PNG file up to its header chunk, which is all a size probe reads.
QByteArray png(quint32 width, quint32 height)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += QByteArray("\0\0\0\x0dIHDR", 8);
    quint32 big[2] = {qToBigEndian(width), qToBigEndian(height)};
    bytes += QByteArray(reinterpret_cast<const char*>(big), 8);
    bytes += QByteArray("\x08\x06\0\0\0\0\0\0\0", 9);
    return bytes;
}

SiteHeadInputs twoLocaleSite()
{
    SiteHeadInputs inputs;
    inputs.origin = u"https://example.com"_qs;
    inputs.locales = {u"en"_qs, u"ru"_qs};
    inputs.defaultLocale = u"en"_qs;
    inputs.entryPage = u"main"_qs;
    return inputs;
}

TEST(SiteHeadTest, AddressesFollowTheLocaleAndTheOrigin)
{
    const QString head = siteHead(twoLocaleSite(), u"about"_qs, u"ru"_qs, u"A \"B\" & C"_qs, {});
    EXPECT_EQ(head,
              u"<link rel=\"alternate\" hreflang=\"en\" href=\"https://example.com/about\">"
              "<link rel=\"alternate\" hreflang=\"ru\" href=\"https://example.com/ru/about\">"
              "<link rel=\"alternate\" hreflang=\"x-default\" href=\"https://example.com/about\">"
              "<link rel=\"canonical\" href=\"https://example.com/ru/about\">"
              "<meta property=\"og:type\" content=\"website\">"
              "<meta property=\"og:url\" content=\"https://example.com/ru/about\">"
              "<meta property=\"og:title\" content=\"A &quot;B&quot; &amp; C\">"
              "<meta name=\"twitter:title\" content=\"A &quot;B&quot; &amp; C\">"
              "<meta name=\"twitter:card\" content=\"summary\">"
              "<meta property=\"og:locale:alternate\" content=\"en\">"
              "<meta property=\"og:locale:alternate\" content=\"ru\">"_qs);
    EXPECT_TRUE(siteHead(twoLocaleSite(), u"main"_qs, u"en"_qs, u"Home"_qs, {})
                    .contains(u"<link rel=\"canonical\" href=\"https://example.com/\">"));
    SiteHeadInputs odd = twoLocaleSite();
    odd.locales = {u"en"_qs, u"r\"u"_qs};
    odd.iconFiles = {u"a\"b.png"_qs};
    const QString escapedHead = siteHead(odd, u"main"_qs, u"en"_qs, u"x"_qs, {});
    EXPECT_TRUE(escapedHead.contains(u"href=\"/data/images/favicon/a%22b.png\""));
    EXPECT_TRUE(escapedHead.contains(u"hreflang=\"r&quot;u\""));
    // Addresses are made of percent-encoded segments: no blank, quote, "<" or line break of a
    // page or file name is written into one.
    odd.locales = {u"en"_qs, u"ru"_qs};
    odd.iconFiles = {u"a b<\n>.png"_qs};
    const QString oddPage = siteHead(odd, u"blog/my \"post\" <1>\nnext"_qs, u"ru"_qs, u"x"_qs, {});
    EXPECT_TRUE(oddPage.contains(
        u"<link rel=\"canonical\" "
        u"href=\"https://example.com/ru/blog/my%20%22post%22%20%3C1%3E%0Anext\">"));
    EXPECT_TRUE(oddPage.contains(u"href=\"/data/images/favicon/a%20b%3C%0A%3E.png\""));
    for (const QString& link : oddPage.split(u'>')) {
        const qsizetype href = link.indexOf(u"href=\"");
        if (href < 0)
            continue;
        const QString address = link.mid(href + 6).section(u'"', 0, 0);
        EXPECT_FALSE(address.contains(u' ') || address.contains(u'<') || address.contains(u'\n') ||
                     address.contains(u"&quot;"))
            << address.toStdString();
    }
    SiteHeadInputs noOrigin = twoLocaleSite();
    noOrigin.origin.reset();
    EXPECT_EQ(siteHead(noOrigin, u"about"_qs, u"ru"_qs, u"x"_qs, u"d"_qs),
              u"<link rel=\"canonical\" href=\"/ru/about\">"_qs);
}

TEST(SiteHeadTest, IconsCardImageAndLogo)
{
    SiteHeadInputs inputs = twoLocaleSite();
    inputs.displayName = u"Shop"_qs;
    inputs.iconFiles = {u"apple-touch-icon.png"_qs, u"favicon.svg"_qs};
    inputs.readIcon = [](const QString& name) -> std::optional<QByteArray> {
        if (name == u"apple-touch-icon.png")
            return png(180, 180);
        return QByteArray("not an image");
    };
    const QString head = siteHead(inputs, u"main"_qs, u"en"_qs, u"Home"_qs, u" Fine shop "_qs);
    EXPECT_TRUE(head.startsWith(
        u"<link rel=\"apple-touch-icon\" href=\"/data/images/favicon/apple-touch-icon.png\" "
        "type=\"image/png\" sizes=\"180x180\"><link rel=\"icon\" "
        "href=\"/data/images/favicon/favicon.svg\" type=\"image/svg+xml\" sizes=\"any\">"));
    EXPECT_TRUE(head.contains(u"<meta property=\"og:description\" content=\"Fine shop\">"));
    EXPECT_TRUE(head.contains(u"<meta property=\"og:image\" content=\"https://example.com/data/"
                              "images/favicon/apple-touch-icon.png\">"));
    EXPECT_TRUE(head.contains(u"content=\"summary_large_image\""));
    EXPECT_TRUE(head.contains(
        u"\n<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@graph\":"
        "[{\"@type\":\"Organization\",\"@id\":\"https://example.com/#organization\",\"name\":"
        "\"Shop\",\"url\":\"https://example.com\",\"logo\":{\"@type\":\"ImageObject\",\"url\":"
        "\"https://example.com/data/images/favicon/apple-touch-icon.png\",\"width\":180,"
        "\"height\":180}},{\"@type\":\"WebSite\",\"@id\":\"https://example.com/#website\","
        "\"url\":\"https://example.com\",\"name\":\"Shop\",\"inLanguage\":\"en\",\"publisher\":"
        "{\"@id\":\"https://example.com/#organization\"}}]}</script>"));

    // A card image narrower than 112 pixels gives no logo; blank names no structured data.
    inputs.readIcon = [](const QString&) { return std::optional<QByteArray>(png(111, 400)); };
    EXPECT_FALSE(siteHead(inputs, u"main"_qs, u"en"_qs, u"Home"_qs, {}).contains(u"\"logo\""));
    inputs.displayName = u"   "_qs;
    EXPECT_FALSE(siteHead(inputs, u"main"_qs, u"en"_qs, u"Home"_qs, {}).contains(u"ld+json"));
}

} // namespace
} // namespace quorl
