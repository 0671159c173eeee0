#pragma once

// The application's key-value storage: small typed values (text, boolean, 64-bit integer, double)
// by key. PreferencesFileStorage keeps them in one JSON file ("preferences.json" in the
// application support directory), read once by init() and written whole through the atomic write
// after changes; a change is visible to get() at once and reaches the disk from a microtask, so a
// burst of changes writes the file once. AdapterQuorlStorage offers it to the renderer.
//
// Used on one engine's thread. Two engines share the file: the last writer wins, as each keeps its
// own copy of the values.

#include "render/host_interfaces.h"

#include "base/result.h"

#include <QString>

#include <map>
#include <memory>

namespace quorl {

class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    // The stored value (text, bool, int or double), or null.
    [[nodiscard]] virtual Value get(const QString& key) const = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    virtual void setInt(const QString& key, std::int64_t value) = 0;
    virtual void setDouble(const QString& key, double value) = 0;
    virtual void remove(const QString& key) = 0;
};

class PreferencesFileStorage final : public KeyValueStorage {
public:
    // The file may hold at most this many bytes; a larger one reads as empty.
    static constexpr qint64 kMaxFileBytes = qint64(8) << 20;

    explicit PreferencesFileStorage(QString filePath);
    ~PreferencesFileStorage() override;

    // Reads the file (a missing or unreadable one gives no values). Must run once, before any
    // other call; a second call fails with "storage.state".
    [[nodiscard]] Result<void> init();
    [[nodiscard]] bool isReady() const { return m_ready; }

    [[nodiscard]] Value get(const QString& key) const override;
    void setString(const QString& key, const QString& value) override;
    void setBool(const QString& key, bool value) override;
    void setInt(const QString& key, std::int64_t value) override;
    void setDouble(const QString& key, double value) override;
    void remove(const QString& key) override;

    // Writes pending changes now (the engine's end calls it).
    void flush();

private:
    void set(const QString& key, Value value);
    void scheduleSave();

    QString m_filePath;
    bool m_ready = false;
    bool m_savePending = false;
    std::map<QString, Value> m_values;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class AdapterQuorlStorage final : public QuorlStorageInterface {
public:
    explicit AdapterQuorlStorage(std::shared_ptr<KeyValueStorage> storage)
        : m_storage(std::move(storage))
    {}
    [[nodiscard]] Value getValue(const QString& key) override { return m_storage->get(key); }
    // Null removes; text, bool, int and double are stored; anything else is dropped.
    void setValue(const QString& key, const Value& value) override;

private:
    std::shared_ptr<KeyValueStorage> m_storage;
};

} // namespace quorl
