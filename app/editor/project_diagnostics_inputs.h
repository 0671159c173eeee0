#pragma once

// What the project diagnostics sweeper and the issue fix service read of the open project, each
// asked at the time of use so that both always see the current project: the builder registry in
// force, the editor's content provider (unsaved buffers over the disk), the project root and the
// analyzer's catalogues and project kinds.
//
// A plain value; engine thread.

#include "analyzer/document_analyzer.h"
#include "mcp_tools/project_files.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorl {

class BuilderRegistry;

struct ProjectDiagnosticsInputs {
    std::function<std::shared_ptr<const BuilderRegistry>()> registry{};
    // Nothing while the tool service does not run (the disk is read then).
    std::function<ContentProviderRef()> contentProvider{};
    // Empty without a project.
    std::function<QString()> projectRoot{};
    std::function<std::shared_ptr<const QuorlThemeCatalog>()> themeCatalog{};
    std::function<std::shared_ptr<const QuorlAssetCatalog>()> assetCatalog{};
    std::function<std::shared_ptr<const QuorlFontCatalog>()> fontCatalog{};
    ProjectKindsSource projectKinds{};
    SourceReadLimits limits{};

    [[nodiscard]] std::shared_ptr<const BuilderRegistry> currentRegistry() const
    {
        return registry ? registry() : nullptr;
    }
    [[nodiscard]] ContentProviderRef currentProvider() const
    {
        return contentProvider ? contentProvider() : nullptr;
    }
    [[nodiscard]] QString currentRoot() const { return projectRoot ? projectRoot() : QString(); }
    // An analyzer with the registry in force and the catalogue callbacks.
    [[nodiscard]] QuorlDocumentAnalyzer::Options analyzerOptions() const
    {
        QuorlDocumentAnalyzer::Options options;
        options.registry = currentRegistry();
        options.themeCatalog = themeCatalog;
        options.assetCatalog = assetCatalog;
        options.fontCatalog = fontCatalog;
        options.projectKinds = projectKinds;
        return options;
    }
};

} // namespace quorl
