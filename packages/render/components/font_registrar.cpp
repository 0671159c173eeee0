#include "render/components/font_registrar.h"

#include "render/host_interfaces.h"

#include "base/json.h"
#include "base/value_map.h"

#include "toolkit/text/font_registry.h"

#include <QFont>

#include <mutex>

namespace quorl {

namespace {

struct LoadedFamilies {
    std::mutex mutex;
    QStringList families;
};

LoadedFamilies& loadedFamilyTable()
{
    static LoadedFamilies table;
    return table;
}

bool isLoaded(const QString& family)
{
    LoadedFamilies& table = loadedFamilyTable();
    const std::lock_guard lock(table.mutex);
    return table.families.contains(family);
}

void noteLoaded(const QString& family)
{
    LoadedFamilies& table = loadedFamilyTable();
    const std::lock_guard lock(table.mutex);
    if (!table.families.contains(family))
        table.families << family;
}

// The manifest's entries in file order: family -> project-relative path.
std::vector<std::pair<QString, QString>> manifestEntries(const QString& text)
{
    std::vector<std::pair<QString, QString>> entries;
    const Result<Value> decoded = decodeJson(text);
    if (!decoded || !decoded->isMap())
        return entries;
    for (const auto& [key, value] : *decoded->toMap()) {
        if (!key.isString() || !value.isString())
            continue;
        const QString family = key.toString().trimmed();
        QString path = value.toString().trimmed();
        while (path.startsWith(u'/'))
            path.remove(0, 1);
        if (family.isEmpty() || path.isEmpty())
            continue;
        entries.emplace_back(family, path);
        if (int(entries.size()) == QuorlFontRegistrar::kMaxFamilies)
            break;
    }
    return entries;
}

} // namespace

Task<QStringList>
QuorlFontRegistrar::registerFromLoader(std::shared_ptr<QuorlDataLoaderInterface> loader)
{
    auto* bytesLoader = dynamic_cast<QuorlBytesLoaderInterface*>(loader.get());
    if (!bytesLoader)
        co_return QStringList();
    auto reading = loader->loadString(kManifestPath.toString());
    const std::optional<QString> manifest = co_await std::move(reading);
    if (!manifest || manifest->size() > kMaxManifestChars)
        co_return QStringList();

    QStringList registered;
    for (const auto& [family, path] : manifestEntries(*manifest)) {
        if (isLoaded(family))
            continue;
        auto loading = bytesLoader->loadBytes(path);
        const std::optional<QByteArray> bytes = co_await std::move(loading);
        if (!bytes || bytes->size() > kMaxFontBytes)
            continue;
        const Result<QStringList> families = tk::FontRegistry::instance().registerFontData(*bytes);
        if (!families || families->isEmpty())
            continue;
        // Text asks for the manifest's name; Qt finds the file's own family through it.
        if (!families->contains(family))
            QFont::insertSubstitution(family, families->front());
        noteLoaded(family);
        registered << family;
    }
    co_return registered;
}

QStringList QuorlFontRegistrar::loadedFamilies()
{
    LoadedFamilies& table = loadedFamilyTable();
    const std::lock_guard lock(table.mutex);
    return table.families;
}

void QuorlIconFontRegistrar::registerDefault()
{
    // The built-in icon fonts are among the toolkit's bundled fonts (registered once).
    (void)tk::FontRegistry::instance().ensureBundledFonts();
}

} // namespace quorl
