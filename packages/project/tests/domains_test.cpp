/*
 * Checks the rules for project domains in three steps: whether a typed text is acceptable as a
 * host name, how a name splits into its DNS zone and the part before it, and which records an
 * owner must create. The last step builds on the other two, since each record carries a name
 * relative to the zone and unsuitable input gives no records. Results that cannot be worked out
 * are expected as an empty optional or an empty list.
 */
#include "project/project_domains.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(ProjectDomains, ValidateReportsTheFirstIssue)
{
    struct Case {
        QString text;
        // No value means the text is accepted.
        std::optional<ProjectDomainIssue> issue;
    };
    // The order of checks shows where a text breaks several rules: the first address has both a
    // scheme and a path, and the scheme is reported. Spaces around the text and one final dot are
    // ignored, so "." counts as empty. Repeating "a." 126 times and adding "ab" gives 252 + 2 =
    // 254 characters, one over the DNS limit of 253, with each label still short. A single label
    // may have 63 characters but not 64.
    const Case cases[] = {
        {QStringLiteral("  "), ProjectDomainIssue::empty},
        {QStringLiteral("."), ProjectDomainIssue::empty},
        {QStringLiteral("https://shop.example.com/path"), ProjectDomainIssue::hasScheme},
        {QStringLiteral("shop.example.com/path"), ProjectDomainIssue::hasPath},
        {QStringLiteral("shop.example.com:8080"), ProjectDomainIssue::hasPort},
        {QStringLiteral("*.example.com"), ProjectDomainIssue::wildcard},
        {QStringLiteral("кафе.рф"), ProjectDomainIssue::needsPunycode},
        {QStringLiteral("xn--80aj2ahk.xn--p1ai"), std::nullopt},
        {QString(QStringLiteral("a.").repeated(126) + QStringLiteral("ab")),
         ProjectDomainIssue::tooLong},
        {QStringLiteral("localhost"), ProjectDomainIssue::notAName},
        {QStringLiteral("192.168.1.10"), ProjectDomainIssue::notAName},
        {QStringLiteral("shop..example.com"), ProjectDomainIssue::notAName},
        {QStringLiteral("-shop.example.com"), ProjectDomainIssue::notAName},
        {QStringLiteral("shop_1.example.com"), ProjectDomainIssue::notAName},
        {QStringLiteral("shop\n.example.com"), ProjectDomainIssue::notAName},
        {QStringLiteral("shop.example.com\n.x"), ProjectDomainIssue::notAName},
        {QString(QStringLiteral("a").repeated(64) + QStringLiteral(".com")),
         ProjectDomainIssue::notAName},
        {QString(QStringLiteral("a").repeated(63) + QStringLiteral(".com")), std::nullopt},
        {QStringLiteral("  Shop.Example.COM.  "), std::nullopt},
        {QStringLiteral("my-shop.example.co.uk"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validateProjectDomain(c.text), c.issue) << c.text.toStdString();
}

TEST(ProjectDomains, ZonesAndRelativeNames)
{
    // The name is lowercased, its final dot dropped, and the last two labels kept.
    EXPECT_EQ(dnsZoneOf(u"www.Shop.Example."), QStringLiteral("shop.example"));
    EXPECT_EQ(dnsZoneOf(u"a.b.c.example.org"), QStringLiteral("example.org"));
    // Here the last two labels would be co.uk, a suffix shared by many owners, so no zone is given
    // instead of a wrong one.
    EXPECT_EQ(dnsZoneOf(u"shop.co.uk"), std::nullopt);
    EXPECT_EQ(dnsZoneOf(u"localhost"), std::nullopt);
    EXPECT_EQ(
        relativeRecordName(QStringLiteral("a.b.shop.example"), QStringLiteral("shop.example")),
        QStringLiteral("a.b"));
    // The zone's own name has nothing in front of it and is written as "@", the usual DNS sign for
    // the zone itself.
    EXPECT_EQ(relativeRecordName(QStringLiteral("shop.example"), QStringLiteral("shop.example")),
              QStringLiteral("@"));
    // The text does end in "shop.example", but the match starts in the middle of a label. Only a
    // match after a dot makes a name part of the zone.
    EXPECT_EQ(relativeRecordName(QStringLiteral("myshop.example"), QStringLiteral("shop.example")),
              std::nullopt);
    EXPECT_EQ(relativeRecordName(QStringLiteral("shop.example"), std::nullopt), std::nullopt);
}

TEST(ProjectDomains, SetupRecords)
{
    // Read once and reused in the expected records, so the test holds whatever the address is.
    const QString address = hostingServiceAddress();
    EXPECT_FALSE(address.isEmpty());

    // The TXT record comes first, then the A record, and the list comparison fixes that order. The
    // last field of each is the name relative to the zone.
    EXPECT_EQ(
        domainSetupFor(u"Shop.Example.", QStringLiteral("t0k")),
        (QList<DomainRecord>{
            {QStringLiteral("TXT"), QStringLiteral("_quorl-verify.shop.example"),
             QStringLiteral("quorl-verify=t0k"), QStringLiteral("_quorl-verify")},
            {QStringLiteral("A"), QStringLiteral("shop.example"), address, QStringLiteral("@")},
        }));
    EXPECT_EQ(domainSetupFor(u"www.shop.example", QStringLiteral("t")),
              (QList<DomainRecord>{
                  {QStringLiteral("TXT"), QStringLiteral("_quorl-verify.www.shop.example"),
                   QStringLiteral("quorl-verify=t"), QStringLiteral("_quorl-verify.www")},
                  {QStringLiteral("A"), QStringLiteral("www.shop.example"), address,
                   QStringLiteral("www")},
              }));
    // With no known zone the records are still produced with their full names; only the relative
    // name is absent.
    EXPECT_EQ(domainSetupFor(u"my.shop.co.uk", QStringLiteral("t")),
              (QList<DomainRecord>{
                  {QStringLiteral("TXT"), QStringLiteral("_quorl-verify.my.shop.co.uk"),
                   QStringLiteral("quorl-verify=t"), std::nullopt},
                  {QStringLiteral("A"), QStringLiteral("my.shop.co.uk"), address, std::nullopt},
              }));
    // A missing token, an empty token and a text with a scheme each give no records at all, not a
    // partial list.
    EXPECT_TRUE(domainSetupFor(u"shop.example", std::nullopt).isEmpty());
    EXPECT_TRUE(domainSetupFor(u"shop.example", QString()).isEmpty());
    EXPECT_TRUE(domainSetupFor(u"https://shop.example", QStringLiteral("t")).isEmpty());
}

} // namespace
} // namespace quorl
