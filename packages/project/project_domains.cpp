/*
 * Turns typed host names into a canonical form, checks them and derives the DNS records to create.
 * Everything starts from normalizeProjectDomain(): validation and zone guessing both apply it
 * themselves, so they accept raw text. domainSetupFor() ties the rest together, validating first,
 * then guessing the zone and shortening each record name against it. The address in the "A" record
 * is compiled in, and the build stops without it.
 */
#include "project/project_domains.h"

#include <QRegularExpression>
#include <QStringList>

#ifndef QUORL_HOSTING_IPV4
#error "QUORL_HOSTING_IPV4 names the hosting service's address; the build sets it"
#endif

namespace quorl {

namespace {

constexpr qsizetype kMaxDomainLength = 253;
constexpr qsizetype kMaxLabelLength = 63;

// A label starts and ends with a letter or digit and may have hyphens between; the optional group
// lets a single character pass. Upper case is refused, so the text must be lower-cased beforehand.
bool isValidLabel(const QString& label)
{
    // Anchored at the very end: "$" alone would also accept a label followed by a line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9](?:[a-z0-9-]*[a-z0-9])?")));
    return !label.isEmpty() && label.size() <= kMaxLabelLength && pattern.match(label).hasMatch();
}

bool isAllDigits(const QString& label)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    return pattern.match(label).hasMatch();
}

bool hasNonAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return true;
    }
    return false;
}

// Second-level labels under which a country's registry hands out names ("co.uk", "com.au").
bool isTwoLevelSuffix(const QString& label)
{
    static const QStringList suffixes{
        QStringLiteral("co"),  QStringLiteral("com"), QStringLiteral("net"),
        QStringLiteral("org"), QStringLiteral("gov"), QStringLiteral("edu"),
        QStringLiteral("ac"),  QStringLiteral("mil"), QStringLiteral("int")};
    return suffixes.contains(label);
}

} // namespace

QString normalizeProjectDomain(QStringView text)
{
    QString domain = text.trimmed().toString().toLower();
    // Only one dot is removed: "example.com.." becomes "example.com.", whose empty last label then
    // fails validation.
    if (domain.endsWith(u'.'))
        domain.chop(1);
    return domain;
}

std::optional<ProjectDomainIssue> validateProjectDomain(QStringView text)
{
    const QString domain = normalizeProjectDomain(text);
    if (domain.isEmpty())
        return ProjectDomainIssue::empty;
    if (domain.contains(QStringLiteral("://")))
        return ProjectDomainIssue::hasScheme;
    if (domain.contains(u'/'))
        return ProjectDomainIssue::hasPath;
    if (domain.contains(u':'))
        return ProjectDomainIssue::hasPort;
    if (domain.contains(u'*'))
        return ProjectDomainIssue::wildcard;
    // Must precede the label check, which would reject the same letters with the less helpful
    // notAName.
    if (hasNonAscii(domain))
        return ProjectDomainIssue::needsPunycode;
    if (domain.size() > kMaxDomainLength)
        return ProjectDomainIssue::tooLong;
    const QStringList labels = domain.split(u'.');
    if (labels.size() < 2)
        return ProjectDomainIssue::notAName;
    // Splitting keeps empty parts, so a leading dot or a doubled one, as in "a..com", gives an
    // empty label and is refused here.
    for (const QString& label : labels) {
        if (!isValidLabel(label))
            return ProjectDomainIssue::notAName;
    }
    // Every part of a dotted IPv4 address passes the label pattern; the all-digit last label is
    // what rules such an address out.
    if (isAllDigits(labels.last()))
        return ProjectDomainIssue::notAName;
    return std::nullopt;
}

std::optional<QString> dnsZoneOf(QStringView domain)
{
    const QStringList labels = normalizeProjectDomain(domain).split(u'.');
    if (labels.size() < 2)
        return std::nullopt;
    // "shop.example.com" gives "example.com". For "shop.co.uk" this label is "co", so no zone is
    // guessed.
    const QString& secondToLast = labels[labels.size() - 2];
    if (isTwoLevelSuffix(secondToLast))
        return std::nullopt;
    return secondToLast + u'.' + labels.last();
}

std::optional<QString> relativeRecordName(const QString& name, const std::optional<QString>& zone)
{
    if (!zone)
        return std::nullopt;
    if (name == *zone)
        return QStringLiteral("@");
    // The leading dot keeps the match on a label boundary: "myexample.com" is not inside the zone
    // "example.com", while "shop.example.com" gives "shop".
    const QString suffix = u'.' + *zone;
    if (name.endsWith(suffix))
        return name.first(name.size() - suffix.size());
    return std::nullopt;
}

QString hostingServiceAddress()
{
    return QStringLiteral(QUORL_HOSTING_IPV4);
}

QList<DomainRecord> domainSetupFor(QStringView domain, const std::optional<QString>& token)
{
    // validateProjectDomain() returns an issue when something is wrong, so a value there means the
    // domain is refused.
    if (!token || token->isEmpty() || validateProjectDomain(domain))
        return {};
    const QString host = normalizeProjectDomain(domain);
    const std::optional<QString> zone = dnsZoneOf(host);
    // For "example.com" the short names come out as "_quorl-verify" and "@"; for
    // "shop.example.com" as "_quorl-verify.shop" and "shop". Without a zone both stay absent and
    // only the full names remain.
    const QString verifyName = QStringLiteral("_quorl-verify.") + host;
    return {
        DomainRecord{QStringLiteral("TXT"), verifyName, QStringLiteral("quorl-verify=") + *token,
                     relativeRecordName(verifyName, zone)},
        DomainRecord{QStringLiteral("A"), host, hostingServiceAddress(),
                     relativeRecordName(host, zone)},
    };
}

} // namespace quorl
