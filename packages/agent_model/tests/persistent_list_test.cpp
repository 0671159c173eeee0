/*
 * Checks that pushBack and set return a new list and leave the earlier one as it was, while a
 * plain copy shares the same tree. The tests keep older versions alive and compare them after
 * later edits.
 */
#include "agent_model/persistent_list.h"

#include <gtest/gtest.h>

#include <QString>

namespace quorl {
namespace {

TEST(PersistentList, VersionsStayAsTheyWere)
{
    PersistentList<QString> empty;
    PersistentList<QString> one = empty.pushBack(QStringLiteral("a"));
    PersistentList<QString> two = one.pushBack(QStringLiteral("b"));
    PersistentList<QString> changed = two.set(0, QStringLiteral("A"));
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one.toVector(), std::vector<QString>{QStringLiteral("a")});
    EXPECT_EQ(two.toVector(), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(changed.toVector(), (std::vector<QString>{QStringLiteral("A"), QStringLiteral("b")}));
    EXPECT_EQ(changed.back(), QStringLiteral("b"));
}

TEST(PersistentList, ManyElementsAcrossSeveralLevels)
{
    // 1,100 elements need three levels of the 32-way tree.
    PersistentList<int> list;
    for (int i = 0; i < 1100; ++i)
        list = list.pushBack(i);
    PersistentList<int> before = list;
    // The indexes sit on the edges of the tree: 31 and 32 lie on either side of the first full
    // leaf, 1023 and 1024 on either side of the 32 × 32 elements that two levels hold, and 0 and
    // 1099 are the ends.
    for (int i : {0, 31, 32, 1023, 1024, 1099})
        list = list.set(std::size_t(i), -i);
    ASSERT_EQ(list.size(), 1100u);
    int index = 0;
    for (int value : list) {
        const bool changed = index == 0 || index == 31 || index == 32 || index == 1023 ||
                             index == 1024 || index == 1099;
        ASSERT_EQ(value, changed ? -index : index) << index;
        ASSERT_EQ(before[std::size_t(index)], index) << "the earlier version is untouched";
        ++index;
    }
    // Catches an iterator that stops early, which the checks inside the loop would not notice.
    EXPECT_EQ(index, 1100);
}

TEST(PersistentList, CopiesShareTheirTree)
{
    PersistentList<int> list{1, 2, 3};
    PersistentList<int> copy = list;
    EXPECT_TRUE(copy.sharesRootWith(list));
    // An edit has to build a new root, or the change would show through in the older list.
    EXPECT_FALSE(list.set(1, 5).sharesRootWith(list));
}

} // namespace
} // namespace quorl
