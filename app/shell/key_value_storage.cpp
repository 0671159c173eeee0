/*
 * Keeps typed values in a map in memory and mirrors them to one JSON file. Every change passes
 * through set(), which updates the map and queues one flush(); flush() writes the whole map. Until
 * init() has run, reads give null and changes are refused, so an unread file is not overwritten.
 */
#include "shell/key_value_storage.h"

#include "base/checks.h"
#include "base/json.h"
#include "base/value_map.h"
#include "engine/microtask_queue.h"
#include "fs/files.h"

namespace quorl {

PreferencesFileStorage::PreferencesFileStorage(QString filePath)
    : m_filePath(std::move(filePath))
{}

// Lowering the flag turns a microtask still in the queue into a no-op, as it would otherwise use a
// destroyed object. The changes it was to write are flushed here instead.
PreferencesFileStorage::~PreferencesFileStorage()
{
    *m_alive = false;
    flush();
}

Result<void> PreferencesFileStorage::init()
{
    if (m_ready)
        return fail(QStringLiteral("storage.state"),
                    QStringLiteral("the preferences storage is already initialised"));
    // Set before the file is read, so a missing or malformed file still leaves a usable, empty
    // storage.
    m_ready = true;
    const auto bytes = readFileBytes(m_filePath, kMaxFileBytes);
    if (!bytes)
        return {};
    const auto json = decodeJsonUtf8(*bytes);
    if (!json || !json->isMap())
        return {};
    for (const auto& [key, value] : *json->toMap()) {
        // Entries of other kinds are skipped, and as flush() writes only the map, the next save
        // drops them from the file.
        if (key.isString() && (value.isString() || value.isBool() || value.isNumber()))
            m_values.insert_or_assign(key.toString(), value);
    }
    return {};
}

Value PreferencesFileStorage::get(const QString& key) const
{
    if (!SOFT_CHECK(m_ready, u"the preferences storage is used before init()"))
        return {};
    const auto it = m_values.find(key);
    return it == m_values.end() ? Value() : it->second;
}

void PreferencesFileStorage::set(const QString& key, Value value)
{
    if (!SOFT_CHECK(m_ready, u"the preferences storage is used before init()"))
        return;
    // Null stands for absence, which is how remove() works and why get() can answer null for an
    // unknown key.
    if (value.isNull())
        m_values.erase(key);
    else
        m_values.insert_or_assign(key, std::move(value));
    scheduleSave();
}

void PreferencesFileStorage::setString(const QString& key, const QString& value)
{
    set(key, value);
}

void PreferencesFileStorage::setBool(const QString& key, bool value)
{
    set(key, value);
}

void PreferencesFileStorage::setInt(const QString& key, std::int64_t value)
{
    set(key, value);
}

void PreferencesFileStorage::setDouble(const QString& key, double value)
{
    set(key, value);
}

void PreferencesFileStorage::remove(const QString& key)
{
    set(key, Value());
}

void PreferencesFileStorage::scheduleSave()
{
    if (m_savePending)
        return;
    m_savePending = true;
    // Three changes in a row queue one microtask, which writes all three. It holds its own
    // reference to the flag, since the storage may be gone when it runs.
    scheduleMicrotask([this, alive = m_alive] {
        if (*alive)
            flush();
    });
}

void PreferencesFileStorage::flush()
{
    if (!m_savePending)
        return;
    // Cleared before writing, so a microtask that runs after an explicit flush() finds nothing to
    // do.
    m_savePending = false;
    ValueMap map;
    for (const auto& [key, value] : m_values)
        map.insert(key, value);
    const auto bytes =
        encodeJsonUtf8(Value(std::make_shared<ValueMap>(std::move(map))), JsonStyle::Pretty);
    // The outcome is not reported: the values stay in memory and the next change tries again.
    if (bytes)
        (void)writeFileAtomically(m_filePath, *bytes);
}

void AdapterQuorlStorage::setValue(const QString& key, const Value& value)
{
    // A value that matches no branch, such as a map, leaves the key's earlier value in place.
    if (value.isNull())
        m_storage->remove(key);
    else if (value.isString())
        m_storage->setString(key, value.toString());
    else if (value.isBool())
        m_storage->setBool(key, value.toBool());
    else if (value.isInt())
        m_storage->setInt(key, value.toInt());
    else if (value.isDouble())
        m_storage->setDouble(key, value.toDouble());
}

} // namespace quorl
