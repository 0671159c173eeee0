#pragma once

// QuorlRecordSchema: the record collections a project describes in its schema document
// ("data/records/schema.quorl", ordinary markup). Each collection has a version, typed field rules
// (with defaults and former names) and migrations that rewrite stored records when the version
// rises.
//
//   Collection "notes" version:2
//     Field "title" type:"string" default:""
//     Field "done" type:"bool" from:"finished"
//     Migration to:2
//       Each (r){ r.merge({'pinned': false}) }
//
// Only "Collection", "Field", "Migration" and "Each" mean something; any other element is a
// transparent wrapper whose children are searched in turn. Invalid entries (nameless collections
// or fields, migrations without a usable target) are skipped; a document that does not parse
// gives the empty schema.
//
// Records are maps from text keys to markup values. apply() never changes the record it is given:
// it answers a changed copy, or the same record when no rule changed anything.
//
// A parsed schema is immutable and may be shared; it keeps the parsed document alive because the
// migration callbacks run in it. Used on the engine thread that parsed it (callbacks run there).

#include "base/value.h"
#include "base/value_map.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlCallbackVariable;
class QuorlRootElement;

class QuorlFieldSchema {
public:
    QString name;
    // "number", "string", "markdown", "bool" or "date"; anything else keeps values as they are.
    std::optional<QString> type;
    // Null: no default.
    Value defaultValue;
    // The field's former name.
    std::optional<QString> from;

    // The value converted to the field's type, or null when it cannot be converted (the stored
    // value is then left alone). Types without a conversion answer the value itself.
    [[nodiscard]] Value coerce(const Value& value) const;
};

class QuorlMigration {
public:
    using ErrorSink = std::function<void(const QString& message)>;

    std::int64_t to = 0;
    // Null: the migration changes nothing.
    std::shared_ptr<QuorlCallbackVariable> callback;

    // The record the callback returns (copied, text keys only). A callback that fails or answers
    // anything but a map reports through `onError` and the record comes back unchanged.
    [[nodiscard]] MapRef apply(const MapRef& record, const ErrorSink& onError) const;
};

class QuorlCollectionSchema {
public:
    QString name;
    std::int64_t version = 1;
    std::vector<QuorlFieldSchema> fields;
    // Ascending by target version.
    std::vector<QuorlMigration> migrations;

    // The record with the field rules applied in order; the record itself when nothing changed.
    [[nodiscard]] MapRef apply(const MapRef& record) const;
};

class QuorlRecordSchema {
public:
    // The schema of a schema document; the empty schema when the text does not parse.
    [[nodiscard]] static std::shared_ptr<const QuorlRecordSchema> parse(const QString& text);
    // The shared schema without collections.
    [[nodiscard]] static const std::shared_ptr<const QuorlRecordSchema>& empty();

    [[nodiscard]] bool isEmpty() const { return m_collections.empty(); }
    // The collection's schema, or null.
    [[nodiscard]] const QuorlCollectionSchema* collection(const QString& name) const;
    // The collections in declaration order (a redeclared name keeps its first place).
    [[nodiscard]] const std::vector<QuorlCollectionSchema>& collections() const
    {
        return m_collections;
    }
    // The record with the collection's field rules applied; the record itself when the
    // collection has no schema or nothing changed.
    [[nodiscard]] MapRef apply(const QString& collection, const MapRef& record) const;

private:
    void addCollection(QuorlCollectionSchema collection);

    std::vector<QuorlCollectionSchema> m_collections;
    QHash<QString, std::size_t> m_indexByName;
    std::shared_ptr<QuorlRootElement> m_document;
};

} // namespace quorl
