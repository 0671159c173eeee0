#include "web_render/ordered_text_map.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <utility>

namespace quorl {
namespace {

// The names in the map's order, "name=value" each.
QStringList entriesOf(const OrderedTextMap& map)
{
    QStringList entries;
    for (const auto& [name, value] : map)
        entries.append(name + u'=' + value);
    return entries;
}

// A map of `count` entries "n0=v0", "n1=v1", ...: few stay inside the map, more move to the heap.
OrderedTextMap numbered(int count)
{
    OrderedTextMap map;
    for (int i = 0; i < count; ++i)
        map.set(u"n"_qs + QString::number(i), u"v"_qs + QString::number(i));
    return map;
}

QStringList numberedEntries(int count)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries.append(u"n%1=v%1"_qs.arg(i));
    return entries;
}

// Every operation at sizes on both sides of the inline room and of a heap block's doubling.
class OrderedTextMapSizes : public ::testing::TestWithParam<int> {};

TEST_P(OrderedTextMapSizes, KeepsFirstInsertionOrderThroughReplaceAndRemove)
{
    const int count = GetParam();
    OrderedTextMap map = numbered(count);
    EXPECT_EQ(map.size(), std::size_t(count));
    EXPECT_EQ(entriesOf(map), numberedEntries(count));

    // A replaced entry keeps its place; setDefault changes nothing that is there.
    map.set(u"n0"_qs, u"first"_qs);
    map.setDefault(u"n0"_qs, u"ignored"_qs);
    map.setDefault(u"extra"_qs, u"last"_qs);
    QStringList expected = numberedEntries(count);
    if (count > 0)
        expected[0] = u"n0=first"_qs;
    else
        expected.prepend(u"n0=first"_qs);
    expected.append(u"extra=last"_qs);
    EXPECT_EQ(entriesOf(map), expected);

    // Removing keeps the others' order.
    EXPECT_TRUE(map.remove(u"n0"));
    EXPECT_FALSE(map.remove(u"n0"));
    expected.removeFirst();
    EXPECT_EQ(entriesOf(map), expected);
    EXPECT_EQ(map.find(u"n0"), nullptr);
    EXPECT_EQ(map.value(u"extra"), u"last");
    EXPECT_EQ(map.value(u"absent"), QString());
}

TEST_P(OrderedTextMapSizes, CopiesAreDeepAndMovesLeaveAnEmptyMap)
{
    const int count = GetParam();
    OrderedTextMap original = numbered(count);

    OrderedTextMap copy = original;
    copy.set(u"added"_qs, u"x"_qs);
    EXPECT_EQ(entriesOf(original), numberedEntries(count));
    EXPECT_FALSE(original.contains(u"added"));
    EXPECT_FALSE(original == copy);

    OrderedTextMap assigned = numbered(3);
    assigned = original;
    EXPECT_TRUE(assigned == original);

    OrderedTextMap moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.begin(), copy.end());
    EXPECT_TRUE(moved.contains(u"added"));
    EXPECT_EQ(moved.size(), std::size_t(count + 1));

    // A moved-from map is usable again, and a map moved onto a larger one replaces it.
    copy.set(u"again"_qs, u"y"_qs);
    EXPECT_EQ(entriesOf(copy), QStringList{u"again=y"_qs});
    OrderedTextMap target = numbered(20);
    target = std::move(moved);
    EXPECT_EQ(target.size(), std::size_t(count + 1));
    EXPECT_EQ(target.value(u"added"), u"x");
    EXPECT_TRUE(moved.empty());

    // Self-assignment keeps the entries.
    OrderedTextMap& alias = target;
    target = alias;
    EXPECT_EQ(target.size(), std::size_t(count + 1));
}

// Rows of static text set all at once behave as the same rows set one by one: new names go to the
// end, a name the map holds keeps its place with the new value, lookups find every row, and the map
// grows past its inline room and past a reserved block.
TEST_P(OrderedTextMapSizes, FixedRowsSetAsOneByOne)
{
    static constexpr OrderedTextMap::StaticEntry rows[] = {
        OrderedTextMap::fixed(u"n1", u"one"),   OrderedTextMap::fixed(u"width", u"100%"),
        OrderedTextMap::fixed(u"n0", u"zero"),  OrderedTextMap::fixed(u"color", u"red"),
        OrderedTextMap::fixed(u"margin", u"0"), OrderedTextMap::fixed(u"", u"empty")};
    OrderedTextMap bulk = numbered(GetParam());
    OrderedTextMap single = numbered(GetParam());
    if (GetParam() % 2 == 1)
        bulk.reserve(std::size_t(GetParam()) + 2);
    bulk.setAll(rows);
    for (const OrderedTextMap::StaticEntry& row : rows)
        single.set(QString::fromUtf16(row.name.data(), qsizetype(row.name.size())),
                   QString::fromUtf16(row.value.data(), qsizetype(row.value.size())));
    EXPECT_EQ(entriesOf(bulk), entriesOf(single));
    EXPECT_EQ(bulk.value(u"color"), u"red");
    EXPECT_EQ(bulk.value(u""), u"empty");
    EXPECT_TRUE(bulk.remove(u"width"));
    EXPECT_FALSE(bulk.contains(u"width"));
    // A fixed text changed through the map is a copy of its own.
    bulk.set(u"margin"_qs, bulk.value(u"margin") + u"px");
    EXPECT_EQ(bulk.value(u"margin"), u"0px");
    EXPECT_EQ(rows[4].value, std::u16string_view(u"0"));
}

INSTANTIATE_TEST_SUITE_P(InlineAndHeap, OrderedTextMapSizes,
                         ::testing::Values(0, 1, 3, 4, 5, 8, 9, 17, 40));

TEST(OrderedTextMapTest, NamesCompareByContentWhateverTheirStorage)
{
    OrderedTextMap map;
    map.set(QStringLiteral("color"), u"red"_qs);
    // The same name from another text, and a name of the same length but other content.
    const QString built = u"col"_qs + u"or"_qs;
    map.set(built, u"blue"_qs);
    map.set(u"width"_qs, u"1px"_qs);
    EXPECT_EQ(entriesOf(map), (QStringList{u"color=blue"_qs, u"width=1px"_qs}));
    EXPECT_EQ(map.find(u"colou"), nullptr);
    EXPECT_EQ(map.find(u"colors"), nullptr);
    EXPECT_EQ(map.value(QStringView(built)), u"blue");
}

} // namespace
} // namespace quorl
