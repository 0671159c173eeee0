#pragma once

// InMemoryStorage: key-value storage over a plain map, for a window without the application's
// storage: the studio's settings then last as long as the window.
//
// Engine thread only.

#include "render/host_interfaces.h"

#include <QHash>

namespace quorl {

class InMemoryStorage final : public QuorlStorageInterface {
public:
    Value getValue(const QString& key) override { return m_values.value(key); }
    void setValue(const QString& key, const Value& value) override
    {
        if (value.isNull())
            m_values.remove(key);
        else
            m_values.insert(key, value);
    }

private:
    QHash<QString, Value> m_values;
};

} // namespace quorl
