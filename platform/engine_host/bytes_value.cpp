/*
 * Lets a byte array travel inside a Value as a host object, comparing and hashing it by content
 * and finding it again by its dynamic type.
 */
#include "engine_host/bytes_value.h"

#include <QHashFunctions>

namespace quorl {

QString BytesObject::typeName() const
{
    return QStringLiteral("Uint8List");
}

QString BytesObject::toText() const
{
    return QStringLiteral("Uint8List(%1 bytes)").arg(m_bytes.size());
}

bool BytesObject::equals(const HostObject& other) const
{
    const auto* bytes = dynamic_cast<const BytesObject*>(&other);
    return bytes && bytes->m_bytes == m_bytes;
}

std::size_t BytesObject::hash() const
{
    // Hashes the content, so payloads that compare equal also hash equal.
    return qHash(m_bytes);
}

Value bytesValue(QByteArray bytes)
{
    return Value(HostRef(std::make_shared<BytesObject>(std::move(bytes))));
}

const QByteArray* bytesOf(const Value& value)
{
    if (!value.isHost())
        return nullptr;
    const auto* bytes = dynamic_cast<const BytesObject*>(value.toHost().get());
    // Points into the shared host object, so it is valid only while something keeps that object
    // alive.
    return bytes ? &bytes->bytes() : nullptr;
}

} // namespace quorl
