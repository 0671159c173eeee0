#pragma once

// What project sync needs to know of the person's platform account: whether someone is signed
// in, the account's own server (none for the product's platform) and the account's cloud
// operations. The platform account subsystem implements it over its sign-in state; until then a
// window holds a SignedOutPlatformAccount, or, in development builds, a DevPlatformAccount
// signed in to a local platform.
//
// Engine thread only. Listeners hear every change of the account (sign-in, sign-out, server).

#include "async/notifier.h"
#include "platform_client/platform_apis.h"

#include <QString>

#include <optional>

namespace quorl {

class PlatformAccountPort : public ChangeNotifier {
public:
    [[nodiscard]] virtual bool signedIn() const = 0;
    // The signed-in account's own server; none for the product's platform or when signed out.
    [[nodiscard]] virtual std::optional<QString> server() const = 0;
    // The operations of the signed-in account; all null when signed out.
    [[nodiscard]] virtual PlatformApis apis() const = 0;
    // The signed-in account's access token, for the services that act under the account (the
    // agents' model proxy); none when signed out. Never logged.
    [[nodiscard]] virtual std::optional<QString> accessToken() const { return std::nullopt; }
    // The host under which the product serves project content ("content.example" in
    // "https://slug.content.example").
    [[nodiscard]] virtual QString hostedContentHost() const;

    // Where apps of a project read content revisions: none for an own server (it serves its own)
    // and for an empty slug; else "https://" + slug + "." + the hosted content host.
    [[nodiscard]] std::optional<QString> contentBaseUrlFor(const QString& slug) const;
};

class SignedOutPlatformAccount final : public PlatformAccountPort {
public:
    bool signedIn() const override { return false; }
    std::optional<QString> server() const override { return std::nullopt; }
    PlatformApis apis() const override { return {}; }
};

// An account that is signed in to one server with fixed operations (development platforms and
// tests).
class FixedPlatformAccount final : public PlatformAccountPort {
public:
    FixedPlatformAccount(std::optional<QString> server, PlatformApis apis,
                         std::optional<QString> token = std::nullopt)
        : m_server(std::move(server))
        , m_apis(std::move(apis))
        , m_token(std::move(token))
    {}
    bool signedIn() const override { return m_signedIn; }
    std::optional<QString> server() const override
    {
        return m_signedIn ? m_server : std::nullopt;
    }
    PlatformApis apis() const override { return m_signedIn ? m_apis : PlatformApis(); }
    std::optional<QString> accessToken() const override
    {
        return m_signedIn ? m_token : std::nullopt;
    }

    void setSignedIn(bool signedIn)
    {
        if (m_signedIn == signedIn)
            return;
        m_signedIn = signedIn;
        notifyListeners();
    }

private:
    std::optional<QString> m_server;
    PlatformApis m_apis;
    std::optional<QString> m_token;
    bool m_signedIn = true;
};

} // namespace quorl
