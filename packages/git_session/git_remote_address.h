#pragma once

// Remote addresses as the git window and the session read them: which addresses are network
// addresses (HTTPS or SSH), the host a remote shows, the host and user its token is stored under,
// and the state of the connect form.
//
// Plain values and pure functions; any thread.

#include <QString>

#include <optional>

namespace quorl {

// True for "ssh://..." and for the scp-like form user "@" host ":" path (no "://").
[[nodiscard]] bool isSshGitUrl(const QString& url);
// True for "https://...", "http://..." and SSH addresses; local paths and other schemes are none.
[[nodiscard]] bool isNetworkGitUrl(const QString& url);

// Why an address cannot be handed to the engine as a remote, or none when it can: it must be a
// network address with a host, and neither its host nor its user may begin with "-" (ssh would
// read them as options).
[[nodiscard]] std::optional<QString> unsafeRemoteReason(const QString& url);

// The address with the password of its user information cut out ("https://me:pw@h/x" gives
// "https://me@h/x"), and the password that was cut (empty when there was none).
struct SplitRemoteUrl {
    QString url;
    QString password;
};
[[nodiscard]] SplitRemoteUrl splitPasswordFromUrl(const QString& url);

// The address without the user information of a "scheme://" address, as the engine reports it.
[[nodiscard]] QString withoutUserInfo(const QString& url);

// Whether a token may travel to this address: https, or http to a loopback host only.
[[nodiscard]] bool tokenMayTravelTo(const QString& url);

// The host and user under which an HTTPS remote's token is stored.
struct GitHost {
    // Lower-cased.
    QString host;
    QString username;

    // None unless the address is an http(s) URI with a host. The user is the URI's user up to its
    // first ":", else "x-access-token".
    [[nodiscard]] static std::optional<GitHost> fromUrl(const QString& url);
    // username "@" host
    [[nodiscard]] QString toText() const { return username + u'@' + host; }
    friend bool operator==(const GitHost&, const GitHost&) = default;
};

// The repository's "origin" remote and whether a token is stored for it.
struct GitRemoteInfo {
    QString url;
    bool hasCredential = false;

    // "", "https" or "ssh".
    [[nodiscard]] QString kind() const;
    // The host to show: the parsed host, the host of an scp-like address, else the last piece.
    [[nodiscard]] QString host() const;
    friend bool operator==(const GitRemoteInfo&, const GitRemoteInfo&) = default;
};

// The connect form's state.
struct GitConnectDraft {
    QString url;
    // "address", "token" or "key".
    QString step = QStringLiteral("address");
    // "https" or "ssh".
    QString method = QStringLiteral("https");
    bool testing = false;
    // "", "ok" or "fail".
    QString testResult;
    // "badUrl" or a reason name.
    QString testError;
    QString sshPublicKey;
    bool sshKeyReady = false;
    bool sshAvailable = false;

    struct Changes {
        std::optional<QString> url{};
        std::optional<QString> method{};
        std::optional<bool> testing{};
        std::optional<QString> testResult{};
        std::optional<QString> testError{};
        std::optional<QString> sshPublicKey{};
        std::optional<bool> sshKeyReady{};
        std::optional<QString> step{};
    };
    // A copy with the given fields replaced; `sshAvailable` always stays.
    [[nodiscard]] GitConnectDraft copyWith(Changes changes) const;
    friend bool operator==(const GitConnectDraft&, const GitConnectDraft&) = default;
};

} // namespace quorl
