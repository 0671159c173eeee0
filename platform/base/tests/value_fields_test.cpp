/*
 * Checks the helpers that read typed fields out of a ValueMap, in two families. The lenient
 * readers take a Value, usually fetched with field(), and treat a missing field and a wrong type
 * alike, giving nothing or a fallback. The strict readers take the map and the key and keep the
 * two apart: absence is a successful read with nothing in it, a wrong type is an error carrying
 * the value found. The last test turns such an error into the caller's own with map_error.
 */
#include "base/result.h"
#include "base/value_fields.h"
#include "base/value_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorl {
namespace {

using namespace value_fields;

// Inserts the pairs in the order given, so the map iterates in that order. A key given twice would
// keep its first place and take the later value.
ValueMap mapWith(std::initializer_list<std::pair<const char16_t*, Value>> entries)
{
    ValueMap map;
    for (const auto& [key, value] : entries)
        map.insert(Value(key), value);
    return map;
}

TEST(ValueFieldsTest, LenientReadersGiveTheValueOfTheWantedTypeAndNothingElse)
{
    const ValueMap map =
        mapWith({{u"title", Value(u"Site")},
                 {u"empty", Value(u"")},
                 {u"count", Value(3)},
                 {u"ratio", Value(0.5)},
                 {u"on", Value(true)},
                 {u"tags", Value::list({Value(u"a"), Value(u""), Value(1), Value(u"b")})}});
    EXPECT_EQ(field(map, u"title"), Value(u"Site"));
    EXPECT_TRUE(field(map, u"missing").isNull());

    EXPECT_EQ(textOf(field(map, u"title")), QStringLiteral("Site"));
    // The int 3 is not turned into the text "3": a reader converts nothing across kinds.
    EXPECT_EQ(textOf(field(map, u"count")), std::nullopt);
    EXPECT_EQ(nonEmptyTextOf(field(map, u"empty")), std::nullopt);
    EXPECT_EQ(textOr(field(map, u"missing"), QStringLiteral("?")), QStringLiteral("?"));
    // Of the four items the empty text and the int are passed over, and the rest keep their order.
    EXPECT_EQ(nonEmptyTextsOf(field(map, u"tags")),
              QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // A single text is not taken for a list of one.
    EXPECT_TRUE(nonEmptyTextsOf(field(map, u"title")).isEmpty());

    EXPECT_EQ(boolOf(field(map, u"on")), true);
    EXPECT_EQ(boolOf(field(map, u"count")), std::nullopt);
    EXPECT_TRUE(boolOr(field(map, u"missing"), true));
    EXPECT_FALSE(boolOr(Value(u"true"), false)) << "a text is not a bool";

    // Ints count as numbers here and are widened to double.
    EXPECT_EQ(numberOf(field(map, u"count")), 3.0);
    EXPECT_EQ(numberOf(field(map, u"ratio")), 0.5);
    EXPECT_EQ(numberOf(field(map, u"title")), std::nullopt);

    EXPECT_EQ(value_fields::mapOf(field(map, u"title")), nullptr);
    // A null pointer means "not a map", so a map without entries must still give a pointer.
    EXPECT_NE(value_fields::mapOf(Value::map()), nullptr);
    ASSERT_NE(listOf(field(map, u"tags")), nullptr);
    EXPECT_EQ(listOf(field(map, u"tags"))->size(), 4u);
}

TEST(ValueFieldsTest, IntegersFromNumbers)
{
    // One value with the answers of three readers: truncatedInteger gives nothing for a number it
    // cannot hold, while the saturated readers give the nearest limit, and 0 for NaN. A value that
    // is no number gives nothing in all three.
    struct Case {
        const char* name;
        Value value;
        std::optional<std::int64_t> truncated;
        std::optional<std::int64_t> saturated;
        std::optional<int> saturatedInt;
    };
    const double inf = std::numeric_limits<double>::infinity();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr int kIntMax = std::numeric_limits<int>::max();
    constexpr int kIntMin = std::numeric_limits<int>::min();
    // 2^63 is one more than kMax, so it has no truncated value, whereas -2^63 is exactly kMin and
    // passes. 2^40 fits 64 bits and is cut only for int.
    const Case cases[] = {
        {"an int stays", Value(42), 42, 42, 42},
        {"a fraction truncates towards zero", Value(-2.7), -2, -2, -2},
        {"2^63 is past the range", Value(9223372036854775808.0), std::nullopt, kMax, kIntMax},
        {"-2^63 is inside it", Value(-9223372036854775808.0), kMin, kMin, kIntMin},
        {"infinity", Value(-inf), std::nullopt, kMin, kIntMin},
        {"NaN", Value(std::nan("")), std::nullopt, 0, 0},
        {"an int past int's range", Value(std::int64_t(1) << 40), std::int64_t(1) << 40,
         std::int64_t(1) << 40, kIntMax},
        {"a text is no number", Value(u"12"), std::nullopt, std::nullopt, std::nullopt},
        {"null", Value(), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the row in any failure below, as the checks do not print it themselves.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(truncatedInteger(c.value), c.truncated);
        EXPECT_EQ(saturatedInt64(c.value), c.saturated);
        EXPECT_EQ(saturatedInt(c.value), c.saturatedInt);
    }
}

// What a strict read gave, failing the test on a mismatch.
template <class T> std::optional<T> accepted(const FieldRead<T>& read)
{
    // A FieldRead has two layers: the outer one tells whether the type was right, the inner
    // optional whether the field was there. EXPECT is used because ASSERT cannot return from a
    // function that has a result; after a mismatch the caller gets an empty optional.
    EXPECT_TRUE(read.has_value()) << "a mismatch";
    return read.value_or(std::nullopt);
}

TEST(ValueFieldsTest, StrictReadersTellAbsentFromWrongType)
{
    const ValueMap map = mapWith({{u"name", Value(u"a")},
                                  {u"nothing", Value()},
                                  {u"count", Value(2)},
                                  {u"width", Value(2.0)},
                                  {u"on", Value(false)},
                                  {u"items", Value::list()},
                                  {u"inner", Value::map()}});
    EXPECT_EQ(accepted(optionalText(map, u"name")), std::optional<QString>(QStringLiteral("a")));
    EXPECT_EQ(accepted(optionalText(map, u"missing")), std::optional<QString>());
    EXPECT_EQ(accepted(optionalText(map, u"nothing")), std::optional<QString>())
        << "null counts as absent";

    const FieldRead<QString> wrong = optionalText(map, u"count");
    ASSERT_FALSE(wrong.has_value());
    // The error holds the offending value itself, so a caller can name its type in a message.
    EXPECT_EQ(wrong.error().found, Value(2));

    EXPECT_EQ(accepted(optionalInt(map, u"count")), std::optional<std::int64_t>(2));
    // optionalInt goes by the stored type and refuses 2.0, while optionalNumber below accepts both
    // 2 and 2.0.
    EXPECT_FALSE(optionalInt(map, u"width").has_value()) << "an integral double is no int";
    EXPECT_EQ(accepted(optionalNumber(map, u"count")), std::optional<double>(2.0));
    EXPECT_EQ(accepted(optionalNumber(map, u"width")), std::optional<double>(2.0));
    EXPECT_EQ(accepted(optionalBool(map, u"on")), std::optional<bool>(false));
    EXPECT_FALSE(optionalBool(map, u"name").has_value());
    ASSERT_TRUE(optionalList(map, u"items").has_value());
    // value() opens the read and the star opens the optional inside it, which leaves the pointer
    // to the list.
    EXPECT_NE(*optionalList(map, u"items").value(), nullptr);
    EXPECT_FALSE(optionalList(map, u"inner").has_value());
    ASSERT_TRUE(optionalMap(map, u"inner").has_value());
    // The read succeeds, and it is the optional inside that is empty.
    EXPECT_FALSE(optionalMap(map, u"missing").value().has_value());
}

TEST(ValueFieldsTest, MismatchBecomesTheCallersError)
{
    const ValueMap map = mapWith({{u"title", Value(7)}});
    const Result<std::optional<QString>> read =
        optionalText(map, u"title").map_error([](const FieldMismatch& wrong) {
            return Error(QStringLiteral("state.format"),
                         QStringLiteral("\"title\" must be a text, got ") +
                             typeDisplayName(wrong.found));
        });
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, QStringLiteral("state.format"));
    EXPECT_EQ(read.error().message, QStringLiteral("\"title\" must be a text, got int"));
}

} // namespace
} // namespace quorl
