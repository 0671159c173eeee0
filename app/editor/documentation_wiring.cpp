#include "editor/documentation_wiring.h"

#include "agent_api/api_config_store.h"
#include "knowledge_engine/knowledge_traversal.h"
#include "mcp_tools/knowledge_library.h"
#include "mcp_tools/knowledge_service.h"
#include "mcp_tools/value_build.h"
#include "plugin_manager/agent_interface.h"
#include "plugin_manager/plugin_manager.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"
#include "vocabulary/packaged_assets.h"

namespace quorl {

namespace {

using value_build::object;

const char16_t* stopReasonName(StopReason reason)
{
    switch (reason) {
    case StopReason::answered:
        return u"answered";
    case StopReason::iterationCeiling:
        return u"iterationCeiling";
    case StopReason::tokenCeiling:
        return u"tokenCeiling";
    case StopReason::turnEnded:
        break;
    }
    return u"turnEnded";
}

Value sourceValue(const KnowledgeSource& source)
{
    return object({{u"document"_qs, Value(source.path)},
                   {u"section"_qs, value_build::optionalText(source.section)},
                   {u"text"_qs, Value(source.text)}});
}

// The outcome as the knowledge handler answers it to the tools.
Value outcomeValue(const KnowledgeOutcome& outcome)
{
    Value answer;
    if (outcome.answer) {
        ValueList claims;
        for (const Claim& claim : outcome.answer->claims)
            claims.push_back(object({{u"text"_qs, Value(claim.text)},
                                     {u"document"_qs, Value(claim.citation.document)},
                                     {u"section"_qs, Value(claim.citation.section)},
                                     {u"quote"_qs, Value(claim.quote)}}));
        answer = object({{u"claims"_qs, Value::list(std::move(claims))},
                         {u"inference"_qs, Value(outcome.answer->inference)},
                         {u"partial"_qs, Value(outcome.answer->partial)},
                         {u"stopReason"_qs,
                          Value(QString::fromUtf16(stopReasonName(outcome.answer->stopReason)))}});
    }
    Value notFound;
    if (outcome.notFound) {
        QStringList searched;
        for (const DocumentOutline& document : outcome.notFound->outline)
            searched.append(document.path);
        notFound = object({{u"reason"_qs, Value(outcome.notFound->reason)},
                           {u"searched"_qs, value_build::textList(searched)}});
    }
    ValueList sources;
    for (const KnowledgeSource& source : outcome.sources)
        sources.push_back(sourceValue(source));
    ValueList cited;
    for (const KnowledgeSource& source : outcome.citedSources())
        cited.push_back(sourceValue(source));
    return object({{u"answer"_qs, answer},
                   {u"notFound"_qs, notFound},
                   {u"incomplete"_qs, Value(outcome.incomplete)},
                   {u"sources"_qs, Value::list(std::move(sources))},
                   {u"citedSources"_qs, Value::list(std::move(cited))}});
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
Task<KnowledgeDriverRef> buildKnowledgeDriver(QString backendId, QProcessEnvironment environment)
{
    if (backendId == u"claude")
        co_return KnowledgeDriverRef();
    ApiConfigStore::Options store;
    store.environment = environment;
    co_return buildApiKnowledgeDriver(ApiConfigStore(store), {});
}

} // namespace

void wireDocumentation(EmbeddedMcpService& service,
                       std::function<std::optional<QString>()> projectRoot,
                       const QProcessEnvironment& environment,
                       std::function<void(const QString&)> log)
{
    auto library =
        std::make_shared<KnowledgeLibrary>(knowledgeLibrarySource(environment, log), log);
    auto warming = KnowledgeLibrary::warmBundled(library, packagedAssetReader(), nullptr);
    (void)std::move(warming).then([] {});
    auto drivers = std::make_shared<KnowledgeDrivers>(
        [environment](QString backendId) { return buildKnowledgeDriver(backendId, environment); },
        KnowledgeDrivers::Dispose());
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
        .backendId = activeBackendId,
        .driverFor =
            [drivers](QString backendId) {
                return KnowledgeDrivers::forBackend(drivers, std::move(backendId));
            },
        .library = [library] { return library->corpus(); }});
    service.setDocCorpusProvider([knowledge] { return knowledge->corpus(); });
    service.setKnowledgeHandler([knowledge](Value args) -> Task<std::optional<Value>> {
        const Value question = args.isMap() ? args.toMap()->value(Value(u"question"_qs)) : Value();
        const Value mode = args.isMap() ? args.toMap()->value(Value(u"mode"_qs)) : Value();
        const bool solve = mode.isString() && mode.toString() == u"solve";
        auto asking =
            KnowledgeService::ask(knowledge, question.isString() ? question.toString() : QString(),
                                  solve ? KnowledgeMode::solve : KnowledgeMode::search);
        const KnowledgeOutcome outcome = co_await std::move(asking);
        co_return outcomeValue(outcome);
    });
}

} // namespace quorl
