// The editor plug-in's element builders.

#include "editor/quorl_editor_plugin.h"

#include "editor/editor_builders.h"

#include "render/element_register.h"

#include "code_editor/diagnostics_hub.h"
#include "editor_builders/services/project_source.h"
#include "editor_core/editor_project_state.h"

namespace quorl {

Result<void> QuorlEditorPlugin::registerQuorlBuilders()
{
    QuorlRegister::instance().addAllBuilders(makeEditorElementBuilders(builderServices()));
    (void)refreshLocaleSources();
    // The studio's hand-over reaches the platform services: they are made now.
    setUpPlatform();
    return {};
}

EditorBuilderServices QuorlEditorPlugin::builderServices()
{
    if (!m_diagnostics)
        m_diagnostics = std::make_shared<DiagnosticsHub>();
    if (!m_activeAnalysis)
        m_activeAnalysis =
            std::make_shared<ValueNotifier<std::shared_ptr<const AnalysisResult>>>(nullptr);
    static const char16_t* const saveStateNames[] = {u"idle", u"dirty", u"saved", u"error"};
    return EditorBuilderServices{
        .project = std::make_shared<ProjectServiceSource>(
            [this]() -> ProjectService& { return projectService(); }),
        .saveState = [this] { return QString::fromUtf16(saveStateNames[int(saveStatus.value())]); },
        .saveStatus = &saveStatus,
        .fileSystem = fileSystem.get(),
        .projectState = [this] { return &projectState(); },
        .diagnostics = m_diagnostics,
        .analysis = m_activeAnalysis,
        .setProjectRoot =
            [this](const QString& folder) { (void)projectState().setProjectRoot(folder); },
    };
}

} // namespace quorl
