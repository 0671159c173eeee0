/*
 * Holds one question for the person between an agent's request and the act itself, and words the
 * replies the agent gets. ask() shows a card and stores the act's callable in m_pending; decide()
 * takes it out again by the card's id, records the answer and, on yes, runs it. abandon() empties
 * the same slot without running anything. The free functions build the texts: the pending text
 * goes back inside ask()'s answer, while the refusal and failure texts leave later through the
 * deliver callback.
 */
#include "editor_core/project_consent_gate.h"

#include "base/value_map.h"
#include "fs/path_guard.h"

#include <QDir>

#include <algorithm>

namespace quorl {

namespace {

Value errorAnswer(const QString& message)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"error"_qs, message);
    return Value(map);
}

// The category covers line breaks, tabs and NUL as well as U+007F to U+009F. The path is set
// between backquotes in running text, so a folder name with a line break would put lines of its
// own into what the agent reads.
bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The folder as the card shows it: absolute, links resolved as far as they exist.
QString shownFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    const Result<QString> resolved = resolvePath(absolute);
    return resolved ? *resolved : absolute;
}

// The quoted path follows the verb directly in consentPendingText(), so pull and clone bring their
// own preposition: "pulling into `/work/app`".
QString progressiveVerb(ConsentAct act)
{
    switch (act) {
    case ConsentAct::create:
        return u"creating"_qs;
    case ConsentAct::open:
        return u"opening"_qs;
    case ConsentAct::download:
        return u"downloading"_qs;
    case ConsentAct::push:
        return u"pushing"_qs;
    case ConsentAct::pull:
        return u"pulling into"_qs;
    case ConsentAct::clone:
        return u"cloning into"_qs;
    }
    return QString();
}

// Capitalised infinitives, because consentFailureText() opens its sentence with them, straight
// before the quoted path.
QString failedVerb(ConsentAct act)
{
    switch (act) {
    case ConsentAct::create:
        return u"Создать"_qs;
    case ConsentAct::open:
        return u"Открыть"_qs;
    case ConsentAct::download:
        return u"Скачать"_qs;
    case ConsentAct::push:
        return u"Отправить"_qs;
    case ConsentAct::pull:
        return u"Забрать"_qs;
    case ConsentAct::clone:
        return u"Клонировать"_qs;
    }
    return QString();
}

} // namespace

QString consentActName(ConsentAct act)
{
    switch (act) {
    case ConsentAct::create:
        return u"create"_qs;
    case ConsentAct::open:
        return u"open"_qs;
    case ConsentAct::download:
        return u"download"_qs;
    case ConsentAct::push:
        return u"push"_qs;
    case ConsentAct::pull:
        return u"pull"_qs;
    case ConsentAct::clone:
        return u"clone"_qs;
    }
    return QString();
}

QString consentPendingText(ConsentAct act, const QString& path)
{
    return u"NOTHING HAS HAPPENED YET. On screen: a card asking the person to confirm "_qs +
           progressiveVerb(act) + u" `" + path +
           u"`. Do NOT tell them it is done — it is not. Say ONE short line — that you are "
           u"waiting for them there — and END YOUR TURN. Not zero lines: an empty reply is sent "
           u"back to you to be filled in, and costs a turn. Not more than one, and no work or tool "
           u"call that depends on the answer. Their decision arrives as their next message.";
}

QString consentFailureText(ConsentAct act, const QString& path, const QString& error)
{
    return failedVerb(act) + u" `" + path + u"` не удалось: " + error +
           u". Скажи это человеку одной строкой и предложи другой путь.";
}

QString consentDeclinedText(ConsentAct act, const QString& path)
{
    // Stops in the middle of a sentence: each case has to finish it with the name of the tool that
    // must not be called again. The push and pull sentences speak of the repository and leave the
    // path out.
    const QString tail = u"Спроси, что делать вместо этого, и не вызывай "_qs;
    switch (act) {
    case ConsentAct::create:
        return u"Человек отказался создавать проект в `"_qs + path + u"`. " + tail +
               u"quorl_create_project снова без его слов.";
    case ConsentAct::open:
        return u"Человек отказался открывать проект `"_qs + path + u"`. " + tail +
               u"quorl_open_project снова без его слов.";
    case ConsentAct::download:
        return u"Человек отказался скачивать проект в `"_qs + path + u"`. " + tail +
               u"quorl_download_project снова без его слов.";
    case ConsentAct::push:
        return u"Человек отказался отправлять изменения в репозиторий. "_qs + tail +
               u"quorl_git_push снова без его слов.";
    case ConsentAct::pull:
        return u"Человек отказался забирать изменения из репозитория. "_qs + tail +
               u"quorl_git_pull снова без его слов.";
    case ConsentAct::clone:
        return u"Человек отказался клонировать репозиторий в `"_qs + path + u"`. " + tail +
               u"quorl_git_clone снова без его слов.";
    }
    return QString();
}

ProjectConsentGate::ProjectConsentGate(Options options)
    : m_options(std::move(options))
{}

Value ProjectConsentGate::ask(ConsentAct act, const QString& path, Run run,
                              std::optional<QString> name, std::optional<QString> templateName,
                              std::optional<QString> destination)
{
    // Refused rather than queued: m_pending has room for a single question, and overwriting it
    // would leave the first card on screen with an id that decide() no longer accepts.
    if (m_pending)
        return errorAnswer(
            u"A consent card is already on screen — the person has not answered it yet."_qs);
    if (hasControlCharacter(path) || (destination && hasControlCharacter(*destination)))
        return errorAnswer(u"The folder's path holds a control character; nothing was asked."_qs);
    // With path "/work/app" and destination "origin/main" this gives "/work/app → origin/main".
    // The same string goes on the card, into the pending answer and into m_pending, so a later
    // failure text names what the person saw.
    const QString folder =
        destination ? shownFolder(path) + u" → " + *destination : shownFolder(path);
    AgentProjectConsent consent;
    consent.id = AgentProjectConsent::newId();
    consent.action = consentActName(act);
    consent.path = folder;
    consent.name = std::move(name);
    consent.templateName = std::move(templateName);
    if (!m_options.show || !m_options.show(consent))
        return errorAnswer(
            u"No chat is attached, so there is nobody to ask. Say what you need instead."_qs);
    // Stored only after show() has reported success, so a card that could not be shown leaves the
    // gate free for the next question.
    m_pending = Pending{consent.id, act, folder, std::move(run)};
    auto answer = std::make_shared<ValueMap>();
    answer->insert(u"asked"_qs, true);
    answer->insert(u"consent"_qs, u"pending"_qs);
    answer->insert(u"text"_qs, consentPendingText(act, folder));
    return Value(answer);
}

Task<> ProjectConsentGate::decide(QString id, bool accepted)
{
    if (!m_pending || m_pending->id != id)
        co_return;
    const Pending pending = std::move(*m_pending);
    // Emptied before the callbacks and the act run: a second answer with this id then finds
    // nothing, and a new question can be asked while the act is still going. The local `pending`
    // stays in the coroutine frame to the end, which keeps the callable and its captures alive
    // across the co_await.
    m_pending.reset();
    // The act may outlive the gate (the window closing meanwhile): what it needs is copied.
    const Options options = m_options;
    if (options.lock)
        options.lock(pending.id, accepted);
    if (!accepted) {
        if (options.deliver)
            options.deliver(consentDeclinedText(pending.act, pending.path));
        co_return;
    }
    if (!pending.run)
        co_return;
    auto running = pending.run();
    // After this await only locals may be used, since the gate itself can be gone by then.
    const Result<void> ran = co_await std::move(running);
    if (!ran && options.deliver)
        options.deliver(consentFailureText(pending.act, pending.path, ran.error().message));
}

// Reaches only a question still waiting. Once decide() has taken it out of m_pending, an accepted
// act runs on and this does nothing.
void ProjectConsentGate::abandon()
{
    if (!m_pending)
        return;
    // Copied first, because reset() destroys the string that lock() still needs.
    const QString id = m_pending->id;
    m_pending.reset();
    if (m_options.lock)
        m_options.lock(id, false);
}

std::optional<QString> ProjectConsentGate::pendingId() const
{
    return m_pending ? std::optional(m_pending->id) : std::nullopt;
}

} // namespace quorl
