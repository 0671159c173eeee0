/*
 * Drives the linking of the open project to a cloud project: it lists organisations, lists the
 * projects of the selected one, then links an existing project or creates a new one and links
 * that. Steps that call the platform raise `loading`, clear `error` and notify, wait through
 * `m_lifetime`, then store the outcome and notify again. create() hands its new project to link()
 * with `loading` still raised. The name and slug setters share `slugEdited`, which decides whether
 * the slug still follows the name.
 */
#include "editor_core/platform_link_form.h"

#include "editor_core/platform_sync_service.h"
#include "platform_client/platform_error.h"
#include "project/project_slug.h"

#include <QUrl>

namespace quorl {

PlatformLinkForm::PlatformLinkForm(PlatformSyncService& sync, bool russian)
    : m_sync(sync)
    , m_russian(russian)
{}

PlatformLinkForm::~PlatformLinkForm() = default;

QString PlatformLinkForm::text(const char16_t* english, const char16_t* russian) const
{
    // Without a length argument, fromUtf16 reads up to the terminating zero, so both texts must be
    // zero-terminated, as literals are.
    return QString::fromUtf16(m_russian ? russian : english);
}

QString PlatformLinkForm::slugIssueText(SlugIssue issue) const
{
    switch (issue) {
    case SlugIssue::empty:
        return text(u"Provide a slug and project name", u"Укажите slug и название проекта");
    case SlugIssue::tooShort:
        return text(u"At least 3 characters", u"Минимум 3 символа");
    case SlugIssue::tooLong:
        return text(u"At most 40 characters", u"Максимум 40 символов");
    case SlugIssue::badCharacters:
        return text(u"Only lowercase latin letters, digits and dashes",
                    u"Только строчные латинские буквы, цифры и дефисы");
    case SlugIssue::badEdges:
        return text(u"Cannot start or end with a dash",
                    u"Не может начинаться или заканчиваться дефисом");
    case SlugIssue::reserved:
        return text(u"This slug is reserved", u"Этот slug зарезервирован");
    }
    // The switch has no default, so a compiler with switch warnings on can point out a new
    // SlugIssue that has no text yet.
    return {};
}

std::optional<QString> PlatformLinkForm::slugFieldError() const
{
    // Tests the raw text: an untouched field shows no error, while a field of spaces goes on to
    // validation as an empty string.
    if (slug.isEmpty())
        return std::nullopt;
    const std::optional<SlugIssue> issue = validateProjectSlug(slug.trimmed());
    return issue ? std::optional<QString>(slugIssueText(*issue)) : std::nullopt;
}

std::optional<QString> PlatformLinkForm::addressLine() const
{
    // create() sends the same trimmed text, so the address shown is the slug that gets requested.
    const QString trimmed = slug.trimmed();
    if (validateProjectSlug(trimmed))
        return std::nullopt;
    if (m_russian)
        return QString(u"Адрес: "_qs + trimmed + u" · изменить потом нельзя"_qs);
    return QString(u"Address: "_qs + trimmed + u" · cannot be changed later"_qs);
}

QString PlatformLinkForm::noOrganizationsText() const
{
    // The web console lives on the account's server; the product's own console has no domain
    // this build knows, so the sentence then names none.
    const std::optional<QString> server = m_sync.accountServer();
    // host() drops the scheme, port and path. A server text without a scheme parses as a path,
    // which gives an empty host and so the sentence without a domain.
    const QString domain = server ? QUrl(*server).host() : QString();
    if (domain.isEmpty())
        return text(u"No organizations available. Create one in the web console.",
                    u"Нет доступных организаций. Создайте организацию в веб-консоли.");
    if (m_russian)
        return u"Нет доступных организаций. Создайте организацию в веб-консоли "_qs + domain + u'.';
    return u"No organizations available. Create one in the "_qs + domain + u" web console."_qs;
}

Task<> PlatformLinkForm::start()
{
    loading = true;
    error.reset();
    notifyListeners();
    const PlatformApis apis = m_sync.account().apis();
    if (!apis.organizations) {
        loading = false;
        error = text(u"Failed to load organizations", u"Не удалось загрузить организации");
        notifyListeners();
        co_return;
    }
    auto listing = m_lifetime.guard(apis.organizations->list());
    std::optional<Result<std::vector<OrganizationView>>> listed = co_await std::move(listing);
    // The outer optional is empty when the form went away during the wait. No member may be
    // touched then, not even `loading`. The Result inside carries the request's own failure.
    if (!listed)
        co_return;
    if (!*listed) {
        loading = false;
        error = text(u"Failed to load organizations", u"Не удалось загрузить организации");
        notifyListeners();
        co_return;
    }
    organizations = std::move(**listed);
    // Resetting matters when start() runs again: a selection from an earlier listing must not
    // outlive an empty one.
    if (organizations.empty())
        selectedOrganization.reset();
    else
        selectedOrganization = organizations.front();
    loading = false;
    notifyListeners();
    // loadProjects() raises `loading` again, so listeners first see the organisations and then the
    // wait for projects.
    if (selectedOrganization) {
        auto loadingProjects = loadProjects(selectedOrganization->orgId);
        co_await std::move(loadingProjects);
    }
}

Task<> PlatformLinkForm::loadProjects(QString orgId)
{
    loading = true;
    error.reset();
    notifyListeners();
    const PlatformApis apis = m_sync.account().apis();
    const QString failed = text(u"Failed to load projects", u"Не удалось загрузить проекты");
    if (!apis.projects) {
        loading = false;
        error = failed;
        notifyListeners();
        co_return;
    }
    auto listing = m_lifetime.guard(apis.projects->listInOrg(std::move(orgId)));
    std::optional<Result<std::vector<ProjectView>>> listed = co_await std::move(listing);
    if (!listed)
        co_return;
    loading = false;
    if (*listed)
        projects = std::move(**listed);
    else
        error = failed;
    notifyListeners();
}

Task<> PlatformLinkForm::selectOrganization(QString orgId)
{
    // A second listing during a running one would let the later answer decide `projects`,
    // whichever organisation is selected.
    if (loading)
        co_return;
    const auto chosen = std::find_if(organizations.begin(), organizations.end(),
                                     [&](const OrganizationView& o) { return o.orgId == orgId; });
    if (chosen == organizations.end())
        co_return;
    selectedOrganization = *chosen;
    // Only the form closes; the name and slug typed so far stay for the next startCreating().
    creating = false;
    auto loadingProjects = loadProjects(chosen->orgId);
    co_await std::move(loadingProjects);
}

void PlatformLinkForm::setName(QString text)
{
    name = std::move(text);
    // The name is stored as typed and trimmed only for the slug, so a space typed between two
    // words is not lost.
    if (!slugEdited)
        slug = slugifyProject(name.trimmed());
    notifyListeners();
}

void PlatformLinkForm::setSlug(QString text)
{
    // Text equal to the current slug is no edit. A view that writes back the slug setName()
    // derived therefore does not stop the slug from following the name.
    if (text == slug)
        return;
    slug = std::move(text);
    slugEdited = true;
    // The suggestion belonged to the slug that was refused, not to this text.
    suggestedSlug.reset();
    notifyListeners();
}

void PlatformLinkForm::takeSuggestion()
{
    if (!suggestedSlug)
        return;
    // The exchange empties the suggestion as it is read, so a repeated call returns early. Marking
    // the slug as edited keeps a later setName() from overwriting it.
    slug = *std::exchange(suggestedSlug, std::nullopt);
    slugEdited = true;
    error.reset();
    notifyListeners();
}

void PlatformLinkForm::startCreating()
{
    const std::optional<QString> folder = m_sync.openProjectFolderName();
    creating = true;
    if (folder && !folder->isEmpty()) {
        // The two fields are checked separately: with a name present and no slug, the name stays
        // and the slug comes from the folder. `slugEdited` is left alone, so a prefilled slug can
        // still follow the name.
        if (name.isEmpty())
            name = *folder;
        if (slug.isEmpty())
            slug = slugFromDirectoryName(*folder);
    }
    notifyListeners();
}

Task<bool> PlatformLinkForm::create()
{
    if (!selectedOrganization || loading)
        co_return false;
    const QString trimmedName = name.trimmed();
    const QString trimmedSlug = slug.trimmed();
    // The name is checked before the slug, and the text for an empty slug mentions both fields.
    if (trimmedName.isEmpty()) {
        error = slugIssueText(SlugIssue::empty);
        notifyListeners();
        co_return false;
    }
    if (const std::optional<SlugIssue> issue = validateProjectSlug(trimmedSlug)) {
        error = slugIssueText(*issue);
        notifyListeners();
        co_return false;
    }
    loading = true;
    error.reset();
    suggestedSlug.reset();
    notifyListeners();
    const PlatformApis apis = m_sync.account().apis();
    const QString failed = text(u"Failed to create project", u"Не удалось создать проект");
    if (!apis.projects) {
        loading = false;
        error = failed;
        notifyListeners();
        co_return false;
    }
    // While `loading` is raised selectOrganization() returns early, so it cannot change the
    // organisation that link() reads after this wait.
    auto creatingProject = m_lifetime.guard(
        apis.projects->create(selectedOrganization->orgId, trimmedName, trimmedSlug));
    std::optional<Result<ProjectView>> created = co_await std::move(creatingProject);
    if (!created)
        co_return false;
    if (!*created) {
        const std::optional<PlatformApiException> refusal =
            PlatformApiException::from(created->error());
        // A failure that is no platform refusal, or a refusal without a code, gives an empty code
        // and ends in the general text below.
        const QString code = refusal ? refusal->code.value_or(QString()) : QString();
        loading = false;
        if (code == u"slug_conflict") {
            error = text(u"A project with this slug already exists",
                         u"Проект с таким slug уже существует");
            // Derived from the slug that was sent; the field itself changes only through
            // takeSuggestion().
            suggestedSlug = nextSlug(trimmedSlug);
        } else if (code == u"reserved_slug") {
            error = slugIssueText(SlugIssue::reserved);
        } else {
            error = failed;
        }
        notifyListeners();
        co_return false;
    }
    ProjectView project = std::move(**created);
    auto linking = link(std::move(project));
    // The answer is link()'s, so true means that both the creation and the linking succeeded.
    co_return co_await std::move(linking);
}

Task<bool> PlatformLinkForm::link(ProjectView project)
{
    // Unlike create(), this does not refuse while `loading` is raised: create() calls it in that
    // state, and such a check would stop every new project from being linked.
    if (!selectedOrganization)
        co_return false;
    loading = true;
    error.reset();
    notifyListeners();
    const std::optional<QString> contentBaseUrl = m_sync.account().contentBaseUrlFor(project.slug);
    auto writing = m_lifetime.guard(m_sync.linkProject(project.projectId,
                                                       selectedOrganization->orgId, project.name,
                                                       project.slug, contentBaseUrl));
    std::optional<Result<void>> written = co_await std::move(writing);
    if (!written)
        co_return false;
    loading = false;
    if (!*written) {
        error = text(u"Could not link the project", u"Не удалось привязать проект");
        notifyListeners();
        co_return false;
    }
    // Set only after the write succeeded, and before notifying, so listeners see `linked` and the
    // lowered `loading` together.
    linked = true;
    notifyListeners();
    co_return true;
}

} // namespace quorl
