/*
 * Runs the project-wide audit and the check for outdated copies, turns both kinds of finding into
 * issues of one shape and groups them by file. Audit findings come first and copies after them,
 * which also settles the order of the groups. Nothing is kept between calls: the audit input is
 * gathered afresh from the given contents, the project's data folder and the builder registry.
 */
#include "editor/project_advisories.h"

#include "analyzer/actions/project_auditor.h"
#include "diagnostics/diagnostic_catalogue.h"
#include "mcp_tools/project_files.h"
#include "vocabulary/builder_metadata.h"
#include "vocabulary/builder_registry.h"

#include <QFileInfo>

namespace quorl {

namespace {

QuorlIssue advisoryIssue(const DiagnosticSpec& spec, QString file, DiagnosticSeverity severity,
                         QString message, std::optional<QString> messageRu)
{
    QuorlIssue issue;
    issue.file = std::move(file);
    // An empty range, as these findings concern a file as a whole and not a place in it.
    issue.range = {};
    issue.severity = severity;
    issue.code = spec.code;
    issue.message = std::move(message);
    issue.messageRu = std::move(messageRu);
    issue.origin = IssueOrigin::advisory;
    return issue;
}

// The contents pointer is dereferenced unchecked, so it must be set. The fixtures and the schema
// are looked up under the root, within the given read limits.
ProjectAuditInput auditInput(const ProjectAdvisoryInput& input)
{
    const ProjectFiles project(input.root, nullptr, input.limits);
    ProjectAuditInput audit;
    audit.files = *input.contents;
    audit.fixtureFiles = project.dataFiles(u"data/records"_qs, u".fixture.json"_qs);
    audit.isWebsite = input.isWebsite;
    // A project without a schema file is normal: the file is checked first and schemaSource then
    // keeps its default.
    if (const std::optional<QString> schema = project.inside(u"data/records/schema.quorl"_qs);
        schema && QFileInfo(*schema).isFile())
        audit.schemaSource = project.read(*schema);
    // Without a registry both name sets stay empty. A builder can land in both, as the two flags
    // are tested separately.
    if (input.registry) {
        for (const auto& builder : input.registry->allBuilders()) {
            if (builder->navigationSource)
                audit.navigationSourceNames.insert(builder->name);
            if (builder->viewport)
                audit.viewportNames.insert(builder->name);
        }
    }
    return audit;
}

std::vector<QuorlIssue> outdatedCopies(const ProjectAdvisoryInput& input)
{
    std::vector<QuorlIssue> issues;
    if (!input.outdatedVendored)
        return issues;
    // A failed query only loses these advisories.
    const Result<std::vector<OutdatedVendoredCopy>> copies = input.outdatedVendored(input.root);
    if (!copies)
        return issues;
    const DiagnosticSpec& spec = diagnosticSpecFor(DiagnosticCode::vendoredArtifactOutdated);
    for (const OutdatedVendoredCopy& copy : *copies) {
        // The path is used as reported and becomes the group key, so it has to be spelled like the
        // audit's file keys for both kinds of finding to share a group.
        issues.push_back(advisoryIssue(
            spec, copy.path, spec.severity,
            copy.family + u" in this project is version " + copy.installedVersion +
                u"; the catalogue now publishes " + copy.catalogueVersion +
                u". Re-vendor it from the library so the build carries the corrected file.",
            copy.family + u" в проекте — версия " + copy.installedVersion + u", в каталоге уже " +
                copy.catalogueVersion +
                u". Обновите копию из библиотеки, иначе сборка повезёт файл, который с тех пор "
                u"исправили."));
    }
    return issues;
}

} // namespace

std::vector<std::pair<QString, std::vector<QuorlIssue>>>
projectAdvisories(const ProjectAdvisoryInput& input)
{
    std::vector<QuorlIssue> issues;
    for (const AdvisoryRecord& record : ProjectAuditor::instance().audit(auditInput(input))) {
        // A finding whose code has no entry in the diagnostic catalogue is left out.
        const DiagnosticSpec* spec = diagnosticSpecForWire(advisoryWireCode(record.code));
        if (!spec)
            continue;
        // The severity is the finding's own, not the catalogue's, unlike for outdated copies. The
        // suggestion is joined to the English message only; the Russian text is taken as it is.
        issues.push_back(advisoryIssue(*spec, record.file.value_or(u"project.json"_qs),
                                       record.severity, record.message + u' ' + record.suggestion,
                                       record.messageRu));
    }
    for (QuorlIssue& issue : outdatedCopies(input))
        issues.push_back(std::move(issue));
    std::vector<std::pair<QString, std::vector<QuorlIssue>>> groups;
    for (QuorlIssue& issue : issues) {
        // A linear search over a vector keeps the groups in order of first appearance, which a
        // sorted map would not. Issues for a, b, a give a with two issues, then b with one.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& entry) { return entry.first == issue.file; });
        // The key is copied before the issue is moved below, and the iterator is taken from insert
        // because growing the vector invalidates the old one.
        if (group == groups.end())
            group = groups.insert(groups.end(), {issue.file, {}});
        group->second.push_back(std::move(issue));
    }
    return groups;
}

} // namespace quorl
