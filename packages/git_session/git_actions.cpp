/*
 * Turns action texts such as "git:file:12:src/a.cpp" into calls on a session or on the callbacks.
 * handleGitAction strips the prefix, splits the verb from its argument at the next colon, and
 * tries the plain verbs before those that take an argument. The returned bool says whether the
 * action was understood, not whether something happened: a known verb with an unset callback still
 * gives true. GitSessionActions is the adapter that passes the calls on to a real GitSession and
 * discards what its operations return.
 */
#include "git_session/git_actions.h"

#include "git_session/git_session.h"

#include "base/json.h"
#include "base/value.h"
#include "base/value_text.h"

#include <limits>

namespace quorl {

namespace {

// A whole number written as digits with an optional leading "-", inside the range of int.
std::optional<int> wholeNumber(QStringView text)
{
    // Ten digits are enough for the int range (2147483647) and keep the text short. Leading zeros
    // count too, so "00000000001" is refused. A lone "-" leaves no digits and is refused as well.
    const QStringView digits = text.startsWith(u'-') ? text.mid(1) : text;
    if (digits.isEmpty() || digits.size() > 10)
        return std::nullopt;
    // Stricter than toLongLong, which would also take "+5" or surrounding blanks.
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    // Parsed as 64 bits so that a ten-digit text such as "9999999999" is read correctly and then
    // refused by the range test, instead of overflowing an int.
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// "<n>:<rest>" with n a whole number before the first colon (at position 1 or later).
struct NumberedArgument {
    // What the number stands for depends on the verb: the hunk for "undo", the first image to show
    // for "gallery", the number handed to openFile for "file".
    int number = 0;
    QString rest;
};
// "12:src/a.cpp" gives 12 and "src/a.cpp". "C:/a.cpp" gives none, as "C" is no number. The rest
// may be empty ("3:") and keeps its own later colons.
std::optional<NumberedArgument> numbered(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    // Covers both a missing colon (-1) and one at the very start (0), which leaves no room for a
    // number.
    if (colon < 1)
        return std::nullopt;
    const std::optional<int> number = wholeNumber(QStringView(text).left(colon));
    if (!number)
        return std::nullopt;
    return NumberedArgument{*number, text.mid(colon + 1)};
}

// The part before the first colon and the part after it (empty when there is none).
std::pair<QString, QString> splitOnce(const QString& text)
{
    // Only the first colon splits: "mine:a:b" gives "mine" and "a:b". A caller cannot tell "mine"
    // from "mine:", as both give an empty second part.
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return {text, QString()};
    return {text.left(colon), text.mid(colon + 1)};
}

// For "git:conflict:mine:src/a.cpp" the argument here is "mine:src/a.cpp". "continue" and "abort"
// ignore a path; the other three pass it on as it is, also when it is empty.
bool handleConflict(GitActionSession& session, const QString& argument)
{
    const auto [sub, path] = splitOnce(argument);
    if (sub == u"mine")
        session.resolveMine(path);
    else if (sub == u"theirs")
        session.resolveTheirs(path);
    else if (sub == u"proposal")
        session.applyProposal(path);
    else if (sub == u"continue")
        session.continueIntegration();
    else if (sub == u"abort")
        session.askAbort();
    else
        return false;
    return true;
}

// Works like handleConflict: "new:feature/x" creates "feature/x", "finish" ignores a name, and a
// word not listed here makes the action count as unknown.
bool handleBranch(GitActionSession& session, const QString& argument)
{
    const auto [sub, name] = splitOnce(argument);
    if (sub == u"new")
        session.createFeature(name);
    else if (sub == u"switch")
        session.switchBranch(name);
    else if (sub == u"delete")
        session.askDeleteBranch(name);
    else if (sub == u"finish")
        session.askFinish();
    else
        return false;
    return true;
}

// The verbs that take a path which must be present and not empty.
bool handlePathVerb(GitActionSession& session, const QString& verb, const QString& path,
                    const GitActionCallbacks& callbacks)
{
    // The last branch stands for "image" without testing for it. This relies on handleArgumentVerb
    // letting just these four verbs through; a fifth one added there needs its own branch here.
    if (verb == u"lines")
        session.toggleLines(path);
    else if (verb == u"fold")
        session.toggleFold(path);
    else if (verb == u"discard")
        session.askDiscard(path);
    else if (callbacks.onShowImage)
        callbacks.onShowImage(path);
    return true;
}

// The connection verbs: a JSON list (address, method, token). Their texts are never logged.
void handleConnection(GitActionSession& session, const QString& verb,
                      const std::optional<QString>& argument)
{
    const std::optional<QStringList> entries = gitJsonList(argument);
    // Three entries are required for all three verbs, though only "test" uses the method at index
    // 1. A list that does not fit is ignored, and the caller still reports the action as handled.
    if (!entries || entries->size() < 3)
        return;
    const QStringList& e = *entries;
    if (verb == u"test")
        session.testConnection(e[0], e[1], e[2]);
    else if (verb == u"connect")
        session.connect(e[0], e[2]);
    else
        session.attach(e[0], e[2]);
}

bool handleFile(const QString& argument, const GitActionCallbacks& callbacks)
{
    if (!callbacks.openFile)
        return true;
    // "12:src/a.cpp" opens "src/a.cpp" with 12. A text without a leading number, such as
    // "src/a.cpp" or "C:/a.cpp", is taken whole as the path and opens with no number.
    if (const std::optional<NumberedArgument> at = numbered(argument))
        callbacks.openFile(at->rest, at->number);
    else
        callbacks.openFile(argument, std::nullopt);
    return true;
}

// The order of the tests matters. Verbs above the check for a missing argument accept one that is
// absent or deal with it themselves; those below can rely on having one, though it may be empty.
// Where a new verb is placed decides which of the two holds for it.
bool handleArgumentVerb(GitActionSession& session, const QString& verb,
                        const std::optional<QString>& argument,
                        const GitActionCallbacks& callbacks)
{
    // Merges a missing and an empty argument into one empty text. Verbs that must tell them apart
    // look at argument instead.
    const QString text = argument.value_or(QString());
    if (verb == u"lines" || verb == u"fold" || verb == u"discard" || verb == u"image") {
        if (text.isEmpty())
            return false;
        return handlePathVerb(session, verb, text, callbacks);
    }
    if (verb == u"commit") {
        // "git:commit" has no argument and does nothing, while "git:commit:" passes an empty
        // message on to the session. Both count as handled.
        if (argument)
            session.commit(*argument);
        return true;
    }
    if (verb == u"draft") {
        // Without an argument this sets the draft to an empty text.
        session.setDraft(text);
        return true;
    }
    if (verb == u"url") {
        session.draftUrl(text);
        return true;
    }
    if (verb == u"select") {
        if (argument)
            session.select(*argument);
        return true;
    }
    if (verb == u"author") {
        const std::optional<QStringList> entries = gitJsonList(argument);
        // Needs a JSON list of name and address, in that order; further entries are ignored, and a
        // shorter or malformed list changes nothing.
        if (entries && entries->size() >= 2)
            session.setAuthor(entries->at(0), entries->at(1));
        return true;
    }
    if (verb == u"test" || verb == u"connect" || verb == u"attach") {
        handleConnection(session, verb, argument);
        return true;
    }
    if (verb == u"link") {
        if (!text.isEmpty() && callbacks.onOpenUrl)
            callbacks.onOpenUrl(text);
        return true;
    }
    if (verb == u"wizard") {
        // Only "close" closes; any other argument, or none, opens the connect step.
        if (text == u"close")
            session.closeConnect();
        else
            session.openConnect();
        return true;
    }
    if (verb == u"open") {
        // When onOpenWindowAt is unset, "changes" does nothing; it does not fall back to
        // onOpenWindow.
        if (text == u"changes") {
            if (callbacks.onOpenWindowAt)
                callbacks.onOpenWindowAt(true);
        } else if (callbacks.onOpenWindow) {
            callbacks.onOpenWindow();
        }
        return true;
    }
    // The remaining verbs need an argument.
    if (!argument)
        return false;
    if (verb == u"file")
        return handleFile(text, callbacks);
    if (verb == u"undo") {
        // The number comes first in the text but second in the call: "2:src/a.cpp" becomes
        // revertHunk("src/a.cpp", 2). Without a number the action is refused.
        const std::optional<NumberedArgument> hunk = numbered(text);
        if (!hunk)
            return false;
        session.revertHunk(hunk->rest, hunk->number);
        return true;
    }
    if (verb == u"gallery") {
        const std::optional<GitGalleryArgument> gallery = parseGalleryArgument(text);
        // An argument that cannot be parsed shows nothing, yet the verb counts as handled, unlike
        // "undo" above.
        if (gallery && callbacks.onShowGallery)
            callbacks.onShowGallery(gallery->images, gallery->start);
        return true;
    }
    if (verb == u"sshkey") {
        if (text == u"new") {
            session.newSshKey();
            return true;
        }
        if (text != u"copy")
            return false;
        // An empty key means there is nothing to copy; the clipboard callback is then not called,
        // so it is not handed an empty text.
        const QString key = session.sshPublicKey();
        if (!key.isEmpty() && callbacks.onCopy)
            callbacks.onCopy(key);
        return true;
    }
    if (verb == u"conflict")
        return handleConflict(session, text);
    if (verb == u"branch")
        return handleBranch(session, text);
    if (verb == u"policy") {
        // Split by hand because a missing colon must be refused here, whereas splitOnce would turn
        // it into an empty value. "key:" is accepted and sets an empty value.
        const qsizetype colon = text.indexOf(u':');
        if (colon < 0)
            return false;
        session.setPolicy(text.left(colon), text.mid(colon + 1));
        return true;
    }
    return false;
}

// The verbs that take no argument (one given is ignored).
bool handlePlainVerb(GitActionSession& session, const QString& verb,
                     const GitActionCallbacks& callbacks)
{
    // A false return is not final: handleGitAction then tries the argument verbs. As this chain
    // runs first, a verb added here hides one of the same name there.
    if (verb == u"close") {
        if (callbacks.onClose)
            callbacks.onClose();
    } else if (verb == u"window") {
        session.toggleWindowSize();
    } else if (verb == u"refresh") {
        session.syncBranch();
    } else if (verb == u"init") {
        session.init();
    } else if (verb == u"generate") {
        session.generateMessage();
    } else if (verb == u"dismiss") {
        // One verb clears both the error and the outcome, so the caller need not know which of
        // them is on show.
        session.dismissError();
        session.dismissOutcome();
    } else if (verb == u"confirm") {
        session.confirmPending();
    } else if (verb == u"cancel") {
        session.cancelPending();
    } else if (verb == u"later") {
        // Has the same effect as "wizard:close".
        session.closeConnect();
    } else if (verb == u"fetch") {
        session.fetch();
    } else if (verb == u"push") {
        session.push();
    } else if (verb == u"pull") {
        session.pull();
    } else if (verb == u"disconnect") {
        session.askDisconnect();
    } else {
        return false;
    }
    return true;
}

} // namespace

GitActionSession::~GitActionSession() = default;

bool handleGitAction(GitActionSession& session, const QString& action,
                     const GitActionCallbacks& callbacks)
{
    static const QString prefix = QStringLiteral("git:");
    if (!action.startsWith(prefix))
        return false;
    // For "git:file:12:src/a.cpp" the rest is "file:12:src/a.cpp", the verb "file" and the
    // argument "12:src/a.cpp".
    const QString rest = action.mid(prefix.size());
    const qsizetype colon = rest.indexOf(u':');
    const QString verb = colon < 0 ? rest : rest.left(colon);
    // Keeps "no colon" (no argument) apart from "colon with nothing after it" (an empty argument);
    // "commit" and "select" depend on the difference.
    const std::optional<QString> argument =
        colon < 0 ? std::nullopt : std::optional<QString>(rest.mid(colon + 1));
    if (handlePlainVerb(session, verb, callbacks))
        return true;
    return handleArgumentVerb(session, verb, argument, callbacks);
}

// None for a missing text, broken JSON or JSON that is no list. An empty list is a valid result,
// so callers test the size before they index.
std::optional<QStringList> gitJsonList(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const Result<Value> decoded = decodeJson(*text);
    if (!decoded || !decoded->isList())
        return std::nullopt;
    QStringList entries;
    // A null entry becomes an empty text instead of being skipped, so later entries keep their
    // positions: ["a", null, "t"] gives three entries with "t" still at index 2.
    for (const Value& entry : *decoded->toList())
        entries.append(entry.isNull() ? QString() : valueToText(entry));
    return entries;
}

// Reads "<start>:[[key, caption], ...]". Entries with an empty key are left out and the start is
// moved to match. For 1:[[""],["k1","One"],["k2"]] the start drops from 1 to 0, the images are k1
// and k2, and k1 is shown first.
std::optional<GitGalleryArgument> parseGalleryArgument(const QString& text)
{
    const std::optional<NumberedArgument> argument = numbered(text);
    if (!argument)
        return std::nullopt;
    const Result<Value> decoded = decodeJson(argument->rest);
    if (!decoded || !decoded->isList())
        return std::nullopt;
    GitGalleryArgument gallery;
    qint64 start = argument->number;
    const ValueList& entries = *decoded->toList();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Value& entry = entries[index];
        // One entry of the wrong shape refuses the whole gallery, whereas an empty key only leaves
        // out its own entry.
        if (!entry.isList() || entry.toList()->empty() || !entry.toList()->front().isString())
            return std::nullopt;
        const ValueList& parts = *entry.toList();
        const QString& key = parts.front().toString();
        if (key.isEmpty()) {
            // Compared with the requested number, not with the start that is being lowered. If the
            // requested entry itself is left out, the start stays and so points to the next kept
            // image: start 1 over k0, "", k2 shows k2.
            if (qint64(index) < argument->number)
                --start;
            continue;
        }
        // The caption is optional: when it is missing or no text, the image is kept with an empty
        // one.
        const QString caption =
            parts.size() > 1 && parts[1].isString() ? parts[1].toString() : QString();
        // The pair is turned round here: the JSON has the key first, the image takes the caption
        // first.
        gallery.images.push_back({caption, key});
    }
    // Also guards the clamp below, whose upper bound would be -1 without images; std::clamp needs
    // a lower bound that is not above the upper one.
    if (gallery.images.empty())
        return std::nullopt;
    // With three images a start of 9 becomes 2 and one of -4 becomes 0, so the index fits the
    // list.
    gallery.start = int(std::clamp<qint64>(start, 0, qint64(gallery.images.size()) - 1));
    return gallery;
}

// ---- GitSessionActions

GitSessionActions::GitSessionActions(std::shared_ptr<GitSession> session)
    : m_session(std::move(session))
{}

// These forwarders use m_session without testing it, so the adapter has to be built with a real
// session, which it then shares. A (void) cast marks a call whose result is dropped: the caller
// learns nothing here about how the operation ended.
void GitSessionActions::toggleWindowSize() { m_session->toggleWindowSize(); }
void GitSessionActions::syncBranch() { (void)m_session->syncBranch(); }
void GitSessionActions::init() { (void)m_session->init(); }
void GitSessionActions::commit(const QString& message) { (void)m_session->commit(message); }
void GitSessionActions::generateMessage() { (void)m_session->generateMessage(); }
void GitSessionActions::setDraft(const QString& text) { m_session->setDraft(text); }
void GitSessionActions::toggleLines(const QString& path) { m_session->toggleLines(path); }
void GitSessionActions::toggleFold(const QString& path) { (void)m_session->toggleFold(path); }
void GitSessionActions::askDiscard(const QString& path) { m_session->askDiscard(path); }
void GitSessionActions::revertHunk(const QString& path, int hunk)
{
    (void)m_session->revertHunk(path, hunk);
}
void GitSessionActions::setAuthor(const QString& name, const QString& email)
{
    (void)m_session->setAuthor(name, email);
}
void GitSessionActions::select(const QString& id) { (void)m_session->select(id); }
void GitSessionActions::dismissError() { m_session->dismissError(); }
void GitSessionActions::dismissOutcome() { m_session->dismissOutcome(); }
void GitSessionActions::confirmPending() { (void)m_session->confirmPending(); }
void GitSessionActions::cancelPending() { m_session->cancelPending(); }
void GitSessionActions::openConnect() { m_session->openConnect(); }
void GitSessionActions::closeConnect() { m_session->closeConnect(); }
void GitSessionActions::draftUrl(const QString& url) { m_session->draftUrl(url); }
// Passes the method on as well; connect and attach below take only the address and the token.
void GitSessionActions::testConnection(const QString& url, const QString& method,
                                       const QString& token)
{
    (void)m_session->testConnection(url, method, token);
}
void GitSessionActions::connect(const QString& url, const QString& token)
{
    (void)m_session->connect(url, token);
}
void GitSessionActions::attach(const QString& url, const QString& token)
{
    (void)m_session->attach(url, token);
}
void GitSessionActions::fetch() { (void)m_session->fetch(); }
void GitSessionActions::push() { (void)m_session->push(); }
void GitSessionActions::pull() { (void)m_session->pull(); }
void GitSessionActions::askDisconnect() { m_session->askDisconnect(); }
void GitSessionActions::newSshKey() { (void)m_session->newSshKey(); }
QString GitSessionActions::sshPublicKey() const
{
    // Reads the key from the session's current connect draft. When that is empty, "sshkey:copy"
    // copies nothing.
    return m_session->connectDraft().sshPublicKey;
}
void GitSessionActions::resolveMine(const QString& path) { (void)m_session->resolveMine(path); }
void GitSessionActions::resolveTheirs(const QString& path)
{
    (void)m_session->resolveTheirs(path);
}
void GitSessionActions::applyProposal(const QString& path)
{
    (void)m_session->applyProposal(path);
}
void GitSessionActions::continueIntegration() { (void)m_session->continueIntegration(); }
void GitSessionActions::askAbort() { m_session->askAbort(); }
void GitSessionActions::createFeature(const QString& name)
{
    (void)m_session->createFeature(name);
}
void GitSessionActions::switchBranch(const QString& name) { (void)m_session->switchBranch(name); }
void GitSessionActions::askDeleteBranch(const QString& name) { m_session->askDeleteBranch(name); }
void GitSessionActions::askFinish() { m_session->askFinish(); }
void GitSessionActions::setPolicy(const QString& key, const QString& value)
{
    (void)m_session->setPolicy(key, value);
}

} // namespace quorl
