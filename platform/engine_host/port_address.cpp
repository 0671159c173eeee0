/*
 * Carries values from one engine to another. send() makes a deep copy on the caller's thread and
 * posts it to the owner's mailbox; the posted job then hands it to the port's handler or queues it
 * until there is one. The recursive copy() decides what may cross. An address travels inside a
 * message as a host object, wrapped by toValue() and unwrapped by fromValue().
 */
#include "engine_host/port_address.h"

#include "engine_host/bytes_value.h"
#include "engine_host/port_core.h"

#include "base/value_map.h"

#include "engine/engine_mailbox.h"

namespace quorl {

namespace {

// The outermost container is at depth 0, so the 512th nested level has depth 511 and passes, while
// the 513th has depth 512 and fails. Without a limit, the recursion into a list that contains
// itself would not end.
constexpr int kTransferMaxDepth = 512;

// How an address travels inside a Value. Immutable, so engines may share it.
class PortAddressObject final : public HostObject {
public:
    explicit PortAddressObject(PortAddress address)
        : m_address(std::move(address))
    {}
    const PortAddress& address() const { return m_address; }
    QString typeName() const override { return QStringLiteral("SendPort"); }
    QString toText() const override { return QStringLiteral("SendPort"); }
    // Each toValue() call makes a new object, so equality looks at the wrapped address: two
    // objects for the same port are equal, and hash() agrees because it uses the same core
    // pointer.
    bool equals(const HostObject& other) const override
    {
        const auto* port = dynamic_cast<const PortAddressObject*>(&other);
        return port && port->m_address == m_address;
    }
    std::size_t hash() const override { return m_address.hash(); }

private:
    const PortAddress m_address;
};

tl::unexpected<Error> unsendable(const QString& what)
{
    return fail(QStringLiteral("port.unsendable"), u"A message cannot carry " + what);
}

Result<Value> copy(const Value& value, int depth)
{
    switch (value.type()) {
    case Value::Type::List: {
        if (depth >= kTransferMaxDepth)
            return unsendable(QStringLiteral("lists and maps nested this deeply"));
        ValueList items;
        items.reserve(value.toList()->size());
        for (const Value& item : *value.toList()) {
            // An item that cannot cross ends the whole copy with its error; the partly built list
            // is discarded.
            TRY_ASSIGN(copied, copy(item, depth + 1));
            items.push_back(std::move(copied));
        }
        return Value::list(std::move(items));
    }
    case Value::Type::Map: {
        if (depth >= kTransferMaxDepth)
            return unsendable(QStringLiteral("lists and maps nested this deeply"));
        Value map = Value::map();
        // Refers to the entries inside `map`, so the inserts below fill the value that is
        // returned.
        ValueMap& entries = *map.toMap();
        entries.reserve(value.toMap()->size());
        for (const auto& [key, item] : *value.toMap()) {
            // Keys take the same path as items: a key that cannot cross fails the message, and a
            // container used as a key counts towards the depth.
            TRY_ASSIGN(copiedKey, copy(key, depth + 1));
            TRY_ASSIGN(copiedItem, copy(item, depth + 1));
            entries.insert(std::move(copiedKey), std::move(copiedItem));
        }
        return map;
    }
    case Value::Type::Host:
        if (bytesOf(value) || value.hostAs<PortAddressObject>())
            return value;
        return unsendable(u"a " + typeDisplayName(value));
    default:
        return value;
    }
}

} // namespace

bool PortAddress::isControlPort() const
{
    return m_core && m_core->kind == port_detail::PortCore::Kind::Control;
}

bool PortAddress::isClosed() const
{
    // An address without a port counts as closed.
    if (!m_core)
        return true;
    std::lock_guard lock(m_core->mutex);
    return m_core->closed;
}

EngineId PortAddress::ownerEngine() const
{
    return m_core ? m_core->owner : 0;
}

Result<void> PortAddress::send(const Value& message) const
{
    if (!m_core)
        return fail(QStringLiteral("port.invalid"), QStringLiteral("Sending to no port"));
    if (isControlPort())
        return fail(QStringLiteral("port.invalid"),
                    QStringLiteral("An engine's control port receives no messages"));
    // Done before the closed check and outside the lock: an unsendable message is reported even
    // when the port is closed, and a large one does not hold up others that use the core.
    TRY_ASSIGN(copied, copy(message, 0));
    {
        std::lock_guard lock(m_core->mutex);
        // Saves a pointless post and counts as success. The port can still close between this
        // check and delivery, so the posted job has to check again.
        if (m_core->closed)
            return {};
    }
    // The job owns a share of the core, so the core is still there when the job runs, even if the
    // port and its addresses have gone.
    m_core->mailbox->post([core = m_core, message = std::move(copied)] {
        // On the owner's thread, which is the only one that closes the port.
        if (core->closed)
            return;
        if (core->handler) {
            auto handler = core->handler; // it may close the port or replace itself
            handler(message);
        } else
            core->waiting.push_back(message);
    });
    return {};
}

Value PortAddress::toValue() const
{
    return Value(HostRef(std::make_shared<PortAddressObject>(*this)));
}

std::optional<PortAddress> PortAddress::fromValue(const Value& value)
{
    if (auto port = value.hostAs<PortAddressObject>())
        return port->address();
    return std::nullopt;
}

Result<Value> copyForTransfer(const Value& message)
{
    return copy(message, 0);
}

} // namespace quorl
