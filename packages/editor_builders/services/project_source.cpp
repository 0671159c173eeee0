/*
 * Answers each question by asking the getter for the service anew and forwarding to it, so nothing
 * is cached here.
 */
#include "editor_builders/services/project_source.h"

#include "editor_core/project_service.h"
#include "project/project_manifest.h"

namespace quorl {

EditorProjectSource::~EditorProjectSource() = default;

const ProjectManifest* ProjectServiceSource::manifest() const
{
    // The bare pointer does not keep the manifest alive; read it again after manifestChanges
    // notifies.
    return m_service().manifest().value().get();
}

const BuildConfiguration* ProjectServiceSource::selectedConfiguration() const
{
    return m_service().selectedConfiguration();
}

std::optional<QString> ProjectServiceSource::projectName() const
{
    return m_service().projectName();
}

ChangeNotifier& ProjectServiceSource::manifestChanges()
{
    return m_service().manifest();
}

ChangeNotifier& ProjectServiceSource::selectionChanges()
{
    return m_service().selectedConfigurationName();
}

} // namespace quorl
