/*
 * Awaits the detected vocabulary first, since its error ends the load, and only then looks for the
 * project's folder.
 */
#include "element_vocabulary.h"

#include "vocabulary/builder_registry.h"
#include "vocabulary/builder_registry_loader.h"

#include <QFileInfo>

namespace quorl {

Task<Result<std::shared_ptr<const BuilderRegistry>>>
loadElementVocabulary(std::optional<QString> projectRoot)
{
    auto detecting = BuilderRegistryLoader::loadAutoDetect();
    Result<std::shared_ptr<const BuilderRegistry>> detected = co_await std::move(detecting);
    if (!detected)
        co_return detected;
    std::shared_ptr<const BuilderRegistry> registry = *detected;
    const QString projectFolder = projectRoot ? *projectRoot + u"/analyzer"_qs : QString();
    if (projectRoot && QFileInfo(projectFolder).isDir()) {
        auto loadingOwn = BuilderRegistryLoader::loadFromDirectory(projectFolder);
        // A failed or null load here is dropped without an error, leaving the detected vocabulary
        // alone.
        Result<std::shared_ptr<const BuilderRegistry>> own = co_await std::move(loadingOwn);
        if (own && *own)
            registry = BuilderRegistryLoader::merge({registry, *own});
    }
    // Callers must therefore test the pointer as well as the result before using it.
    if (registry && registry->isEmpty())
        registry = nullptr;
    co_return registry;
}

} // namespace quorl
