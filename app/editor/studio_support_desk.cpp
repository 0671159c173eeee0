/*
 * Builds the desktop's SupportController by filling a SupportDesk with callbacks. Identity and
 * context are read from the account and the project facts when a callback is called, not when the
 * controller is made, so a later sign-in or project change is seen. Uploads and tickets share one
 * SupportClient, which the two callbacks keep alive.
 */
#include "editor/studio_support_desk.h"

#include "editor/support_desk.h"

#include "ai_ui/shell/platform_account.h"
#include "ai_ui/support/support_controller.h"
#include "editor_core/file_picker.h"
#include "shell/http_transport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

namespace quorl {

namespace {

// Each support request may take at most this long.
constexpr Duration kSupportRequestTimeout = Duration::fromSeconds(120);

// Copies the opener and opens nothing here: SupportClient::send opens the file itself, once for
// each attempt. The MIME type must not be blank because it becomes the upload's Content-Type
// header.
SupportFile supportFileOf(const QuorlPickedFile& picked)
{
    return {picked.name, picked.size,
            picked.mimeType.isEmpty() ? u"application/octet-stream"_qs : picked.mimeType,
            picked.openRead};
}

Task<std::vector<QuorlPickedFile>> pickSupportFiles()
{
    auto picking = pickDesktopFiles({.accept = {}, .multiple = true});
    Result<std::vector<QuorlPickedFile>> picked = co_await std::move(picking);
    // A failed pick ends as an empty list, so the caller gets no error and cannot tell it from a
    // choice of no files.
    if (!picked)
        co_return std::vector<QuorlPickedFile>{};
    co_return std::move(*picked);
}

} // namespace

std::shared_ptr<SupportController>
makeStudioSupportController(std::shared_ptr<PlatformAuthCubit> account, StudioSupportFacts facts)
{
    // The platform client is absent from this build: there is never a token to give.
    auto client = std::make_shared<SupportClient>(
        supportBaseUrl(QProcessEnvironment::systemEnvironment()),
        [](std::optional<QString>) -> Task<Result<std::optional<QString>>> {
            // A successful result that holds no token, not an error: SupportClient::send turns it
            // into "support.signedOut" before it opens a file or calls the HTTP client.
            co_return std::optional<QString>();
        },
        std::make_shared<NetworkHttpClient>(
            NetworkHttpClient::Options{.timeout = kSupportRequestTimeout}));
    // Held weakly so that the controller does not prolong the account's life; once the account is
    // gone, identity is a default SupportIdentity and the context has a null email.
    const std::weak_ptr<PlatformAuthCubit> weakAccount = account;
    return std::make_shared<SupportController>(SupportDesk{
        .identity =
            [weakAccount] {
                const std::shared_ptr<PlatformAuthCubit> a = weakAccount.lock();
                if (!a)
                    return SupportIdentity{};
                // One copy of the state serves both fields, so the email and the signed-in flag
                // belong to the same moment.
                const AccountState state = a->state();
                return SupportIdentity{.email = state.account,
                                       .signedIn = state.status == AccountStatus::signedIn};
            },
        .offered = [] { return true; },
        .context =
            [weakAccount, facts] {
                SupportFacts known;
                if (const std::shared_ptr<PlatformAuthCubit> a = weakAccount.lock())
                    known.email = a->state().account;
                if (facts.projectDir) {
                    // Only the folder's own name goes into the ticket, not where it lies:
                    // "/home/ann/game" is sent as "game".
                    if (const std::optional<QString> dir = facts.projectDir())
                        known.projectDir = QDir(*dir).dirName();
                }
                known.version = QCoreApplication::applicationVersion();
                known.osVersion = QSysInfo::prettyProductName();
                return supportContext(known);
            },
        .pickFiles = [] { return pickSupportFiles(); },
        .upload = [client](QuorlPickedFile file) { return client->upload(supportFileOf(file)); },
        .submit =
            [client](SupportTicket ticket) {
                return client->submit({.requestId = ticket.requestId,
                                       .topic = ticket.topic,
                                       .message = ticket.message,
                                       .attachmentIds = ticket.attachmentIds,
                                       .locale = ticket.locale,
                                       .context = ticket.context});
            },
        .newRequestId = [] { return newSupportRequestId(); },
    });
}

} // namespace quorl
