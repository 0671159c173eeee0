#pragma once

// ProjectAuditor: the advisories no single document can show, because they arise between files:
// a route without its screen file, a screen no route leads to, a route nothing navigates to, a
// records collection shown without fixture data, and a web page that declares no scroller.
//
// A stateless constant that reads no files: the caller hands it the texts. Synchronous; any
// thread with a current engine may call it.

#include "diagnostics/diagnostic.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class Value;

enum class AdvisoryCode {
    orphanScreen,
    routeNoScreen,
    unreachableRoute,
    collectionNoFixture,
    pageWithoutScroller,
};

// "orphan_screen", "route_no_screen", ...
[[nodiscard]] QString advisoryWireCode(AdvisoryCode code);

struct AdvisoryRecord {
    DiagnosticSeverity severity = DiagnosticSeverity::info;
    AdvisoryCode code = AdvisoryCode::orphanScreen;
    QString message;
    std::optional<QString> file;
    std::optional<QString> route;
    QString suggestion;
    QString messageRu;

    // {"severity", "code", "message", "file"?, "route"?, "suggestion"}
    [[nodiscard]] Value toJson() const;
};

struct ProjectAuditInput {
    // Project-relative path ("/" separators) and text of every markup document, in the caller's
    // listing order.
    std::vector<std::pair<QString, QString>> files;
    // Paths of the record fixture files ("data/records/x.fixture.json").
    QStringList fixtureFiles;
    bool isWebsite = false;
    QSet<QString> navigationSourceNames;
    // "data/records/schema.quorl" as stored, or none.
    std::optional<QString> schemaSource;
    QSet<QString> viewportNames;
};

class ProjectAuditor {
public:
    [[nodiscard]] static const ProjectAuditor& instance();

    // Never fails: a document that does not parse still counts as an existing file.
    [[nodiscard]] std::vector<AdvisoryRecord> audit(const ProjectAuditInput& input) const;
};

// "/users/:id/edit" → "/users/edit"; "/" and "" → "/".
[[nodiscard]] QString routeViewPath(const QString& route);

} // namespace quorl
