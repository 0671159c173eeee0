#pragma once

// Keys identify views among their siblings (ValueKey, UniqueKey) or across the whole tree
// (GlobalKey, GlobalValueKey). Keys are immutable and shared (KeyPtr); two views match when their
// keys are equal by keysEqual(), which never compares across key kinds.
//
// A global key stores no element: the current Binding keeps a registry from key (by value) to
// element, so GlobalValueKey(u"form") written in two rebuilds, or by two parts of the system,
// finds the same element.

#include "base/value.h"

#include <QString>

#include <cstddef>
#include <memory>

namespace tk {

class Key {
public:
    virtual ~Key();
    virtual bool equals(const Key& other) const = 0;
    virtual std::size_t hash() const = 0;
    virtual QString toString() const = 0;
    virtual bool isGlobal() const { return false; }
};

using KeyPtr = std::shared_ptr<const Key>;

// Two absent keys are equal; an absent key equals no present one.
[[nodiscard]] bool keysEqual(const KeyPtr& a, const KeyPtr& b);

struct KeyPtrHash {
    std::size_t operator()(const KeyPtr& k) const { return k ? k->hash() : 0; }
};
struct KeyPtrEqual {
    bool operator()(const KeyPtr& a, const KeyPtr& b) const { return keysEqual(a, b); }
};

// A key over a document value; equal values (by Value's equality: 1 == 1.0) give equal keys.
class ValueKey final : public Key {
public:
    explicit ValueKey(quorl::Value value)
        : m_value(std::move(value))
    {}
    const quorl::Value& value() const { return m_value; }
    bool equals(const Key& other) const override;
    std::size_t hash() const override;
    QString toString() const override;

private:
    quorl::Value m_value;
};

// Equal only to itself: a view that must never match its predecessor.
class UniqueKey final : public Key {
public:
    bool equals(const Key& other) const override { return this == &other; }
    std::size_t hash() const override { return std::hash<const void*>()(this); }
    QString toString() const override;
};

// A global key compared by identity: one object, one element.
class GlobalKey final : public Key {
public:
    explicit GlobalKey(QString debugLabel = {})
        : m_label(std::move(debugLabel))
    {}
    bool equals(const Key& other) const override { return this == &other; }
    std::size_t hash() const override { return std::hash<const void*>()(this); }
    QString toString() const override;
    bool isGlobal() const override { return true; }

private:
    QString m_label;
};

// A global key identified by a text: equal texts give the same key, so the key can be made again
// in every rebuild and looked up by name.
class GlobalValueKey final : public Key {
public:
    explicit GlobalValueKey(QString value)
        : m_value(std::move(value))
    {}
    const QString& value() const { return m_value; }
    bool equals(const Key& other) const override;
    std::size_t hash() const override;
    QString toString() const override { return u"[GlobalValueKey " + m_value + u']'; }
    bool isGlobal() const override { return true; }

private:
    QString m_value;
};

[[nodiscard]] KeyPtr valueKey(quorl::Value value);
[[nodiscard]] KeyPtr uniqueKey();
[[nodiscard]] KeyPtr globalKey(QString debugLabel = {});
[[nodiscard]] KeyPtr globalValueKey(QString value);

} // namespace tk
