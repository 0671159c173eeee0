/*
 * Fills a fake platform with fixed organizations, projects and revisions through its add calls.
 * One helper makes the file set of a project from its title, kind and greeting, and the seeding
 * hands each set to the platform as a revision. The data has no random or clock-based part, so
 * every seeding passes the same contents in the same order.
 */
#include "platform_client/fake/demo_platform.h"

#include "platform_client/fake/fake_platform.h"

namespace quorl {

namespace {

// The texts go into JSON and markup without escaping, so they must hold no double quotes,
// backslashes or line breaks, and the greeting no apostrophe either.
QMap<QString, QByteArray> demoProjectFiles(const QString& title, const QString& kind,
                                           const QString& greeting)
{
    // The three values are filled in by one call, so a "%2" inside a title would stay as it is and
    // not be replaced in turn. Every kind other than "website" gets the android target.
    const QString manifest =
        QStringLiteral("{\n  \"title\": \"%1\",\n  \"entry\": \"quorl/main.quorl\",\n"
                       "  \"configurations\": [\n    {\n      \"name\": \"main\",\n"
                       "      \"target\": \"%2\",\n      \"kind\": \"%3\"\n    }\n  ]\n}\n")
            .arg(title, kind == u"website" ? QStringLiteral("web") : QStringLiteral("android"),
                 kind);
    const QString page = QStringLiteral("Scaffold\n  Center\n    Text '%1'\n").arg(greeting);
    return {{QStringLiteral("project.json"), manifest.toUtf8()},
            {QStringLiteral("quorl/main.quorl"), page.toUtf8()},
            {QStringLiteral("data/strings/en.json"),
             QStringLiteral("{\n  \"greeting\": \"%1\"\n}\n").arg(greeting).toUtf8()},
            {QStringLiteral(".well-known/quorl-site"), QByteArray("demo\n")}};
}

} // namespace

void seedDemoPlatform(FakePlatform& platform)
{
    platform.addOrganization({.orgId = QStringLiteral("org-studio"),
                              .slug = QStringLiteral("studio"),
                              .name = QStringLiteral("Studio"),
                              .ownerUserId = QStringLiteral("user-1")});
    platform.addOrganization({.orgId = QStringLiteral("org-school"),
                              .slug = QStringLiteral("school"),
                              .name = QStringLiteral("School"),
                              .ownerUserId = QStringLiteral("user-2")});
    // The two organizations above have different owners, and these rows refer to them by id. An id
    // that matches none would leave its project out of every organization's list.
    const struct {
        const char16_t* id;
        const char16_t* org;
        const char16_t* slug;
        const char16_t* name;
        const char16_t* kind;
        const char16_t* updatedAt;
    } projects[] = {
        {u"prj-shop", u"org-studio", u"shop", u"Shop", u"app", u"2024-05-01T10:00:00Z"},
        {u"prj-site", u"org-studio", u"landing", u"Landing page", u"website",
         u"2024-05-02T11:30:00Z"},
        {u"prj-quiz", u"org-school", u"quiz", u"Quiz", u"app", u"2024-04-20T08:15:00Z"},
    };
    // The revision follows its project at once, so the platform numbers the revisions in the order
    // of the rows.
    for (const auto& p : projects) {
        platform.addProject({.projectId = QString::fromUtf16(p.id),
                             .orgId = QString::fromUtf16(p.org),
                             .slug = QString::fromUtf16(p.slug),
                             .name = QString::fromUtf16(p.name),
                             .defaultDomain = std::nullopt,
                             .updatedAt = QString::fromUtf16(p.updatedAt)});
        platform.addRevision(QString::fromUtf16(p.id),
                             demoProjectFiles(QString::fromUtf16(p.name), QString::fromUtf16(p.kind),
                                              QStringLiteral("Hello from ") +
                                                  QString::fromUtf16(p.name)));
    }
    // A second revision of the shop, so its history has two entries.
    QMap<QString, QByteArray> shop = demoProjectFiles(QStringLiteral("Shop"), QStringLiteral("app"),
                                                      QStringLiteral("Welcome to the shop"));
    // Only the greeting differs from the first revision, so the page and the strings file get new
    // digests while the manifest and the site file share the stored blobs. Being added last, this
    // revision becomes the shop's current one.
    platform.addRevision(QStringLiteral("prj-shop"), shop);
    // A project created in the cloud and never synced.
    platform.addProject({.projectId = QStringLiteral("prj-empty"),
                         .orgId = QStringLiteral("org-school"),
                         .slug = QStringLiteral("notes"),
                         .name = QStringLiteral("Notes"),
                         .defaultDomain = std::nullopt,
                         .updatedAt = QStringLiteral("not a time")});
}

} // namespace quorl
