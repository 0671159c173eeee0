#pragma once

// Byte payloads inside a Value: a host object that holds an immutable QByteArray. Method channels
// and message ports carry them without any text encoding; because the bytes never change after
// construction, a port hands the same object to the receiving engine instead of copying it (the
// payload is moved, in effect).

#include "base/value.h"

#include <QByteArray>

namespace quorl {

class BytesObject final : public HostObject {
public:
    explicit BytesObject(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {}

    const QByteArray& bytes() const { return m_bytes; }

    QString typeName() const override;
    // "Uint8List(n bytes)": payloads are never written out as text.
    QString toText() const override;
    // Two byte payloads are equal when their bytes are.
    bool equals(const HostObject& other) const override;
    std::size_t hash() const override;

private:
    const QByteArray m_bytes;
};

// A Value holding `bytes`.
[[nodiscard]] Value bytesValue(QByteArray bytes);

// The bytes of a Value made by bytesValue(), or null for any other value.
[[nodiscard]] const QByteArray* bytesOf(const Value& value);

} // namespace quorl
