#pragma once

// The shape of decoded JSON data (which fields an object has, what a list holds, which values
// are scalars), inferred from a data file, and the check of a chain of bracket reads against it.
// Immutable values shared through pointers; pure functions.

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quorl {

class Value;

enum class JsonScalarType { string, number, boolean };

// "string", "number", "boolean".
[[nodiscard]] QString jsonScalarTypeName(JsonScalarType type);

struct JsonShape;
using JsonShapeRef = std::shared_ptr<const JsonShape>;

struct JsonShape {
    // unknown: no constraint (null values, mixed kinds, empty lists).
    enum class Kind { unknown, scalar, list, object };

    Kind kind = Kind::unknown;
    // For a scalar.
    JsonScalarType type = JsonScalarType::string;
    // For a list: the shape its items share.
    JsonShapeRef item;
    // For an object: the fields in first-seen order, and their positions by name.
    std::vector<std::pair<QString, JsonShapeRef>> fields;
    QHash<QString, std::size_t> fieldIndex;

    [[nodiscard]] static JsonShapeRef unknown();
    [[nodiscard]] static JsonShapeRef scalar(JsonScalarType type);
    [[nodiscard]] static JsonShapeRef list(JsonShapeRef item);
    // The shape of a field, or null.
    [[nodiscard]] JsonShapeRef field(const QString& name) const;
};

[[nodiscard]] JsonShapeRef inferJsonShape(const Value& value);
[[nodiscard]] JsonShapeRef mergeJsonShapes(const JsonShapeRef& a, const JsonShapeRef& b);

// One bracket of a read: a field name, an integer index, or a dynamic index (not a literal).
struct DynamicSegment {
    friend bool operator==(DynamicSegment, DynamicSegment) = default;
};
using AccessSegment = std::variant<QString, std::int64_t, DynamicSegment>;

struct ShapeAccessError {
    QString message;
    QString messageRu;
    // Field names to suggest, possibly none.
    QStringList suggestions;
};

// The error of the first segment that cannot apply to the shape, or none.
[[nodiscard]] std::optional<ShapeAccessError>
validateAccess(const JsonShapeRef& shape, const std::vector<AccessSegment>& segments);

} // namespace quorl
