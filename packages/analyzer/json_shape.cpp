/*
 * Infers the shape of decoded JSON data and checks chains of bracket reads against it.
 * inferJsonShape descends through a value and folds the shapes of a list's items into one with
 * mergeJsonShapes; validateAccess then follows a read through the finished shape, segment by
 * segment. Shapes are handed out as pointers to const, so a merged shape can share parts of its
 * sources. The unknown shape yields to the other side in a merge, and the access check stops at it
 * without an error.
 */
#include "analyzer/json_shape.h"

#include "base/value.h"
#include "base/value_map.h"

namespace quorl {

namespace {

std::shared_ptr<JsonShape> newObject()
{
    auto shape = std::make_shared<JsonShape>();
    shape->kind = JsonShape::Kind::object;
    return shape;
}

// Keeps fieldIndex and fields in step. A repeated name replaces the shape but keeps its first
// position.
void addField(JsonShape& object, QString name, JsonShapeRef shape)
{
    const auto found = object.fieldIndex.constFind(name);
    if (found != object.fieldIndex.constEnd()) {
        object.fields[*found].second = std::move(shape);
        return;
    }
    // The index goes in first: the size before the append is the new field's position, and the
    // next line moves name away.
    object.fieldIndex.insert(name, object.fields.size());
    object.fields.emplace_back(std::move(name), std::move(shape));
}

// Gives the union of the fields, a's first and then those only b has. A field missing on one side
// keeps its shape and so counts as known: {"id": 1} and {"id": 2, "tag": "x"} give id as number
// and tag as string.
JsonShapeRef mergeObjects(const JsonShape& a, const JsonShape& b)
{
    auto merged = newObject();
    for (const auto& [name, shape] : a.fields) {
        const JsonShapeRef other = b.field(name);
        addField(*merged, name, other ? mergeJsonShapes(shape, other) : shape);
    }
    for (const auto& [name, shape] : b.fields) {
        if (!a.field(name))
            addField(*merged, name, shape);
    }
    return merged;
}

QString segmentText(const AccessSegment& segment)
{
    if (const auto* name = std::get_if<QString>(&segment))
        return *name;
    if (const auto* index = std::get_if<std::int64_t>(&segment))
        return QString::number(*index);
    return QStringLiteral("…");
}

} // namespace

QString jsonScalarTypeName(JsonScalarType type)
{
    switch (type) {
    case JsonScalarType::string:
        return QStringLiteral("string");
    case JsonScalarType::number:
        return QStringLiteral("number");
    case JsonScalarType::boolean:
        return QStringLiteral("boolean");
    }
    return QString();
}

JsonShapeRef JsonShape::unknown()
{
    static const JsonShapeRef shape = std::make_shared<const JsonShape>();
    return shape;
}

JsonShapeRef JsonShape::scalar(JsonScalarType type)
{
    auto shape = std::make_shared<JsonShape>();
    shape->kind = Kind::scalar;
    shape->type = type;
    return shape;
}

JsonShapeRef JsonShape::list(JsonShapeRef item)
{
    auto shape = std::make_shared<JsonShape>();
    shape->kind = Kind::list;
    // A null item becomes unknown, since merging and validateAccess read the item without a null
    // check.
    shape->item = item ? std::move(item) : unknown();
    return shape;
}

JsonShapeRef JsonShape::field(const QString& name) const
{
    const auto found = fieldIndex.constFind(name);
    return found == fieldIndex.constEnd() ? nullptr : fields[*found].second;
}

JsonShapeRef inferJsonShape(const Value& value)
{
    if (value.isString())
        return JsonShape::scalar(JsonScalarType::string);
    if (value.isBool())
        return JsonShape::scalar(JsonScalarType::boolean);
    if (value.isNumber())
        return JsonShape::scalar(JsonScalarType::number);
    if (value.isMap()) {
        auto object = newObject();
        for (const auto& [key, field] : *value.toMap())
            addField(*object, key.isString() ? key.toString() : QString(), inferJsonShape(field));
        return object;
    }
    if (value.isList()) {
        static const JsonShapeRef emptyList = JsonShape::list(JsonShape::unknown());
        const ValueList& items = *value.toList();
        if (items.empty())
            return emptyList;
        // Later items are merged in as well, so that a field the first one lacks is known: [{"a":
        // 1}, {"b": 2}] gives an item shape with both a and b.
        JsonShapeRef item = inferJsonShape(items.front());
        for (std::size_t i = 1; i < items.size(); ++i)
            item = mergeJsonShapes(item, inferJsonShape(items[i]));
        return JsonShape::list(std::move(item));
    }
    return JsonShape::unknown();
}

JsonShapeRef mergeJsonShapes(const JsonShapeRef& a, const JsonShapeRef& b)
{
    using Kind = JsonShape::Kind;
    // A null in the data hides nothing, because its unknown shape gives way: [null, {"id": 1}] has
    // an object with id as its item shape.
    if (a->kind == Kind::unknown)
        return b;
    if (b->kind == Kind::unknown)
        return a;
    if (a->kind == Kind::object && b->kind == Kind::object)
        return mergeObjects(*a, *b);
    if (a->kind == Kind::list && b->kind == Kind::list)
        return JsonShape::list(mergeJsonShapes(a->item, b->item));
    if (a->kind == Kind::scalar && b->kind == Kind::scalar && a->type == b->type)
        return a;
    return JsonShape::unknown();
}

// The shape must not be null; an empty chain passes. For {"users": [{"name": "x"}]} the read
// users, 0, name passes. The read users, first fails at the list; users, 0, nam fails with name as
// a suggestion; and one more 0 after name fails at the string.
std::optional<ShapeAccessError> validateAccess(const JsonShapeRef& shape,
                                               const std::vector<AccessSegment>& segments)
{
    using Kind = JsonShape::Kind;
    JsonShapeRef current = shape;
    for (const AccessSegment& segment : segments) {
        const auto* name = std::get_if<QString>(&segment);
        switch (current->kind) {
        case Kind::unknown:
            return std::nullopt;
        case Kind::list:
            if (name) {
                return ShapeAccessError{QStringLiteral("cannot index a list with '") + *name +
                                            QStringLiteral("' — use a numeric index"),
                                        QStringLiteral("список нельзя индексировать по “") + *name +
                                            QStringLiteral("” — нужен числовой индекс"),
                                        {}};
            }
            // Integer and dynamic indexes both lead to the item shape. A shape holds no length, so
            // the range is not checked.
            current = current->item;
            break;
        case Kind::object: {
            // A dynamic segment does not tell which field is meant, so the check ends here and
            // later segments go unjudged.
            if (std::holds_alternative<DynamicSegment>(segment))
                return std::nullopt;
            if (!name) {
                return ShapeAccessError{
                    QStringLiteral("cannot index an object with a number — use a field name"),
                    QStringLiteral("объект нельзя индексировать значением типа число — нужно имя "
                                   "поля"),
                    {}};
            }
            if (JsonShapeRef field = current->field(*name)) {
                current = std::move(field);
                break;
            }
            QStringList suggestions;
            for (const auto& [fieldName, fieldShape] : current->fields)
                suggestions.append(fieldName);
            return ShapeAccessError{QStringLiteral("unknown field '") + *name + u'\'',
                                    QStringLiteral("нет поля “") + *name + u'”', suggestions};
        }
        case Kind::scalar: {
            const QString type = jsonScalarTypeName(current->type);
            const QString written = segmentText(segment);
            return ShapeAccessError{QStringLiteral("cannot index a ") + type +
                                        QStringLiteral(" value with [") + written + u']',
                                    QStringLiteral("значение типа ") + type +
                                        QStringLiteral(" нельзя индексировать через [") + written +
                                        u']',
                                    {}};
        }
        }
    }
    return std::nullopt;
}

} // namespace quorl
