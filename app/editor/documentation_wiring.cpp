#include "editor/documentation_wiring.h"

#include "mcp_tools/knowledge_library.h"
#include "mcp_tools/knowledge_service.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"
#include "vocabulary/packaged_assets.h"

namespace quorl {

void wireDocumentation(EmbeddedMcpService& service,
                       std::function<std::optional<QString>()> projectRoot,
                       const QProcessEnvironment& environment,
                       std::function<void(const QString&)> log)
{
    auto library =
        std::make_shared<KnowledgeLibrary>(knowledgeLibrarySource(environment, log), log);
    auto warming = KnowledgeLibrary::warmBundled(library, packagedAssetReader(), nullptr);
    (void)std::move(warming).then([] {});
    auto knowledge = std::make_shared<KnowledgeService>(KnowledgeService::Sources{
        .projectRoot = projectRoot,
        .projectDocs = [projectRoot]() -> std::optional<QStringList> {
            const std::optional<QString> root = projectRoot ? projectRoot() : std::nullopt;
            if (!root || root->isEmpty())
                return std::nullopt;
            const Result<std::optional<ProjectManifest>> manifest = readProjectManifest(*root);
            if (!manifest || !*manifest)
                return std::nullopt;
            return (*manifest)->docs;
        },
        .backendId = {},
        .driverFor = {},
        .library = [library] { return library->corpus(); }});
    service.setDocCorpusProvider([knowledge] { return knowledge->corpus(); });
}

} // namespace quorl
