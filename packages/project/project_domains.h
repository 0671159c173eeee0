#pragma once

// Custom domains of a project's web site: how a host name typed by the user is normalised and
// checked, and which DNS records the user must create so that the hosting service can verify and
// serve it.
//
// Pure functions; never fail for any text.

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorl {

enum class ProjectDomainIssue {
    empty,
    wildcard,
    hasScheme,
    hasPath,
    hasPort,
    notAName,
    tooLong,
    needsPunycode
};

// One DNS record the user must create.
struct DomainRecord {
    // "TXT" or "A".
    QString type;
    // The fully qualified record name.
    QString name;
    QString value;
    // The name relative to the DNS zone ("@" for the zone itself), as control panels ask for it;
    // absent when the zone cannot be guessed.
    std::optional<QString> shortName;

    friend bool operator==(const DomainRecord&, const DomainRecord&) = default;
};

// Trimmed, lower-cased, without one trailing ".".
[[nodiscard]] QString normalizeProjectDomain(QStringView text);

// The first issue of the normalised name, or nothing for an acceptable host name. Internationalised
// names must be entered in their ASCII ("xn--") form.
[[nodiscard]] std::optional<ProjectDomainIssue> validateProjectDomain(QStringView text);

// The zone the domain's records live in, guessed as its last two labels; nothing with fewer than
// two labels or under a two-level public suffix ("shop.co.uk"), where the guess would be wrong.
[[nodiscard]] std::optional<QString> dnsZoneOf(QStringView domain);

// "@" for the zone itself, the part before "." + zone for a name inside it, otherwise nothing.
[[nodiscard]] std::optional<QString> relativeRecordName(const QString& name,
                                                        const std::optional<QString>& zone);

// The public IPv4 address of the hosting service, the value of every "A" record. A deployment
// setting, fixed when the application is built.
[[nodiscard]] QString hostingServiceAddress();

// The verification TXT record ("_quorl-verify." + domain, "quorl-verify=" + token) and the "A"
// record of the domain, in that order; empty without a token or for a domain with an issue.
[[nodiscard]] QList<DomainRecord> domainSetupFor(QStringView domain,
                                                 const std::optional<QString>& token);

} // namespace quorl
