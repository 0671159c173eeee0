#pragma once

// What the header and preview toolbar elements read of the window's open project: the manifest,
// the selected build configuration and the project's name, with the notifiers that tell their
// changes. ProjectServiceSource reads them from the window's ProjectService.
//
// Engine thread only.

#include "async/notifier.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class ProjectService;
struct BuildConfiguration;
struct ProjectManifest;

class EditorProjectSource {
public:
    virtual ~EditorProjectSource();

    // Null while no project is open.
    [[nodiscard]] virtual const ProjectManifest* manifest() const = 0;
    // Null without a manifest or configurations.
    [[nodiscard]] virtual const BuildConfiguration* selectedConfiguration() const = 0;
    // The last non-empty segment of the project root; none without a root.
    [[nodiscard]] virtual std::optional<QString> projectName() const = 0;
    [[nodiscard]] virtual ChangeNotifier& manifestChanges() = 0;
    [[nodiscard]] virtual ChangeNotifier& selectionChanges() = 0;
};

class ProjectServiceSource final : public EditorProjectSource {
public:
    // Gives the window's service, made at its first use; it outlives the source (both belong
    // to the window's plug-in).
    explicit ProjectServiceSource(std::function<ProjectService&()> service)
        : m_service(std::move(service))
    {}
    const ProjectManifest* manifest() const override;
    const BuildConfiguration* selectedConfiguration() const override;
    std::optional<QString> projectName() const override;
    ChangeNotifier& manifestChanges() override;
    ChangeNotifier& selectionChanges() override;

private:
    std::function<ProjectService&()> m_service;
};

} // namespace quorl
