/*
 * Each fake logs a request as one line of text in its public `calls` list, which tests compare
 * whole. State goes the other way: a test fills `current`, `keys` or `list`, and the getters hand
 * back copies. The sign-in requests of the account fake share one coroutine, which logs the call,
 * waits for `gate` if it is set, takes the next queued answer, updates the error and notifies. The
 * workspace fake has no such flow, so a test that wants its listeners told notifies them itself.
 */
#pragma once

// Account, workspace and billing controllers for the studio's tests: they record what the shell
// asked of them.

#include "ai_ui/shell/platform_account.h"

#include "async/shared_outcome.h"

#include <QStringList>

#include <deque>

namespace quorl::testing {

class FakeAuth final : public PlatformAuthCubit {
public:
    AccountState state() const override { return current; }
    QStringList storedAccountKeys() const override { return keys; }
    void signIn(tk::BuildContext&, bool registering) override
    {
        calls << (registering ? u"signIn register"_qs : u"signIn"_qs);
    }
    void addAccount(tk::BuildContext&) override { calls << u"addAccount"_qs; }
    void signOut() override { calls << u"signOut"_qs; }
    void switchAccount(const QString& key) override { calls << u"switch "_qs + key; }

    // The sign-in screen's requests: each is recorded as its name and arguments and answered
    // from `answers` in order (true once they run out); a false answer leaves its error in the
    // state. While `gate` is set the answers wait for it.
    struct Answer {
        bool ok = true;
        std::optional<AccountError> error{};
    };
    Task<bool> login(QString email, QString password, std::optional<QString> server) override
    {
        // A missing server is logged as a dash, which keeps the number of words in the line the
        // same.
        return answer(u"login "_qs + email + u" "_qs + password + u" "_qs +
                      server.value_or(u"-"_qs));
    }
    Task<bool> signup(std::optional<QString> code, QString email, QString password,
                      std::optional<QString> server) override
    {
        return answer(u"signup "_qs + code.value_or(u"-"_qs) + u" "_qs + email + u" "_qs +
                      password + u" "_qs + server.value_or(u"-"_qs));
    }
    Task<bool> forgotPassword(QString email) override { return answer(u"forgot "_qs + email); }
    Task<bool> resendVerification(QString email) override
    {
        return answer(u"resend "_qs + email);
    }
    Task<bool> resetPassword(QString password, QString token) override
    {
        return answer(u"reset "_qs + password + u" "_qs + token);
    }
    Task<bool> changePassword(QString current, QString next) override
    {
        return answer(u"change "_qs + current + u" "_qs + next);
    }
    Duration emailCooldown() const override { return cooldown; }

    AccountState current;
    QStringList keys;
    QStringList calls;
    std::deque<Answer> answers;
    Duration cooldown = Duration::fromSeconds(60);
    std::optional<SharedOutcome<bool>> gate;

private:
    // The text is taken by value because the coroutine may outlive the caller's temporary string
    // while it waits.
    Task<bool> answer(QString call)
    {
        // Logged before the wait, so a test can see that a request was made while its answer is
        // still held back.
        calls << call;
        if (gate) {
            // A copy is waited on, so the wait does not depend on the optional member keeping its
            // value.
            SharedOutcome<bool> waiting = *gate;
            auto waited = waiting.wait();
            (void)co_await std::move(waited);
        }
        Answer a;
        if (!answers.empty()) {
            a = answers.front();
            answers.pop_front();
        }
        // Success clears an earlier error. A refusal without an error of its own clears it too,
        // leaving just the false result.
        current.error = a.ok ? std::nullopt : a.error;
        notifyListeners();
        co_return a.ok;
    }
};

class FakeWorkspaces final : public PlatformWorkspaceController {
public:
    std::vector<PlatformWorkspace> workspaces() const override { return list; }
    // The first of `list` is the current workspace; `select` is logged and does not change it.
    std::optional<PlatformWorkspace> current() const override
    {
        if (list.empty())
            return std::nullopt;
        return list.front();
    }
    void select(const QString& id) override { calls << u"select "_qs + id; }
    void load() override { calls << u"load"_qs; }

    std::vector<PlatformWorkspace> list;
    QStringList calls;
};

} // namespace quorl::testing
