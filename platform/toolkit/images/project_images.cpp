/*
 * Provides images read from project files and lets them be replaced when a file changes.
 * provider() stamps a new provider with the current generation of its path and scope and records
 * it. Eviction drops cached pictures, raises a generation so that later providers differ from
 * earlier ones, and then calls the revision listeners. Loading asks the projectBytes service, and
 * a missing file reaches the hook once until its report is cleared.
 */
#include "toolkit/images/project_images.h"

#include "engine/engine_context.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/images/image_cache.h"

#include <cmath>
#include <limits>

namespace tk {

QString projectFileMissingMessage(const QString& path)
{
    return QStringLiteral("В проекте нет файла \"%1\"").arg(path);
}

// ProjectImage

ProjectImage::ProjectImage(QString path, QString scopeId, int generation,
                           ImageProviderOptions options)
    : ImageProvider(std::move(options))
    , m_path(std::move(path))
    , m_scopeId(std::move(scopeId))
    , m_generation(generation)
{}

QString ProjectImage::describe() const
{
    // The generation is left out, so providers made before and after an eviction read the same.
    return QStringLiteral("ProjectImage(\"%1\", scope: %2, scale: %3)")
        .arg(m_path, m_scopeId, QString::number(scale(), 'g', 6));
}

quorl::Task<quorl::Result<QByteArray>> ProjectImage::loadBytes(ImageServices services) const
{
    std::optional<QByteArray> bytes;
    if (services.projectBytes) {
        auto reading = services.projectBytes(m_path, m_scopeId);
        bytes = co_await std::move(reading);
    }
    // Having no service, getting no bytes and reading an empty file all count as a missing file.
    if (!bytes || bytes->isEmpty()) {
        ProjectImages::current().reportMissing(m_path, m_scopeId);
        co_return tl::unexpected(quorl::Error(QStringLiteral("image.assetMissing"),
                                              ProjectImages::current().missingMessage(m_path)));
    }
    co_return std::move(*bytes);
}

bool ProjectImage::sameSource(const ImageProvider& other) const
{
    // The cast is unchecked: the caller must pass another ProjectImage. Comparing the generation
    // keeps a provider made after an eviction from matching an older one.
    const auto& that = static_cast<const ProjectImage&>(other);
    return m_path == that.m_path && m_scopeId == that.m_scopeId &&
           m_generation == that.m_generation;
}

std::size_t ProjectImage::sourceHash() const
{
    // Hashes the same three fields that sameSource compares. The shift keeps an equal path and
    // scope from cancelling each other to zero.
    return qHash(m_path) ^ (qHash(m_scopeId) << 1) ^ (std::size_t(m_generation) << 7);
}

// ProjectImages

ProjectImages& ProjectImages::current()
{
    return quorl::EngineContext::require().slot<ProjectImages>();
}

QString ProjectImages::scopedKey(const QString& path, const QString& scopeId)
{
    if (scopeId.isEmpty())
        return path;
    // Without the separator, scope "a" with path "bc" and scope "ab" with path "c" would share the
    // key "abc". An empty scope gives the bare path, which evictPath relies on.
    return scopeId + QChar(u'\0') + path;
}

std::optional<int> ProjectImages::decodeTarget(std::optional<double> length)
{
    if (!length || !std::isfinite(*length) || *length <= 0)
        return std::nullopt;
    // Rounds up so the target is not below the requested length: 100.2 gives 101. The limit is
    // checked as a double because converting an out-of-range value to int is undefined.
    const double rounded = std::ceil(*length);
    if (rounded > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(rounded);
}

ImageProviderPtr ProjectImages::provider(const QString& path, ImageProviderOptions options,
                                         const QString& scopeId)
{
    auto made = std::make_shared<const ProjectImage>(path, scopeId, generationOf(path, scopeId),
                                                     std::move(options));
    std::vector<ImageProviderPtr>& issued = m_issued[scopedKey(path, scopeId)];
    bool known = false;
    // Records one provider per distinct value, so evictPath can reach the variants made with
    // different options without the list growing on repeated calls.
    for (const ImageProviderPtr& existing : issued)
        known = known || existing->equals(*made);
    if (!known)
        issued.push_back(made);
    return made;
}

int ProjectImages::generationOf(const QString& path, const QString& scopeId) const
{
    // A key with no entry counts as 0, leaving just the global part.
    return m_generations.value(scopedKey(path, scopeId), 0) + m_globalGeneration;
}

void ProjectImages::evictPath(const QString& path)
{
    // The path is the scoped key of the project's own runtime; other scopes are not reached.
    m_reported.remove(path);
    if (auto issued = m_issued.find(path); issued != m_issued.end()) {
        ImageCache& cache = ImageCache::current();
        for (const ImageProviderPtr& provider : issued.value())
            cache.evict(*provider);
        m_issued.erase(issued);
    }
    // Raised before the listeners run, so a listener asking for a provider already gets the new
    // generation.
    m_generations[path] += 1;
    raiseRevision();
}

void ProjectImages::evictAll()
{
    m_issued.clear();
    m_reported.clear();
    // The path generations stay: a provider's generation is their sum with the global one, so
    // clearing them would give a path evicted before the generation it had, and its old picture.
    ++m_globalGeneration;
    ImageCache::current().clear();
    raiseRevision();
}

std::uint64_t ProjectImages::addRevisionListener(std::function<void()> listener)
{
    // Ids rise and are not reused, so an id copied by raiseRevision cannot come to mean another
    // listener.
    const std::uint64_t id = m_nextListener++;
    m_revisionListeners.emplace(id, std::move(listener));
    return id;
}

void ProjectImages::removeRevisionListener(std::uint64_t id)
{
    m_revisionListeners.erase(id);
}

void ProjectImages::reportMissing(const QString& path, const QString& scopeId)
{
    const QString key = scopedKey(path, scopeId);
    if (m_reported.contains(key))
        return;
    // Marked before the hook runs, so a hook that leads back here for the same file returns early.
    m_reported.insert(key);
    if (m_missingHook)
        guarded(QStringLiteral("missing project file hook"), [&] { m_missingHook(path); });
}

QString ProjectImages::missingMessage(const QString& path) const
{
    return m_missingMessage ? m_missingMessage(path) : projectFileMissingMessage(path);
}

void ProjectImages::raiseRevision()
{
    ++m_revision;
    // Listeners may add or remove listeners while running, so the ids are copied first: one
    // removed meanwhile is skipped, and one added waits for the next revision.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, listener] : m_revisionListeners)
        ids.push_back(id);
    for (std::uint64_t id : ids) {
        auto found = m_revisionListeners.find(id);
        if (found == m_revisionListeners.end())
            continue;
        // A copy, so that a listener removing itself does not destroy the function being run.
        auto listener = found->second;
        guarded(QStringLiteral("project image revision listener"), listener);
    }
}

} // namespace tk
