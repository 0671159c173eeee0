#pragma once

// ProjectBuilderRegistry: the element vocabulary in force for the open project. It publishes the
// built-in vocabulary merged with the descriptors of the project's own "analyzer" folder (the
// project's descriptors win for an element of the same name), or the built-in one alone when the
// project has no such folder or it does not load (and nothing while the built-in one is not
// known). Each published registry is a new object that replaces the previous one whole.
//
// A load overtaken by a later load publishes nothing, so a slow read of the first project never
// lands over the second one.
//
// One per editor window (or per `quorl edit`); engine thread only.

#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class BuilderRegistry;

class ProjectBuilderRegistry {
public:
    using RegistryRef = std::shared_ptr<const BuilderRegistry>;
    // Reads the descriptor documents of a folder into a registry.
    using FolderLoader = std::function<Task<Result<RegistryRef>>(QString folder)>;

    // `builtin` is asked at every load (the built-in vocabulary may load after this is made);
    // `loadFolder` defaults to the vocabulary's directory loader.
    explicit ProjectBuilderRegistry(std::function<RegistryRef()> builtin,
                                    FolderLoader loadFolder = {});
    ~ProjectBuilderRegistry() { *m_alive = false; }
    ProjectBuilderRegistry(const ProjectBuilderRegistry&) = delete;
    ProjectBuilderRegistry& operator=(const ProjectBuilderRegistry&) = delete;

    // The registry in force; null before the first load and while no vocabulary is known.
    [[nodiscard]] ValueNotifier<RegistryRef>& registry() { return m_registry; }
    [[nodiscard]] const RegistryRef& current() const { return m_registry.value(); }

    // Publishes the registry of the project at `path` (the built-in one without a path).
    [[nodiscard]] Task<> load(std::optional<QString> path);

private:
    std::function<RegistryRef()> m_builtin;
    FolderLoader m_loadFolder;
    ValueNotifier<RegistryRef> m_registry{nullptr};
    std::uint64_t m_generation = 0;
    // Cleared when the registry ends: a load finishing later leaves it alone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The registry the project publishes, or `builtin` while it publishes none (or there is no
// project registry at all).
[[nodiscard]] std::shared_ptr<const BuilderRegistry>
effectiveRegistry(const ProjectBuilderRegistry* projectRegistry,
                  std::shared_ptr<const BuilderRegistry> builtin);

} // namespace quorl
