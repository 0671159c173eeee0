/*
 * Turns what an OwnerClient reports into one published link state, and translates that state into
 * the models problem a window shows. Results of connecting, greetings and status replies go
 * through Shared::settle; the step back to connecting is set by the greeting listener itself. The
 * coroutines hold Shared by shared_ptr, so the client and the state outlive the link while a task
 * is suspended. Once `closed` is set, the state no longer changes.
 */
#include "editor/machine_owner_link.h"

#include "base/value_map.h"

#include <cstdio>

namespace quorl {

// Prefix, text and newline are joined first and handed over in a single write.
void logOwnerLine(const QString& message)
{
    const QByteArray line = "[owner] " + message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
}

// No state at all is treated like a connected link: no problem to show.
std::optional<ModelsProblem> modelsProblemOf(const std::optional<OwnerLinkState>& state)
{
    if (!state)
        return std::nullopt;
    switch (state->kind) {
    case OwnerLinkState::Kind::connecting:
        return ModelsProblem{QStringLiteral("starting"), QString()};
    case OwnerLinkState::Kind::connected:
        return std::nullopt;
    case OwnerLinkState::Kind::unavailable:
        break;
    }
    const QString kind = state->failure ? state->failure->kind : QString();
    const QString detail = state->failure ? state->failure->message : QString();
    if (kind == u"owner.startTimeout")
        return ModelsProblem{QStringLiteral("timeout"), detail};
    if (kind == u"owner.alreadyRunning" || kind == u"owner.lockUnavailable" ||
        kind == u"owner.refusedToStart")
        return ModelsProblem{QStringLiteral("refused"), detail};
    // Other failures, such as "owner.closed", keep their message but get no problem kind.
    return ModelsProblem{std::nullopt, detail};
}

// Tasks may finish after the link was closed; their result is dropped here, before it is logged or
// published.
void MachineOwnerLink::Shared::settle(OwnerLinkState next)
{
    if (closed)
        return;
    if (next.kind == OwnerLinkState::Kind::unavailable && next.failure)
        logOwnerLine(u"unavailable — "_qs + next.failure->message);
    state->setValue(std::move(next));
}

MachineOwnerLink::MachineOwnerLink(OwnerClient::Options clientOptions)
    : m_shared(std::make_shared<Shared>())
{
    if (!clientOptions.log)
        clientOptions.log = logOwnerLine;
    m_shared->client = std::make_unique<OwnerClient>(std::move(clientOptions));
    m_shared->state = std::make_unique<ValueNotifier<OwnerLinkState>>(OwnerLinkState{});
    // A null greeting means that the owner was lost. The listener uses `this` only after the check
    // of `closed`, which the destructor sets, so that order must stay.
    m_shared->greetings = m_shared->client->onGreeting(
        [weak = std::weak_ptr<Shared>(m_shared), this](const Value& greeting) {
            const std::shared_ptr<Shared> shared = weak.lock();
            if (!shared || shared->closed)
                return;
            if (!greeting.isNull()) {
                shared->settle({OwnerLinkState::Kind::connected, std::nullopt});
            } else if (shared->state->value().kind == OwnerLinkState::Kind::connected) {
                // Only a connected link goes back to connecting, so a loss reported during an
                // attempt does not start another.
                shared->state->setValue({OwnerLinkState::Kind::connecting, std::nullopt});
                (void)connect();
            }
        });
}

// Sets `closed` first, because a suspended task can keep Shared alive after the link is gone.
MachineOwnerLink::~MachineOwnerLink()
{
    m_shared->closed = true;
    m_shared->greetings.cancel();
}

Task<> MachineOwnerLink::connect()
{
    const std::shared_ptr<Shared> shared = m_shared;
    auto ensuring = shared->client->ensure();
    const Result<void> connected = co_await std::move(ensuring);
    if (connected) {
        shared->settle({OwnerLinkState::Kind::connected, std::nullopt});
    } else if (isOwnerFailure(connected.error())) {
        shared->settle({OwnerLinkState::Kind::unavailable, connected.error()});
    } else if (!shared->closed) {
        // A failure outside the "owner." family, for example "link.noAnswer", leaves the published
        // state as it was.
        logOwnerLine(u"not connected: "_qs + connected.error().message);
    }
}

Task<QString> MachineOwnerLink::describe()
{
    const std::shared_ptr<Shared> shared = m_shared;
    auto asking = shared->client->status();
    const Result<Value> status = co_await std::move(asking);
    if (!status) {
        if (isOwnerFailure(status.error())) {
            shared->settle({OwnerLinkState::Kind::unavailable, status.error()});
            co_return u"unavailable: "_qs + status.error().kind + u" — "_qs +
                status.error().message;
        }
        co_return u"error: "_qs + status.error().message;
    }
    shared->settle({OwnerLinkState::Kind::connected, std::nullopt});
    // A missing field, or one that is neither string nor integer, is shown as "?".
    const auto field = [&](const char16_t* key) {
        const Value value =
            status->isMap() ? status->toMap()->value(QString::fromUtf16(key)) : Value();
        return value.isString() ? value.toString()
               : value.isInt()  ? QString::number(value.toInt())
                                : QStringLiteral("?");
    };
    co_return u"connected: pid "_qs + field(u"pid") + u", build "_qs + field(u"build") +
        u", epoch "_qs + field(u"epoch") + u", clients "_qs + field(u"clients");
}

// `closed` is set before the wait, so nothing that arrives while the client detaches can change
// the state.
Task<> MachineOwnerLink::close()
{
    const std::shared_ptr<Shared> shared = m_shared;
    shared->closed = true;
    shared->greetings.cancel();
    auto closing = shared->client->close();
    co_await std::move(closing);
}

} // namespace quorl
