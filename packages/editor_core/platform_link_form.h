#pragma once

// The platform link dialog's state: the account's organisations, the chosen organisation's cloud
// projects, and the form that creates a new cloud project from a name and a slug. Linking writes
// the cloud identity into the open project's manifest (PlatformSyncService::linkProject).
//
// The form never hangs: every failure of a list shows that list's load text, a refused create
// shows the text of the platform's code (a taken slug also offers the next free one), and a
// failed link shows "Could not link the project". While `loading` a request runs and the view
// offers nothing else to press, so requests never overlap.
//
// The slug follows the name (slugifyProject) until the person types in the slug field or takes a
// suggestion. A slug is checked here before anything reaches the platform.
//
// One per open dialog; engine thread only. Requests that end after the form is gone touch nothing.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/task.h"
#include "platform_client/platform_records.h"
#include "project/slug_core.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

class PlatformSyncService;

class PlatformLinkForm final : public ChangeNotifier {
public:
    PlatformLinkForm(PlatformSyncService& sync, bool russian);
    ~PlatformLinkForm() override;

    // ---- What the dialog shows

    bool loading = true;
    std::optional<QString> error{};
    std::vector<OrganizationView> organizations{};
    std::optional<OrganizationView> selectedOrganization{};
    std::vector<ProjectView> projects{};
    bool creating = false;
    QString name{};
    QString slug{};
    bool slugEdited = false;
    std::optional<QString> suggestedSlug{};
    // Set once a project was linked: the dialog closes with true.
    bool linked = false;

    // The issue of the trimmed slug; none while the slug field is empty or the slug is fine.
    [[nodiscard]] std::optional<QString> slugFieldError() const;
    // "Address: <slug> · cannot be changed later" while the trimmed slug has no issue.
    [[nodiscard]] std::optional<QString> addressLine() const;
    // What an account without organisations reads (names the web console's domain when the
    // account has its own server).
    [[nodiscard]] QString noOrganizationsText() const;
    [[nodiscard]] bool russian() const { return m_russian; }

    // ---- What the person does

    // Loads the organisations, selects the first and loads its projects.
    [[nodiscard]] Task<> start();
    // Another organisation: closes the create form and lists its projects.
    [[nodiscard]] Task<> selectOrganization(QString orgId);
    // The name field's text; the slug follows it until edited.
    void setName(QString text);
    // The slug field's text as the person typed it.
    void setSlug(QString text);
    // Takes the suggested slug after a conflict.
    void takeSuggestion();
    // Opens the create form, prefilled from the project's folder name where a field is empty.
    void startCreating();
    // Creates the project from the form and links it; true once linked.
    [[nodiscard]] Task<bool> create();
    // Links the open project to the cloud project; true once linked.
    [[nodiscard]] Task<bool> link(ProjectView project);

    [[nodiscard]] QString slugIssueText(SlugIssue issue) const;

private:
    [[nodiscard]] Task<> loadProjects(QString orgId);
    [[nodiscard]] QString text(const char16_t* english, const char16_t* russian) const;

    PlatformSyncService& m_sync;
    bool m_russian = false;
    LifetimeToken m_lifetime;
};

} // namespace quorl
