/*
 * Checks Value, which can hold null, a bool, a number, a text, a duration, a list, a map or a host
 * object, and ValueMap, which maps Values to Values in insertion order. The first tests fix
 * equality, hashing and type names, on which the key lookup and the reports rest. The map tests
 * then take maps with and without built-in room through growth, copies, moves and removal, with
 * host objects that count their living instances to show lost or doubly held entries. The last
 * test covers what the accessors do on a value of another type.
 */
#include "base/log_sink.h"
#include "base/value.h"
#include "base/value_map.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorl {
namespace {

// The smallest possible host object. It has no state, so two of them can differ only by identity,
// and its typeName() is what a report shows for it.
class Thing final : public HostObject {
public:
    QString typeName() const override { return QStringLiteral("Thing"); }
};

TEST(ValueEquality, NumbersCompareByValueAcrossIntAndDouble)
{
    struct Case {
        const char* name;
        Value a;
        Value b;
        bool equal;
    };
    const std::int64_t big = (std::int64_t(1) << 53) + 1; // not representable as a double
    // double(big) rounds to 2^53, so a comparison that first converted the int to double would
    // call 2^53 + 1 equal to it. The rows around 2^63 guard the other end in the same way: the
    // largest std::int64_t would round up to 2^63.
    const Case cases[] = {
        {"int equals integral double", Value(1), Value(1.0), true},
        {"int differs from fraction", Value(1), Value(1.5), false},
        {"zero equals negative zero", Value(0), Value(-0.0), true},
        {"2^53+1 is not the nearest double", Value(big), Value(double(big)), false},
        {"2^53 equals its double", Value(big - 1), Value(double(big - 1)), true},
        {"int64 max is not 2^63", Value(std::numeric_limits<std::int64_t>::max()),
         Value(9223372036854775808.0), false},
        {"int64 min equals -2^63", Value(std::numeric_limits<std::int64_t>::min()),
         Value(-9223372036854775808.0), true},
        {"NaN is not NaN", Value(std::nan("")), Value(std::nan("")), false},
        {"text by content", Value(u"ab"), Value(QStringLiteral("ab")), true},
        {"text is not a number", Value(u"1"), Value(1), false},
        {"null equals null", Value(), Value(nullptr), true},
        {"bool is not int", Value(true), Value(1), false},
        {"durations by length", Value(Duration{500}), Value(Duration{500}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        // Equality must not depend on which side holds the int and which the double.
        EXPECT_EQ(c.b == c.a, c.equal) << c.name;
        if (c.equal) {
            // Equal values need equal hashes, or a map could not find the key 1 when asked for
            // 1.0. Unequal values may collide, so their hashes are not compared.
            EXPECT_EQ(c.a.hash(), c.b.hash()) << c.name;
        }
    }
}

TEST(ValueEquality, CollectionsAndHostObjectsCompareByIdentity)
{
    const Value a = Value::list({Value(1)});
    const Value b = Value::list({Value(1)});
    const Value aliasOfA = a;
    EXPECT_NE(a, b);
    EXPECT_EQ(a, aliasOfA);
    // The value is const, but that covers only the reference it holds; the list behind it can
    // still be changed and shows the change through every alias.
    aliasOfA.toList()->push_back(Value(2));
    EXPECT_EQ(a.toList()->size(), 2u) << "lists are shared by reference";

    EXPECT_NE(Value::map(), Value::map());
    const Value thing(std::make_shared<Thing>());
    // Wrapping the same object a second time gives an equal value, since the object's identity
    // counts and not the wrapper.
    EXPECT_EQ(thing, Value(thing.toHost()));
    EXPECT_NE(thing, Value(std::make_shared<Thing>()));
}

TEST(ValueTypeNames, DisplayNamesUsedInReports)
{
    EXPECT_EQ(typeDisplayName(Value()), u"Null");
    EXPECT_EQ(typeDisplayName(Value(1)), u"int");
    EXPECT_EQ(typeDisplayName(Value(1.0)), u"double");
    EXPECT_EQ(typeDisplayName(Value(false)), u"bool");
    EXPECT_EQ(typeDisplayName(Value(u"x")), u"String");
    EXPECT_EQ(typeDisplayName(Value::list()), u"List");
    EXPECT_EQ(typeDisplayName(Value::map()), u"Map");
    EXPECT_EQ(typeDisplayName(Value(std::make_shared<Thing>())), u"Thing");
}

TEST(ValueMapOrder, KeepsFirstInsertionOrderAndReplacesInPlace)
{
    // Enough keys to cross from linear search to the hash index.
    ValueMap map;
    for (int i = 0; i < 20; ++i)
        map.insert(Value(QString::number(i)), Value(i));
    map.insert(Value(u"3"), Value(u"three"));
    // The int 1 and the text "1" are different keys, so this adds the 21st entry, while the insert
    // above only replaced a value.
    map.insert(Value(1), Value(u"int one"));
    EXPECT_EQ(map.size(), 21u);
    EXPECT_EQ(map.at(3).second, Value(u"three"));
    EXPECT_EQ(map.value(Value(1.0)), Value(u"int one")) << "1.0 finds the key 1";

    EXPECT_TRUE(map.remove(Value(u"0")));
    EXPECT_FALSE(map.remove(Value(u"0")));
    // Removing the first entry moves the others down one place, so positions remembered for the
    // keys have to follow.
    EXPECT_EQ(map.at(0).first, Value(u"1"));
    EXPECT_EQ(map.value(Value(u"19")), Value(19)) << "index stays right after removal";
    EXPECT_TRUE(map.value(Value(u"missing")).isNull());

    // A copied map has entries of its own, unlike a copied Value that holds a map.
    ValueMap copy = map;
    copy.insert(Value(u"new"), Value(true));
    EXPECT_FALSE(map.contains(Value(u"new")));
    EXPECT_TRUE(copy.contains(Value(u"19")));
}

TEST(ValueMapOrder, NanKeyCanBeFoundAgain)
{
    ValueMap map;
    map.insert(Value(std::nan("")), Value(1));
    // NaN is unequal to itself as a value, but as a key it has to match. Otherwise this insert
    // would add a second entry, and neither could be looked up again.
    map.insert(Value(std::nan("")), Value(2));
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.value(Value(std::nan(""))), Value(2));
}

// Counts its living instances, so that a test sees every entry destroyed exactly once.
class Counted final : public HostObject {
public:
    explicit Counted(int& living)
        : m_living(living)
    {
        ++m_living;
    }
    ~Counted() override { --m_living; }
    QString typeName() const override { return QStringLiteral("Counted"); }

private:
    // Refers to a counter owned by the test, which must outlive every instance. That is why the
    // tests declare it outside the block that holds their maps.
    int& m_living;
};

// Joins the keys in iteration order, so that one comparison covers which keys there are and how
// they are ordered. It is meant for text keys: toString() on a key of another type would give an
// empty text.
QString keysOf(const ValueMap& map)
{
    QStringList keys;
    for (const auto& [key, value] : map)
        keys << key.toString();
    return keys.join(u',');
}

TEST(ValueMapRoom, MapsWithRoomBehaveAsAnyMapThroughGrowthCopyAndMove)
{
    // Capacities without room, inside the room, at its largest and past it; each map is filled
    // past its capacity, so its entries also move out of the room.
    for (const std::size_t capacity : {0u, 1u, 3u, 16u, 17u, 40u}) {
        SCOPED_TRACE(capacity);
        int living = 0;
        {
            const MapRef map = ValueMap::withRoom(capacity);
            const std::size_t count = capacity + 3;
            QStringList expected;
            for (std::size_t i = 0; i < count; ++i) {
                const QString key = QString::number(i);
                // insertNew is used here only for keys not yet in the map and while the promised
                // capacity lasts. The three entries beyond it go through insert, which has to make
                // the map grow.
                if (i < capacity)
                    map->insertNew(Value(key), Value(std::make_shared<Counted>(living)));
                else
                    map->insert(Value(key), Value(std::make_shared<Counted>(living)));
                expected << key;
            }
            // The key is already there, so its object is replaced: one is created and one let go.
            // The number of living objects stays at count, and the order of the keys does not
            // change.
            map->insert(Value(u"0"_qs), Value(std::make_shared<Counted>(living)));
            EXPECT_EQ(keysOf(*map), expected.join(u','));
            EXPECT_EQ(living, int(count));
            EXPECT_TRUE(map->value(Value(QString::number(count - 1))).isHost());

            ValueMap copy = *map;
            copy.insert(Value(u"copy"_qs), Value(1));
            EXPECT_FALSE(map->contains(Value(u"copy"_qs)));
            // The object under "1" lives on after this, because the copy still holds it.
            EXPECT_TRUE(map->remove(Value(u"1"_qs)));
            EXPECT_TRUE(copy.contains(Value(u"1"_qs)));
            EXPECT_EQ(living, int(count)) << "the copy shares the host objects";

            ValueMap moved = std::move(*map);
            EXPECT_TRUE(map->empty());
            EXPECT_EQ(moved.size(), count - 1);
            // Host objects compare by identity, so this holds only if the moved map and the copy
            // refer to the very same object.
            EXPECT_EQ(moved.value(Value(QString::number(count - 1))),
                      copy.value(Value(QString::number(count - 1))));
            // Gives the moved-from map an entry again, which shows it is still usable. The move
            // assignment that follows must let this object go, or the count after clear() would be
            // one too high.
            map->insert(Value(u"again"_qs), Value(std::make_shared<Counted>(living)));
            *map = std::move(moved);
            EXPECT_EQ(map->size(), count - 1);
            EXPECT_FALSE(map->contains(Value(u"again"_qs)));
            map->clear();
            EXPECT_EQ(living, int(count)) << "the copy still holds every object";
        }
        // The map and its copies are gone, so anything above zero is an entry that was never
        // destroyed, and anything below is one destroyed twice.
        EXPECT_EQ(living, 0);
    }
}

TEST(ValueMapGrowth, MapsBuiltByInsertKeepEveryEntryAcrossEachGrowthStep)
{
    // Up to 70 entries, from no room and from a room of 3: through each step the entry array grows
    // by and past the size where keys get an index. After each insert every key is found with its
    // value, in order; then entries are replaced, removed and put back, and copies and moves taken
    // at that size stay apart from the map.
    for (const std::size_t room : {0u, 3u}) {
        SCOPED_TRACE(room);
        int living = 0;
        {
            const MapRef map = room == 0 ? std::make_shared<ValueMap>() : ValueMap::withRoom(room);
            QStringList order;
            for (int i = 0; i < 70; ++i) {
                map->insert(Value(QString::number(i)), Value(std::make_shared<Counted>(living)));
                order << QString::number(i);
                ASSERT_EQ(map->size(), std::size_t(i + 1));
                // Looks up all earlier keys after each insert, not just the new one, because a
                // growth step that loses an entry or leaves the index stale harms the older keys.
                for (int k = 0; k <= i; ++k)
                    ASSERT_TRUE(map->contains(Value(QString::number(k)))) << i << ' ' << k;
                ASSERT_EQ(keysOf(*map), order.join(u','));
            }
            EXPECT_EQ(living, 70);

            // The new value is a plain int, so the object that was under "5" is let go and 69
            // remain.
            map->insert(Value(u"5"_qs), Value(5));
            EXPECT_EQ(living, 69) << "the replaced value is let go";
            EXPECT_EQ(map->at(5).second, Value(5)) << "a replaced key keeps its place";
            const ValueMap copy = *map;
            // Removes 0, 3, 6 and so on up to 69, which are 24 keys and leave 46. The copy was
            // taken before and keeps all 70.
            for (int i = 0; i < 70; i += 3)
                EXPECT_TRUE(map->remove(Value(QString::number(i))));
            EXPECT_EQ(map->size(), 70u - 24u);
            EXPECT_EQ(copy.size(), 70u);
            EXPECT_EQ(copy.value(Value(u"5"_qs)), Value(5));
            for (int i = 0; i < 70; ++i)
                EXPECT_EQ(map->contains(Value(QString::number(i))), i % 3 != 0) << i;
            // The key was removed in the loop above, so it counts as new and goes to the end
            // instead of back to its old first place.
            map->insert(Value(u"0"_qs), Value(0));
            EXPECT_EQ(map->at(map->size() - 1).first, Value(u"0"_qs)) << "put back at the end";

            ValueMap moved = std::move(*map);
            EXPECT_TRUE(map->empty());
            EXPECT_EQ(moved.value(Value(u"0"_qs)), Value(0));
            // 68 is not a multiple of 3, so its entry was never removed and still holds its
            // original object.
            EXPECT_TRUE(moved.value(Value(u"68"_qs)).isHost());
        }
        EXPECT_EQ(living, 0);
    }
}

TEST(ValueMapRoom, EntriesInTheRoomAreDestroyedWithTheMap)
{
    int living = 0;
    {
        const MapRef small = ValueMap::withRoom(3);
        small->insertNew(Value(u"a"_qs), Value(std::make_shared<Counted>(living)));
        // This object sits inside a list, so it is counted out only if destroying the entry also
        // releases what the list holds.
        small->insertNew(Value(u"b"_qs), Value::list({Value(std::make_shared<Counted>(living))}));
        const MapRef moved = std::make_shared<ValueMap>(std::move(*small));
        EXPECT_EQ(keysOf(*moved), u"a,b");
        // A map that holds the map it came from is let go with it.
        moved->insert(Value(u"self"_qs), Value(small));
        // Now each map holds the other through a shared reference.
        small->insertNew(Value(u"back"_qs), Value(moved));
        EXPECT_EQ(living, 2);
        // Breaks that circle. Without it the two maps would keep each other alive past the end of
        // the block and the count would stay at 2.
        small->clear();
    }
    EXPECT_EQ(living, 0);
}

// A map with room as a member (an element's parameters): assigning into it, copying it and moving
// out of it, in and past its room, gives what a plain map gives, and each value is let go once.
TEST(ValueMapRoom, MemberRoomTakesAssignedEntriesAsAPlainMapDoes)
{
    struct Case {
        std::size_t held;   // entries the room map has before the assignment
        std::size_t copied; // entries of the map assigned to it
    };
    // The room takes two entries. The pairs cover assignments that fit, such as {2, 2}, ones that
    // outgrow it, such as {0, 3} and {1, 4}, and {3, 1}, where the map is already past its room
    // and then gets a single entry.
    const Case cases[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 5}, {1, 1}, {2, 2}, {3, 1}, {1, 4}};
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.held << " held, " << test.copied << " copied");
        int living = 0;
        {
            ValueMap source;
            QStringList sourceKeys;
            for (std::size_t i = 0; i < test.copied; ++i) {
                source.insert(Value(u"s" + QString::number(i)),
                              Value(std::make_shared<Counted>(living)));
                sourceKeys << u"s" + QString::number(i);
            }
            ValueMapWithRoom<2> room;
            ValueMap plain;
            for (std::size_t i = 0; i < test.held; ++i) {
                room.insert(Value(u"h" + QString::number(i)),
                            Value(std::make_shared<Counted>(living)));
                // The plain map gets ints instead of counted objects, so the count reflects only
                // the source and the map with room.
                plain.insert(Value(u"h" + QString::number(i)), Value(1));
            }
            // Assignment replaces the old entries instead of adding to them. With 3 held and 1
            // copied, four objects live before this line and one after it, which the room map
            // shares with the source.
            room = source;
            plain = source;
            EXPECT_EQ(keysOf(room), sourceKeys.join(u','));
            EXPECT_EQ(keysOf(room), keysOf(plain));
            EXPECT_EQ(living, int(test.copied)) << "the copy shares the source's values";
            EXPECT_EQ(keysOf(source), sourceKeys.join(u',')) << "the source is left as it was";

            room.insert(Value(u"later"_qs), Value(std::make_shared<Counted>(living)));
            if (test.copied > 0) {
                // Only the room map's entry changes. The source still holds the object under "s0",
                // so the count of living objects does not drop.
                room.insert(Value(u"s0"_qs), Value(7));
                EXPECT_EQ(room.value(Value(u"s0"_qs)), Value(7)) << "a copied key is replaced";
            }
            // Replacing "s0" after "later" was added does not move it, so "later" is still last.
            EXPECT_EQ(room.at(room.size() - 1).first, Value(u"later"_qs));
            EXPECT_EQ(room.size(), test.copied + 1);
            EXPECT_FALSE(source.contains(Value(u"later"_qs)));

            ValueMap moved = std::move(room);
            // A move has to leave the map empty and not merely valid, as the code below fills it
            // again.
            EXPECT_TRUE(room.empty());
            EXPECT_TRUE(moved.value(Value(u"later"_qs)).isHost());
            room = source;
            EXPECT_EQ(keysOf(room), sourceKeys.join(u','))
                << "the emptied room takes entries again";

            // Moved from one room to another, as mounting takes an element's raw values.
            ValueMapWithRoom<2> taken;
            taken = std::move(room);
            // Clearing the moved-from map must not reach the entries that now belong to the other
            // one.
            room.clear();
            EXPECT_EQ(keysOf(taken), sourceKeys.join(u','));
            EXPECT_TRUE(room.empty());
            room.insert(Value(u"after"_qs), Value(std::make_shared<Counted>(living)));
            EXPECT_EQ(keysOf(room), u"after");
            // The source's objects are shared and count once each, "later" is held by the first
            // moved map, and "after" by the room. With one copied entry that makes three.
            EXPECT_EQ(living, int(test.copied) + 2) << "moved values are not copies";
        }
        EXPECT_EQ(living, 0);
    }
}

// The sink is a plain function with no state of its own, so what it collects has to live outside
// the test, and the test clears it before use.
QStringList g_accessorLog;

// Stores each report as its tag, a space and its message, leaving out the level. The tag "check"
// thus becomes the start of the lines compared below.
void collectAccessorLog(LogLevel, QStringView tag, QStringView message)
{
    g_accessorLog << tag + u' ' + message;
}

TEST(ValueAccessors, WrongTypeLogsAndGivesAnEmptyValueInsteadOfThrowing)
{
    g_accessorLog.clear();
    // Keeps the sink that was set before, so that it can be put back once the calls are done.
    const LogSink previous = setLogSink(collectAccessorLog);
    const Value text(u"1");
    // The text "1" gives 0 and not 1: an accessor hands out what is stored and does not parse.
    EXPECT_EQ(text.toInt(), 0);
    EXPECT_FALSE(Value(1).toBool());
    EXPECT_TRUE(Value(1).toString().isEmpty());
    EXPECT_EQ(Value(1.5).toDuration(), Duration{});
    EXPECT_FALSE(Value(1).toHost());
    const ListRef stray = Value(1).toList();
    // The result must be a real list and not null, because callers go on to use it without a
    // check, as the next line does.
    ASSERT_TRUE(stray);
    stray->push_back(Value(2));
    // The item added above went into a list that belongs to no value, so it must not turn up here.
    EXPECT_TRUE(Value(1).toList()->empty()) << "each stand-in collection is fresh";
    EXPECT_TRUE(Value().toMap()->empty());
    setLogSink(previous);

    // One report for each wrong call: toInt, toBool, toString, toDuration, toHost, toList twice
    // and toMap. Null has a type name in the reports as well, which the last one shows.
    ASSERT_EQ(g_accessorLog.size(), 8);
    EXPECT_TRUE(
        g_accessorLog[0].startsWith(u"check Value::toInt() called on a value of type String"))
        << g_accessorLog[0].toStdString();
    EXPECT_TRUE(g_accessorLog[7].startsWith(u"check Value::toMap() called on a value of type Null"))
        << g_accessorLog[7].toStdString();
}

} // namespace
} // namespace quorl
