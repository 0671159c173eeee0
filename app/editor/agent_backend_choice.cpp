/*
 * Keeps the id of the chosen agent back-end in a small text file and applies it to the router at
 * start-up. chooseStartingBackend() tries the saved id first through restoreSavedBackend(), and
 * only without a usable one asks whether the active back-end is available. Reading and writing
 * fail silently: a bad file counts as no choice.
 */
#include "editor/agent_backend_choice.h"

#include "fs/files.h"
#include "plugin_manager/agent_backend_router.h"

#include <QDir>
#include <QFileInfo>

namespace quorl {

namespace {

constexpr char16_t kClaude[] = u"claude";
constexpr char16_t kDeepSeek[] = u"deepseek";

// The choice is an id of a few letters; anything larger is not one.
constexpr qint64 kChoiceBytes = 4096;

} // namespace

AgentBackendStore::AgentBackendStore(QString path)
    : m_path(std::move(path))
{}

QString AgentBackendStore::defaultPath()
{
    QString home = qEnvironmentVariable("HOME");
    // Covers a variable that is unset as well as one set to an empty text.
    if (home.isEmpty())
        home = qEnvironmentVariable("USERPROFILE");
    if (home.isEmpty())
        home = QStringLiteral(".");
    return home + u"/.quorl/agent_backend";
}

std::optional<QString> AgentBackendStore::read() const
{
    const QFileInfo file(m_path);
    // The size is checked before reading, so a huge file is never loaded; exactly 4096 bytes still
    // passes.
    if (!file.isFile() || file.size() > kChoiceBytes)
        return std::nullopt;
    const Result<QString> text = readTextFile(m_path);
    if (!text)
        return std::nullopt;
    const QString id = text->trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

void AgentBackendStore::write(const QString& id) const
{
    // mkpath also succeeds when the folder already exists, so only a real failure ends the save.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return;
    (void)writeTextFileAtomically(m_path, id.trimmed());
}

bool restoreSavedBackend(AgentBackendRouter& router, const AgentBackendStore& store)
{
    const std::optional<QString> saved = store.read();
    // False also when the saved back-end is already active, so false does not mean that the choice
    // was lost.
    if (!saved || *saved == router.backendId() || !router.backendIds().contains(*saved))
        return false;
    return router.setBackend(*saved).has_value();
}

Task<bool> chooseStartingBackend(std::shared_ptr<AgentInterface> agent,
                                 std::function<Task<bool>()> claudeAvailable,
                                 AgentBackendStore store)
{
    // A null agent gives a null router too, and ends here.
    auto* router = dynamic_cast<AgentBackendRouter*>(agent.get());
    if (!router)
        co_return false;
    const std::optional<QString> saved = store.read();
    // A saved id that is already active returns false here and skips the availability check, so an
    // explicit choice is kept even when its CLI is absent. An id the router no longer offers falls
    // through.
    if (saved && router->backendIds().contains(*saved))
        co_return restoreSavedBackend(*router, store);
    if (router->backendId() == kClaude && router->backendIds().contains(kDeepSeek)) {
        auto checking = claudeAvailable();
        // The coroutine owns `agent` by value, which keeps the router pointer valid across this
        // wait.
        const bool available = co_await std::move(checking);
        // The fallback is not written to the store, so the next start checks again.
        if (!available)
            co_return router->setBackend(QString::fromUtf16(kDeepSeek)).has_value();
    }
    co_return false;
}

} // namespace quorl
