/*
 * Turns the editor's services into the element builders the renderer registers. A static table
 * pairs each element name and kind with a factory function; makeEditorElementBuilders walks it in
 * order, calls each factory with the same services and names the builder after its row. The
 * factories are thin: they pick what one builder needs and hand it on, often as getters left
 * uncalled. Beside them stand a theme catalogue cached by project folder, a filter for colour
 * tokens and a splitter for transfer ids.
 */
#include "editor/editor_builders.h"

#include "editor_builders/design_system_data.h"
#include "editor_builders/export_data.h"
#include "editor_builders/git_lanes_builder.h"
#include "editor_builders/layers_data.h"
#include "editor_builders/local_models_data.h"
#include "editor_builders/project_builds_data.h"
#include "editor_builders/saved_data.h"
#include "editor_builders/version_history_data.h"
#include "editor_builders/workspace_view_elements.h"

#include "editor_builders/chat_data.h"
#include "editor_builders/editor_header_data.h"
#include "editor_builders/editor_state_element.h"
#include "editor_builders/inspector_data.h"
#include "editor_builders/panel_elements.h"
#include "editor_builders/preview_toolbar_data.h"
#include "editor_builders/search_panel_data.h"

#include "editor/editor_content_provider.h"

#include "git_session/git_data_element.h"

#include "analyzer/catalogue_fillers.h"
#include "analyzer/project_catalogues.h"
#include "code_editor/diagnostics_hub.h"
#include "editing/guest_inspector_bus.h"

#include <QStringList>

namespace quorl {

namespace {

// ---- The factories of the elements, one per row

QuorlElementBuilderRef makeEditorState(const EditorBuilderServices& services)
{
    return std::make_shared<QuorlEditorStateBuilder>(
        EditorStateElementServices{.analysis = services.analysis,
                                   .setProjectRoot = services.setProjectRoot,
                                   .pickDirectory = {}});
}

// The code editor's model becomes the embedded MCP service's content provider, when the service
// runs.
std::function<void(const std::shared_ptr<CodeEditorModel>&)>
contentHandOverOf(const EditorBuilderServices& services)
{
    // Without a setter the answer is an empty function. Calling an empty std::function throws, so
    // the receiver has to test it first.
    if (!services.setMcpContentProvider)
        return {};
    // The setter is copied into the lambda, since the services reference need not live as long as
    // the function. contentProviderOfEditor takes the model as a weak pointer, so the provider
    // does not keep a closed editor alive. The setter's answer is dropped: a null one is not
    // treated as a failure.
    return [set = services.setMcpContentProvider](const std::shared_ptr<CodeEditorModel>& model) {
        (void)set(contentProviderOfEditor(model));
    };
}

// The diagnostics hub goes over as a raw pointer, so the services must keep it alive. Without a
// themeCatalog getter, themeCatalogOfProject supplies one that reads the theme from the project's
// folder, with a new cache for each builder made this way.
QuorlElementBuilderRef makeCodeEditor(const EditorBuilderServices& services)
{
    return std::make_shared<QuorlCodeEditorBuilder>(CodeEditorElementServices{
        .fileSystem = services.fileSystem,
        .projectState = services.projectState,
        .diagnosticsHub = services.diagnostics.get(),
        .projectRoot = services.projectRoot,
        .projectKinds = {},
        .folderWatcher = services.folderWatcher,
        .registry = services.builderRegistry,
        .themeCatalog = services.themeCatalog ? services.themeCatalog
                                              : themeCatalogOfProject(services.projectRoot),
        .fontCatalog = services.fontCatalog,
        .assetCatalog = services.assetCatalog,
        .attachBuffers = services.attachGitBuffers,
        .handOverContentProvider = contentHandOverOf(services),
        .toolSlots = services.editorToolSlots,
        .loadChromeMarkup = services.loadChromeMarkup});
}

// Hands on the getter itself and not its result. Called here, it would pin the session that exists
// at registration, and a later one would not reach the element.
QuorlElementBuilderRef makeGitData(const EditorBuilderServices& services)
{
    return makeGitDataElementBuilder(services.gitWindowSession);
}

QuorlElementBuilderRef makeGitLanes(const EditorBuilderServices&)
{
    return makeGitLanesBuilder();
}

QuorlElementBuilderRef makeFileTree(const EditorBuilderServices& services)
{
    return std::make_shared<QuorlFileTreeBuilder>(services.fileTreeView);
}

QuorlElementBuilderRef makePreviewPanel(const EditorBuilderServices& services)
{
    return std::make_shared<QuorlPreviewPanelBuilder>(services.previewPanelView);
}

QuorlElementBuilderRef makeLocalModelsData(const EditorBuilderServices& services)
{
    return makeLocalModelsDataBuilder(services.localModels);
}

QuorlElementBuilderRef makeAiStudio(const EditorBuilderServices& services)
{
    return std::make_shared<QuorlAiStudioBuilder>(services.studioHost);
}

QuorlElementBuilderRef makeSearchResults(const EditorBuilderServices&)
{
    return std::make_shared<QuorlSearchResultsBuilder>();
}

QuorlElementBuilderRef makeFileOutline(const EditorBuilderServices& services)
{
    return std::make_shared<QuorlFileOutlineBuilder>(services.analysis);
}

QuorlElementBuilderRef makeChatComposerData(const EditorBuilderServices&)
{
    return std::make_shared<ChatComposerDataBuilder>();
}

QuorlElementBuilderRef makeAgentBackendsData(const EditorBuilderServices& services)
{
    return std::make_shared<AgentBackendsDataBuilder>(services.agentBackends);
}

QuorlElementBuilderRef makeSearchPanelData(const EditorBuilderServices&)
{
    return std::make_shared<SearchPanelDataBuilder>();
}

QuorlElementBuilderRef makeInspectorData(const EditorBuilderServices& services)
{
    // The preview's variables come from the guest inspector bus, the colours from the project's
    // theme tokens.
    auto bus = services.inspectorBus;
    // Stays empty without a themeTokens getter. With one, each call asks for the tokens afresh and
    // filters them, so changed tokens show at the next call.
    std::function<InspectorThemeColours()> colours;
    if (auto tokens = services.themeTokens)
        colours = [tokens] { return themeColoursOf(tokens()); };
    return std::make_shared<InspectorDataBuilder>(InspectorDataServices{
        .registry = services.builderRegistry, .themeColours = colours, .variables = [bus] {
            std::vector<InspectorVariableRow> rows;
            // Both the getter and the bus it answers with can be missing; either way there are no
            // rows. The local shared pointer keeps the bus alive while its variables are copied.
            const std::shared_ptr<GuestInspectorBus> current = bus ? bus() : nullptr;
            if (!current)
                return rows;
            for (const InspectorVarRow& variable : current->variables())
                rows.push_back({variable.name, variable.runtimeType, variable.value});
            return rows;
        }});
}

QuorlElementBuilderRef makeChatStatusData(const EditorBuilderServices&)
{
    return std::make_shared<ChatStatusDataBuilder>();
}

QuorlElementBuilderRef makeEditorHeaderData(const EditorBuilderServices& services)
{
    return std::make_shared<EditorHeaderDataBuilder>(
        EditorHeaderServices{.project = services.project,
                             .saveState = services.saveState,
                             .saveStatus = services.saveStatus,
                             .revisionLabel = services.revisionLabel,
                             .syncState = services.syncState});
}

QuorlElementBuilderRef makePreviewToolbarData(const EditorBuilderServices& services)
{
    return std::make_shared<PreviewToolbarDataBuilder>(services.project, services.diagnostics);
}

QuorlElementBuilderRef makeStatusBar(const EditorBuilderServices&)
{
    return std::make_shared<QuorlStatusBarBuilder>();
}

QuorlElementBuilderRef makeEditorBuild(const EditorBuilderServices& services)
{
    return makeEditorBuildBuilder(services.editorBuild);
}
QuorlElementBuilderRef makeEditorUpdates(const EditorBuilderServices& services)
{
    return makeEditorUpdatesBuilder(services.editorUpdates);
}
QuorlElementBuilderRef makeLayersData(const EditorBuilderServices&)
{
    return makeLayersDataBuilder();
}
QuorlElementBuilderRef makeDesignSystemData(const EditorBuilderServices& services)
{
    return makeDesignSystemDataBuilder(services.designSystem);
}
QuorlElementBuilderRef makeSavedData(const EditorBuilderServices& services)
{
    return makeSavedDataBuilder(services.inspectorBus);
}
QuorlElementBuilderRef makeProjectBuildsData(const EditorBuilderServices& services)
{
    return makeProjectBuildsDataBuilder(services.buildsSession);
}
QuorlElementBuilderRef makeExportData(const EditorBuilderServices& services)
{
    return makeExportDataBuilder(services.exportController);
}
QuorlElementBuilderRef makeVersionHistoryData(const EditorBuilderServices& services)
{
    return makeVersionHistoryDataBuilder(services.versionHistory);
}

} // namespace

// The cache sits behind a shared pointer, so copies of the returned function share one catalogue.
// It holds the last root only: asked with "/a", "/a", "/b" and "/a", it builds three catalogues.
// Since the root's text is the whole key, edits to theme files in the same folder do not cause a
// new read. No lock guards the cache, so calls must not overlap between threads.
std::function<std::shared_ptr<const QuorlThemeCatalog>()>
themeCatalogOfProject(std::function<QString()> projectRoot)
{
    struct Cache {
        QString root;
        std::shared_ptr<const QuorlThemeCatalog> catalog;
    };
    auto cache = std::make_shared<Cache>();
    return [cache, projectRoot = std::move(projectRoot)] {
        const QString root = projectRoot ? projectRoot() : QString();
        // The test for a missing catalogue covers the first call. The cached root starts empty, so
        // without a project it would already equal the asked root, and the null pointer would be
        // returned.
        if (!cache->catalog || cache->root != root) {
            cache->root = root;
            cache->catalog =
                root.isEmpty()
                    ? QuorlThemeCatalog::empty()
                    : std::make_shared<const QuorlThemeCatalog>(projectThemeCatalogOf(root));
        }
        return cache->catalog;
    };
}

const std::vector<EditorElement>& editorElements()
{
    using K = EditorElementKind;
    // Built once, at the first call. The names are views of string literals, which live as long as
    // the program; a name made at run time would dangle here. Moving a row changes the order in
    // which the builders are made and returned.
    static const std::vector<EditorElement> elements = {
        {u"EditorState", K::view, &makeEditorState},
        {u"CodeEditor", K::view, &makeCodeEditor},
        {u"GitData", K::data, &makeGitData},
        {u"GitLanes", K::view, &makeGitLanes},
        {u"FileTree", K::view, &makeFileTree},
        {u"PreviewPanel", K::view, &makePreviewPanel},
        {u"SearchResults", K::view, &makeSearchResults},
        {u"FileOutline", K::view, &makeFileOutline},
        {u"EditorBuild", K::data, makeEditorBuild},
        {u"EditorUpdates", K::data, makeEditorUpdates},
        {u"LocalModelsData", K::data, &makeLocalModelsData},
        {u"ChatComposerData", K::data, &makeChatComposerData},
        {u"AgentBackendsData", K::data, &makeAgentBackendsData},
        {u"SearchPanelData", K::data, &makeSearchPanelData},
        {u"LayersData", K::data, makeLayersData},
        {u"InspectorData", K::data, &makeInspectorData},
        {u"DesignSystemData", K::data, makeDesignSystemData},
        {u"SavedData", K::data, makeSavedData},
        {u"ChatStatusData", K::data, &makeChatStatusData},
        {u"EditorHeaderData", K::data, &makeEditorHeaderData},
        {u"PreviewToolbarData", K::data, &makePreviewToolbarData},
        {u"ProjectBuildsData", K::data, makeProjectBuildsData},
        {u"ExportData", K::data, makeExportData},
        {u"VersionHistoryData", K::data, makeVersionHistoryData},
        {u"StatusBar", K::view, &makeStatusBar},
        {u"AiStudio", K::view, &makeAiStudio},
    };
    return elements;
}

std::vector<QuorlElementBuilderRef> makeEditorElementBuilders(const EditorBuilderServices& services)
{
    std::vector<QuorlElementBuilderRef> builders;
    builders.reserve(editorElements().size());
    for (const EditorElement& element : editorElements()) {
        // The factory is called unchecked and its result used at once, so each row needs a factory
        // that returns a builder. Naming it here from the row spares the factory from knowing its
        // registered name.
        QuorlElementBuilderRef builder = element.make(services);
        builder->setName(element.name.toString());
        builders.push_back(std::move(builder));
    }
    return builders;
}

InspectorThemeColours themeColoursOf(const std::vector<std::pair<QString, QString>>& tokens)
{
    InspectorThemeColours colours;
    // The prefix "colors." is seven characters long, so "colors.primary" becomes "primary" and a
    // bare "colors." is dropped for having no name left. Later dots stay: "colors.a.b" becomes
    // "a.b". Duplicate names are all kept.
    for (const auto& [name, value] : tokens)
        if (name.startsWith(u"colors.") && name.size() > 7)
            colours.emplace_back(name.mid(7), value);
    return colours;
}

// Only the first three slashes separate fields: "a/b/c/d/e" gives "a", "b", "c" and "d/e", while
// "a/b/c" gives none. Empty parts count, so "a/b/c/" has four parts and is accepted with an empty
// rest; a caller that needs text in each field must check for it.
std::optional<TransferIdParts> splitTransferId(const QString& id)
{
    const QStringList parts = id.split(u'/');
    if (parts.size() < 4)
        return std::nullopt;
    return TransferIdParts{parts[0], parts[1], parts[2], parts.mid(3).join(u'/')};
}

} // namespace quorl
