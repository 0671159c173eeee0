#pragma once

// "Session": a sign-in session against the app's own HTTP API (see data/session.h). It makes the
// session's requests over the HTTP client host (baseUrl + path), publishes "user", "signedIn",
// "status", "error", "accessToken" and "pending" with the actions "signIn", "signOut", "refresh"
// and "acceptPair", and shows its "loading", "signedOut" or "ready" child for the status. After
// an authoritative sign-out it shows "signedOutRoute" through the navigator. On the editor's
// design surface it shows the signed-in look and sends nothing.
//
//   Session baseUrl:'https://api.example.org' loginPath:'/login' refreshPath:'/refresh'
//           mePath:'/me' user:@user signIn:@signIn error:@error
//     Form id:'signedOut'
//       ...
//     Column id:'ready'
//       Text {'Hello, ' + user.name}
//
// Engine thread only.

#include "render/builder_kinds.h"
#include "render/data/session.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorl {

class QuorlCacheInterface;
class QuorlHttpClientInterface;
class QuorlSecretStoreInterface;
class QuorlStorageInterface;
class QuorlSubscribeVariable;

struct QuorlSessionSlots {
    QuorlElementRef loading{};
    QuorlElementRef signedOut{};
    QuorlElementRef ready{};
    // Whether any child carries one of the three ids.
    bool named = false;

    [[nodiscard]] static QuorlSessionSlots of(const std::vector<QuorlElementRef>& children);
    // The child the status shows (the ready one on a design surface).
    [[nodiscard]] QuorlElementRef shownFor(QuorlSessionStatus status, bool designPreview) const;
};

class QuorlSessionBuilder final : public QuorlMultiWidgetBuilder,
                                  public QuorlNonVisualMixin,
                                  public QuorlVariantContainerMixin {
public:
    QuorlSessionBuilder(std::shared_ptr<QuorlHttpClientInterface> client,
                        std::shared_ptr<QuorlStorageInterface> storage,
                        std::shared_ptr<QuorlCacheInterface> cache)
        : m_client(std::move(client))
        , m_storage(std::move(storage))
        , m_cache(std::move(cache))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;

private:
    std::shared_ptr<QuorlHttpClientInterface> m_client;
    std::shared_ptr<QuorlStorageInterface> m_storage;
    std::shared_ptr<QuorlCacheInterface> m_cache;
};

class QuorlSessionWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QuorlSessionConfig config{};
        QString baseUrl;
        QString storageKey;
        std::optional<QString> signedOutRoute{};
        std::shared_ptr<QuorlHttpClientInterface> client{};
        std::shared_ptr<QuorlStorageInterface> storage{};
        std::shared_ptr<QuorlSecretStoreInterface> secrets{};
        std::shared_ptr<QuorlCacheInterface> cache{};
        QString scopeId;
        QuorlSessionSlots slots{};
        std::shared_ptr<QuorlSubscribeVariable> user{};
        std::shared_ptr<QuorlSubscribeVariable> signedIn{};
        std::shared_ptr<QuorlSubscribeVariable> accessToken{};
        std::shared_ptr<QuorlSubscribeVariable> pending{};
        std::shared_ptr<QuorlSubscribeVariable> status{};
        std::shared_ptr<QuorlSubscribeVariable> error{};
        std::shared_ptr<QuorlSubscribeVariable> signIn{};
        std::shared_ptr<QuorlSubscribeVariable> signOut{};
        std::shared_ptr<QuorlSubscribeVariable> refresh{};
        std::shared_ptr<QuorlSubscribeVariable> acceptPair{};
    };
    TK_VIEW_CLASS(QuorlSessionWidget)
    TK_VIEW_FACTORY(QuorlSessionWidget)
    explicit QuorlSessionWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
