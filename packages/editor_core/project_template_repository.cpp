/*
 * Finds project templates among the flat asset keys of a content bundle and loads them. Listing
 * and loading filter the keys by the same prefix: listing parses just the descriptions and skips
 * broken ones, while loading reads a whole folder and gives up at the first bad file.
 * Instantiating passes the loaded texts and bytes on to the template instantiator. An id is
 * checked before it is joined into a key.
 */
#include "editor_core/project_template_repository.h"

#include "base/json.h"
#include "base/value_map.h"
#include "editor_core/content_bundle.h"
#include "fs/files.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

constexpr int kTemplateFiles = 2'000;
// 64 shifted left by 20 bits is 67,108,864 bytes; a template of exactly that size still passes.
constexpr qint64 kTemplateBytes = qint64(64) << 20;

// Goes by the last suffix in lower case: "Notes.MD" is text, while "a.json.gz" and a name without
// a suffix are bytes.
bool isTextFile(const QString& path)
{
    static const QStringList extensions = {u"quorl"_qs, u"json"_qs, u"md"_qs, u"css"_qs,
                                           u"svg"_qs,   u"txt"_qs,  u"arb"_qs};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

Error templateError(const QString& message)
{
    return Error{u"project.template"_qs, message};
}

} // namespace

ProjectTemplateRepository::ProjectTemplateRepository(std::shared_ptr<const ContentBundle> bundle,
                                                     QString contentRoot)
    : m_bundle(std::move(bundle))
    , m_contentRoot(std::move(contentRoot))
{}

bool ProjectTemplateRepository::isTemplateId(const QString& id)
{
    // One to 128 characters. Leaving the dot out of the first class rules out "." and "..", and
    // the \z anchor, unlike $, refuses a trailing newline.
    static const QRegularExpression pattern(u"\\A[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}\\z"_qs);
    return pattern.match(id).hasMatch();
}

QString ProjectTemplateRepository::prefix() const
{
    // Trailing slashes go first, so "ui//" gives "ui/project_templates/". A root that is empty or
    // only slashes gives "project_templates/" without a leading slash.
    QString root = m_contentRoot;
    while (root.endsWith(u'/'))
        root.chop(1);
    return root.isEmpty() ? u"project_templates/"_qs : root + u"/project_templates/"_qs;
}

Task<std::vector<ProjectTemplate>> ProjectTemplateRepository::list() const
{
    std::vector<ProjectTemplate> templates;
    if (!m_bundle)
        co_return templates;
    // This copy keeps the bundle alive through the waits below.
    const std::shared_ptr<const ContentBundle> bundle = m_bundle;
    const QString templatesPrefix = prefix();
    for (const QString& key : bundle->assetKeys()) {
        if (!key.startsWith(templatesPrefix))
            continue;
        const QStringList segments = key.mid(templatesPrefix.size()).split(u'/');
        // After the prefix, "shop/template.json" gives two segments and is taken;
        // "shop/a/template.json" gives three and is passed over.
        if (segments.size() != 2 || segments.at(1) != u"template.json" ||
            !isTemplateId(segments.at(0)))
            continue;
        auto loading = bundle->loadString(key);
        const Result<QString> text = co_await std::move(loading);
        // A failed load becomes a failed parse, so the check below skips both alike.
        const Result<Value> json =
            text ? decodeJson(*text) : Result<Value>(tl::unexpected(text.error()));
        if (!json || !json->isMap())
            continue;
        Result<ProjectTemplate> parsed = ProjectTemplate::fromJson(*json->toMap());
        // The folder names the template; a description that claims another id is broken.
        if (!parsed || parsed->id != segments.at(0))
            continue;
        templates.push_back(std::move(*parsed));
    }
    // Stable, so names that differ only in case keep the order in which the bundle gave them.
    std::stable_sort(templates.begin(), templates.end(),
                     [](const ProjectTemplate& a, const ProjectTemplate& b) {
                         return a.name.toLower() < b.name.toLower();
                     });
    co_return templates;
}

Task<Result<ProjectTemplateFiles>> ProjectTemplateRepository::loadFiles(QString id) const
{
    if (!isTemplateId(id))
        co_return tl::unexpected(templateError(u"no template "_qs + id));
    if (!m_bundle)
        co_return tl::unexpected(templateError(u"this installation has no project templates"_qs));
    const std::shared_ptr<const ContentBundle> bundle = m_bundle;
    // The closing slash keeps the id "shop" from matching the keys of "shop2".
    const QString folder = prefix() + id + u'/';
    QStringList keys;
    for (const QString& key : bundle->assetKeys()) {
        if (key.startsWith(folder))
            keys << key;
    }
    // Also covers an id with no keys at all, so the loop below has at least the description to
    // load.
    if (!keys.contains(folder + u"template.json"))
        co_return tl::unexpected(templateError(u"no template "_qs + id));
    // Counted before anything is loaded, so an oversized folder costs no reads.
    if (keys.size() > kTemplateFiles)
        co_return tl::unexpected(templateError(u"template too large: "_qs + id));
    ProjectTemplateFiles files;
    qint64 total = 0;
    for (const QString& key : keys) {
        const QString relative = key.mid(folder.size());
        // The path is checked before its content is loaded, and one refused path fails the whole
        // template.
        if (Result<void> safe = checkScaffoldPath(relative); !safe)
            co_return tl::unexpected(safe.error());
        auto loading = bundle->load(key);
        const Result<QByteArray> bytes = co_await std::move(loading);
        if (!bytes)
            co_return tl::unexpected(bytes.error());
        total += bytes->size();
        // Checked after each load, so reading stops at the file that crosses the limit.
        if (total > kTemplateBytes)
            co_return tl::unexpected(templateError(u"template too large: "_qs + id));
        if (isTextFile(relative)) {
            const std::optional<QString> text = decodeUtf8Strict(*bytes);
            // Bytes that do not decode fail the template here instead of reaching the project as
            // damaged text.
            if (!text)
                co_return tl::unexpected(templateError(relative + u" is not UTF-8 text"));
            files.texts.emplace_back(relative, *text);
        } else {
            files.bytes.emplace_back(relative, *bytes);
        }
    }
    co_return files;
}

Task<Result<TemplateInstance>>
ProjectTemplateRepository::instantiate(QString id, QString identifier,
                                       std::optional<FramePixels> frameSize) const
{
    auto loading = loadFiles(id);
    const Result<ProjectTemplateFiles> files = co_await std::move(loading);
    if (!files)
        co_return tl::unexpected(files.error());
    co_return TemplateInstantiator::instantiate(files->bytes, files->texts, frameSize, identifier);
}

} // namespace quorl

namespace quorl {

QString templateProjectName(const QString& folder)
{
    // Skipping empty parts makes "/" give no pieces, and last() must not be called on an empty
    // list.
    const QStringList pieces = folder.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? u"app"_qs : pieces.last();
}

} // namespace quorl
