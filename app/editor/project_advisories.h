#pragma once

// The project advisories: what the project-wide audit finds between files (a route without its
// screen, a screen nothing leads to, records without fixture data, ...) and the fonts and icon
// sets copied into the project whose library copy is newer, as issues of origin advisory grouped
// by file key. A finding that names no file sits under "project.json" at line 0.
//
// Synchronous; engine thread.

#include "diagnostics/quorl_issue.h"
#include "mcp_tools/project_content.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorl {

class BuilderRegistry;

// A font or icon set copied into the project that the library now publishes newer.
struct OutdatedVendoredCopy {
    QString family{};
    // As reported: the key the advisory is filed under.
    QString path{};
    QString installedVersion{};
    QString catalogueVersion{};
};

// The copies of a project root; fails when they cannot be told.
using OutdatedVendoredSource =
    std::function<Result<std::vector<OutdatedVendoredCopy>>(const QString& root)>;

struct ProjectAdvisoryInput {
    QString root{};
    const ProjectContents* contents = nullptr;
    std::shared_ptr<const BuilderRegistry> registry{};
    bool isWebsite = false;
    OutdatedVendoredSource outdatedVendored{};
    SourceReadLimits limits{};
};

// File key to its advisories, in the order the keys first appear.
[[nodiscard]] std::vector<std::pair<QString, std::vector<QuorlIssue>>>
projectAdvisories(const ProjectAdvisoryInput& input);

} // namespace quorl
