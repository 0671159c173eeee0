// The record schema: parsing the schema document, the field rules and the migrations.

#include "records_schema/record_schema.h"

#include "element_parser/testing/markup_test_support.h"

#include "base/value_text.h"
#include "element_parser/functions/local_calendar.h"

#include <QStringList>

namespace quorl::testing {
namespace {

using RecordSchemaTest = MarkupTest;

// Builds a fresh map on each call, wrapping every name as a Value key. Two calls therefore never
// share a map, which matters to the tests that compare a result with the record passed in.
MapRef recordOf(std::initializer_list<std::pair<QString, Value>> entries)
{
    auto record = std::make_shared<ValueMap>();
    for (const auto& [key, value] : entries)
        record->insert(Value(key), value);
    return record;
}

// The name is only a filler: coerce() is handed the value alone, so the type is what distinguishes
// one call from another.
QuorlFieldSchema fieldOfType(const QString& type)
{
    QuorlFieldSchema field;
    field.name = QStringLiteral("f");
    field.type = type;
    return field;
}

// Runs one table of inputs through coerce(). A null result means that the value does not fit the
// type; the field rules test below shows what a record then keeps.
TEST_F(RecordSchemaTest, CoercesValuesByFieldType)
{
    struct Case {
        const char* type;
        Value input;
        Value expected; // null: cannot be coerced
    };
    // The expected instant comes from the calendar parser itself, so the date row checks that
    // coerce() agrees with parseIsoDate.
    const std::int64_t dateMillis = *parseIsoDate(u"2024-03-05T10:20:30Z"_qs);
    // The rows fix the edges of each type. Spaces around numbers and booleans are ignored, as is
    // the case of "TRUE ". Of the numbers, 0 is a valid boolean and 2 is not. A date takes ISO
    // text or milliseconds, as a number or as digits, but no boolean. The unknown type "colour"
    // lets its value through unchanged.
    const Case cases[] = {
        {"number", Value(u"42"_qs), Value(42)},
        {"number", Value(u" 2.5 "_qs), Value(2.5)},
        {"number", Value(u"forty-two"_qs), Value()},
        {"number", Value(true), Value(1)},
        {"number", Value(7), Value(7)},
        {"number", Value(std::nan("")), Value()},
        {"string", Value(3.0), Value(u"3"_qs)},
        {"string", Value(2.5), Value(u"2.5"_qs)},
        {"string", Value(false), Value(u"false"_qs)},
        {"markdown", Value::list({Value(1), Value(u"a"_qs)}), Value(u"[1,\"a\"]"_qs)},
        {"bool", Value(u"TRUE "_qs), Value(true)},
        {"bool", Value(u"no"_qs), Value()},
        {"bool", Value(0), Value(false)},
        {"bool", Value(2), Value()},
        {"date", Value(u"2024-03-05T10:20:30Z"_qs), Value(dateMillis)},
        {"date", Value(u"1700000000000"_qs), Value(std::int64_t(1700000000000))},
        {"date", Value(123), Value(123)},
        {"date", Value(u"soon"_qs), Value()},
        {"date", Value(true), Value()},
        {"colour", Value(u"red"_qs), Value(u"red"_qs)},
    };
    for (const Case& row : cases) {
        // Names the row in a failure message, since all rows share the same two expectations.
        SCOPED_TRACE(std::string(row.type) + " " + valueToText(row.input).toStdString());
        const Value coerced = fieldOfType(QString::fromUtf8(row.type)).coerce(row.input);
        // The type is checked apart from the value, so a result of another type fails here even if
        // it would compare equal.
        EXPECT_EQ(coerced.type(), row.expected.type());
        EXPECT_EQ(coerced, row.expected);
    }
}

// The expected value is local midnight built from calendar parts, so the test holds in whatever
// time zone it runs. Text ending in Z, as in the table above, names a fixed instant instead.
TEST_F(RecordSchemaTest, ADateWithoutZoneIsLocalTime)
{
    const Value coerced = fieldOfType(u"date"_qs).coerce(Value(u"2024-03-05"_qs));
    EXPECT_EQ(coerced, Value(timestampOfLocal(2024, 3, 5, 0, 0, 0)));
}

TEST_F(RecordSchemaTest, FieldRulesMoveFormerNamesFillDefaultsAndCoerce)
{
    // Each field exercises one rule: count is coerced, title takes over the value stored under
    // name, tags is filled because the key is missing, and note has a default that must give way
    // to a stored null.
    auto schema = QuorlRecordSchema::parse(u"Collection \"notes\"\n"
                                           "  Field \"count\" type:\"number\"\n"
                                           "  Field \"title\" from:\"name\"\n"
                                           "  Field \"tags\" default:[\"a\"]\n"
                                           "  Field \"note\" default:\"none\"\n"_qs);
    const QuorlCollectionSchema* notes = schema->collection(u"notes"_qs);
    ASSERT_NE(notes, nullptr);

    MapRef input = recordOf(
        {{u"count"_qs, Value(u"42"_qs)}, {u"name"_qs, Value(u"Old"_qs)}, {u"note"_qs, Value()}});
    MapRef applied = notes->apply(input);
    // A record that needs changes must come back as another map, because the caller's own record
    // may not be altered.
    ASSERT_NE(applied, input);
    EXPECT_EQ(applied->value(Value(u"count"_qs)), Value(42));
    EXPECT_EQ(applied->value(Value(u"title"_qs)), Value(u"Old"_qs));
    // Moving a value also removes its former key, so the record does not end up with the title
    // twice.
    EXPECT_FALSE(applied->contains(Value(u"name"_qs)));
    EXPECT_TRUE(applied->value(Value(u"tags"_qs)).isList());
    // An explicit null is kept; the default fills only a missing key.
    EXPECT_TRUE(applied->contains(Value(u"note"_qs)));
    EXPECT_TRUE(applied->value(Value(u"note"_qs)).isNull());
    // The input is untouched.
    EXPECT_EQ(input->value(Value(u"count"_qs)), Value(u"42"_qs));

    // Both names hold values: the new one wins and the old one stays.
    MapRef both = notes->apply(recordOf({{u"title"_qs, Value(u"New"_qs)},
                                         {u"name"_qs, Value(u"Old"_qs)},
                                         {u"count"_qs, Value(u"forty-two"_qs)},
                                         {u"tags"_qs, Value()},
                                         {u"note"_qs, Value(u"x"_qs)}}));
    EXPECT_EQ(both->value(Value(u"title"_qs)), Value(u"New"_qs));
    EXPECT_EQ(both->value(Value(u"name"_qs)), Value(u"Old"_qs));
    // Text that cannot become a number stays as it was. Writing the null that coerce() answers
    // would lose the user's data.
    EXPECT_EQ(both->value(Value(u"count"_qs)), Value(u"forty-two"_qs));
}

// The value 3 already fits its field, so there is nothing to copy. The same holds for a collection
// that the schema does not know: its records pass through as they are.
TEST_F(RecordSchemaTest, ARecordThatNeedsNoChangeIsReturnedItself)
{
    auto schema = QuorlRecordSchema::parse(u"Collection \"a\"\n  Field \"n\" type:\"number\""_qs);
    MapRef record = recordOf({{u"n"_qs, Value(3)}});
    EXPECT_EQ(schema->apply(u"a"_qs, record), record);
    EXPECT_EQ(schema->apply(u"unknown"_qs, record), record);
}

// Collections and fields count at whatever depth they appear here, below Group or Section. Entries
// without a usable name or target are dropped one by one and do not spoil their neighbours.
TEST_F(RecordSchemaTest, ParsesThroughWrappersAndSkipsInvalidEntries)
{
    auto schema = QuorlRecordSchema::parse(u"Group\n"
                                           "  Collection \"tasks\" version:\"3\"\n"
                                           "    Section\n"
                                           "      Field \"title\" type:\"string\"\n"
                                           "      Field 5\n"
                                           "    Migration\n"
                                           "    Migration to:2.9\n"
                                           "  Collection \"\"\n"
                                           "Collection \"plain\" version:\"many\"\n"_qs);
    // Three Collection elements are written, but the one with the empty name is dropped, leaving
    // "tasks" and "plain".
    ASSERT_EQ(schema->collections().size(), 2u);
    const QuorlCollectionSchema* tasks = schema->collection(u"tasks"_qs);
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(tasks->version, 3);
    ASSERT_EQ(tasks->fields.size(), 1u);
    EXPECT_EQ(tasks->fields[0].type, u"string"_qs);
    ASSERT_EQ(tasks->migrations.size(), 1u);
    // The fraction is cut off, not rounded: 2.9 becomes 2. The Migration without a target is the
    // one missing from the list.
    EXPECT_EQ(tasks->migrations[0].to, 2);
    // A migration with no Each below it still counts, just without a callback.
    EXPECT_EQ(tasks->migrations[0].callback, nullptr);
    // A version that is not a number falls back to 1.
    EXPECT_EQ(schema->collection(u"plain"_qs)->version, 1);
}

// The later definition replaces the earlier one as a whole. Nothing is merged, so field "x" of the
// first "a" is gone and the count is two names, not three elements.
TEST_F(RecordSchemaTest, ALaterCollectionOfTheSameNameWins)
{
    auto schema = QuorlRecordSchema::parse(u"Collection \"a\" version:2\n"
                                           "  Field \"x\"\n"
                                           "Collection \"b\"\n"
                                           "Collection \"a\" version:5\n"_qs);
    ASSERT_EQ(schema->collections().size(), 2u);
    EXPECT_EQ(schema->collection(u"a"_qs)->version, 5);
    EXPECT_TRUE(schema->collection(u"a"_qs)->fields.empty());
}

TEST_F(RecordSchemaTest, BrokenOrEmptyDocumentsGiveTheEmptySchema)
{
    for (const QString& text : {u""_qs, u"Text 'no collections'"_qs, u"Collection \"a\" x:{"_qs}) {
        SCOPED_TRACE(text.toStdString());
        auto schema = QuorlRecordSchema::parse(text);
        // The third text breaks off inside its x:{ value. Both outcomes are accepted for it: no
        // collections at all, or a collection "a" recovered from the part before the break.
        EXPECT_TRUE(schema->isEmpty() || schema->collection(u"a"_qs) != nullptr);
    }
    // Empty text must give a result equal to empty() itself, which is stricter than merely holding
    // no collections.
    EXPECT_EQ(QuorlRecordSchema::parse(u""_qs), QuorlRecordSchema::empty());
}

// The document lists target 3 before target 2, so the order checked here can only come from
// sorting. The Each below Wrapper also shows that a callback need not be a direct child.
TEST_F(RecordSchemaTest, MigrationsRunInAscendingTargetOrder)
{
    auto schema =
        QuorlRecordSchema::parse(u"Collection \"notes\" version:3\n"
                                 "  Migration to:3\n"
                                 "    Each (r){ put(r, 'trail', r['trail'] + '3') }\n"
                                 "  Migration to:2\n"
                                 "    Wrapper\n"
                                 "      Each (r){ put(r, 'trail', r['trail'] + '2') }\n"_qs);
    const QuorlCollectionSchema* notes = schema->collection(u"notes"_qs);
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(notes->migrations.size(), 2u);
    EXPECT_EQ(notes->migrations[0].to, 2);
    EXPECT_EQ(notes->migrations[1].to, 3);

    MapRef record = recordOf({{u"trail"_qs, Value(u"1"_qs)}});
    QStringList errors;
    auto sink = [&](const QString& message) { errors << message; };
    // Each result is the next migration's input. The trail grows from "1" to "12" to "123";
    // running in document order would give "132".
    for (const QuorlMigration& migration : notes->migrations)
        record = migration.apply(record, sink);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u"; "_qs).toStdString();
    EXPECT_EQ(record->value(Value(u"trail"_qs)), Value(u"123"_qs));
}

// The callback answers 7, which cannot stand in for a record. The original record comes back, and
// the message names both the target version and the type that was returned.
TEST_F(RecordSchemaTest, AMigrationThatReturnsNoRecordIsReportedAndChangesNothing)
{
    auto schema = QuorlRecordSchema::parse(u"Collection \"notes\" version:2\n"
                                           "  Migration to:2\n"
                                           "    Each (r){ 7 }\n"_qs);
    // The reference points into the schema's own list, so the schema has to stay alive while the
    // migration is used.
    const QuorlMigration& migration = schema->collection(u"notes"_qs)->migrations.at(0);
    MapRef record = recordOf({{u"id"_qs, Value(u"a"_qs)}});
    QStringList errors;
    MapRef result = migration.apply(record, [&](const QString& message) { errors << message; });
    EXPECT_EQ(result, record);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], u"Migration to:2 returned int, not a record"_qs);
}

// The callback's map has the integer key 1. After copying, the entry is found under the text "1",
// next to "id", which was text from the start.
TEST_F(RecordSchemaTest, AMigrationResultIsCopiedWithTextKeys)
{
    auto schema = QuorlRecordSchema::parse(u"Collection \"n\" version:2\n"
                                           "  Migration to:2\n"
                                           "    Each (r){ mapOf(1, 'one', 'id', r['id']) }\n"_qs);
    const QuorlMigration& migration = schema->collection(u"n"_qs)->migrations.at(0);
    MapRef result = migration.apply(recordOf({{u"id"_qs, Value(u"a"_qs)}}), {});
    EXPECT_EQ(result->value(Value(u"1"_qs)), Value(u"one"_qs));
    EXPECT_EQ(result->value(Value(u"id"_qs)), Value(u"a"_qs));
}

// Checks the size of the result and the last name, c9999, so a parse that stopped early or lost
// entries would show.
TEST_F(RecordSchemaTest, TenThousandCollectionsParse)
{
    QString text;
    for (int i = 0; i < 10000; ++i)
        text += u"Collection \"c%1\" version:2\n  Field \"f\" type:\"number\"\n"_qs.arg(i);
    auto schema = QuorlRecordSchema::parse(text);
    EXPECT_EQ(schema->collections().size(), 10000u);
    EXPECT_EQ(schema->collection(u"c9999"_qs)->version, 2);
}

} // namespace
} // namespace quorl::testing
