/*
 * Publishes one registry for the open project through a notifier. A load takes a generation
 * number, reads the project's folder if there is one, and merges the result over the built-in
 * registry; after the read it publishes only if it is still the newest load. Readers take the
 * current registry directly or through effectiveRegistry, which supplies a fallback.
 */
#include "workspace/project_builder_registry.h"

#include "vocabulary/builder_registry.h"
#include "vocabulary/builder_registry_loader.h"

#include <QFileInfo>

namespace quorl {

ProjectBuilderRegistry::ProjectBuilderRegistry(std::function<RegistryRef()> builtin,
                                               FolderLoader loadFolder)
    : m_builtin(std::move(builtin))
    , m_loadFolder(std::move(loadFolder))
{
    if (!m_loadFolder)
        m_loadFolder = [](QString folder) {
            return BuilderRegistryLoader::loadFromDirectory(std::move(folder));
        };
}

Task<> ProjectBuilderRegistry::load(std::optional<QString> path)
{
    const std::uint64_t generation = ++m_generation;
    // The coroutine keeps its own reference to the flag, so it can still read it once the object
    // is gone.
    const std::shared_ptr<bool> alive = m_alive;
    RegistryRef builtin = m_builtin ? m_builtin() : nullptr;
    RegistryRef published = builtin;
    const QString folder = path && !path->isEmpty() ? *path + u"/analyzer"_qs : QString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        auto loading = m_loadFolder(folder);
        Result<RegistryRef> own = co_await std::move(loading);
        // The flag is tested first because `m_generation` is a member and may be read only while
        // the object lives. If load 2 starts while load 1 waits, load 1 sees 1 against 2 and
        // stops.
        if (!*alive || generation != m_generation)
            co_return;
        // The built-in vocabulary may have arrived while the folder was read.
        if (!builtin && m_builtin)
            builtin = m_builtin();
        if (!own) {
            qWarning("[builders] the project's descriptors in %s did not load: %s",
                     qPrintable(folder), qPrintable(own.error().message));
            published = builtin;
        } else if (*own && builtin) {
            published = BuilderRegistryLoader::merge({builtin, *own});
        } else {
            // Without the built-in vocabulary the project's descriptors alone would make every
            // standard element unknown: nothing is checked until it has loaded.
            published = builtin;
        }
    }
    // Without a folder to read, the code gets here without suspending, so that path needs no
    // generation check.
    m_registry.setValue(std::move(published));
}

std::shared_ptr<const BuilderRegistry>
effectiveRegistry(const ProjectBuilderRegistry* projectRegistry,
                  std::shared_ptr<const BuilderRegistry> builtin)
{
    if (projectRegistry && projectRegistry->current())
        return projectRegistry->current();
    return builtin;
}

} // namespace quorl
