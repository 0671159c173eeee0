/*
 * Builds a knowledge library, a holder of back-end drivers and a knowledge service over both, then
 * gives the embedded service two callbacks into that knowledge service. The callbacks capture it
 * by shared_ptr, and it captures the library and the drivers the same way, so they all outlive the
 * wiring call. A question goes from the handler through askKnowledge to the service. Project root,
 * manifest and active back-end are passed as functions, not as values read while wiring.
 */
#include "editor/documentation_wiring.h"

#include "agent_api/api_config_store.h"
#include "knowledge_engine/knowledge_traversal.h"
#include "mcp_tools/knowledge_library.h"
#include "mcp_tools/knowledge_service.h"
#include "plugin_manager/agent_interface.h"
#include "plugin_manager/plugin_manager.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"
#include "vocabulary/packaged_assets.h"

namespace quorl {

namespace {

// The documentation's outcome; a driver's own failure reaches the asking tool.
Task<std::optional<KnowledgeOutcome>> askKnowledge(std::shared_ptr<KnowledgeService> knowledge,
                                                   QString question, KnowledgeMode mode)
{
    auto asking = KnowledgeService::ask(std::move(knowledge), std::move(question), mode);
    co_return co_await std::move(asking);
}

// The registered agent's back-end; the API back-end where no agent is registered ("quorl mcp
// serve"), so that a configured API answers documentation questions there too.
QString activeBackendId()
{
    if (const auto agent = PluginManager::instance().getFirst<AgentInterface>())
        return agent->backendId();
    return u"deepseek"_qs;
}

// The Claude Code back-end answers with its own sub-agent; every other one with the API
// traversal, when the API back-end is configured.
Task<KnowledgeDriverRef> buildKnowledgeDriver(QString backendId, QProcessEnvironment environment,
                                              ApiTokenProvider platformToken)
{
    // An empty driver ref leaves the question to the back-end itself.
    if (backendId == u"claude")
        co_return KnowledgeDriverRef();
    ApiConfigStore::Options store;
    store.environment = environment;
    co_return buildApiKnowledgeDriver(ApiConfigStore(store), std::move(platformToken));
}

} // namespace

void wireDocumentation(EmbeddedMcpService& service,
                       std::function<std::optional<QString>()> projectRoot,
                       const QProcessEnvironment& environment,
                       std::function<void(const QString&)> log, ApiTokenProvider platformToken)
{
    auto library =
        std::make_shared<KnowledgeLibrary>(knowledgeLibrarySource(environment, log), log);
    // Nobody awaits the warming: the empty continuation drops its outcome, and wiring goes on
    // without it.
    auto warming = KnowledgeLibrary::warmBundled(library, packagedAssetReader(), nullptr);
    (void)std::move(warming).then([] {});
    auto drivers = std::make_shared<KnowledgeDrivers>(
        [environment, platformToken](QString backendId) {
            return buildKnowledgeDriver(backendId, environment, platformToken);
        },
        KnowledgeDrivers::Dispose());
    auto knowledge = std::make_shared<KnowledgeService>(KnowledgeService::Sources{
        .projectRoot = projectRoot,
        .projectDocs = [projectRoot]() -> std::optional<QStringList> {
            // A missing root, a manifest that fails to read and one that is absent all give
            // nullopt, not an empty list. A manifest that was read hands on its `docs` unchanged.
            // It is read on every call, so a changed project.json counts from the next one.
            const std::optional<QString> root = projectRoot ? projectRoot() : std::nullopt;
            if (!root || root->isEmpty())
                return std::nullopt;
            const Result<std::optional<ProjectManifest>> manifest = readProjectManifest(*root);
            if (!manifest || !*manifest)
                return std::nullopt;
            return (*manifest)->docs;
        },
        .backendId = activeBackendId,
        .driverFor =
            [drivers](QString backendId) {
                return KnowledgeDrivers::forBackend(drivers, std::move(backendId));
            },
        .library = [library] { return library->corpus(); }});
    // Corpus and answers come from the same service object, and so from the same library and
    // drivers.
    service.setDocCorpusProvider([knowledge] { return knowledge->corpus(); });
    service.setKnowledgeHandler([knowledge](QString question, KnowledgeMode mode) {
        return askKnowledge(knowledge, std::move(question), mode);
    });
}

} // namespace quorl
