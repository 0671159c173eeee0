/*
 * Tests the name conversion directly, then through a small parameterised suite whose generated
 * test names are read back from GoogleTest.
 */
#include "testing/support/test_names.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

TEST(TestNamesTest, EverythingButAsciiLettersAndDigitsBecomesAnUnderscore)
{
    EXPECT_EQ(testNameOf("ignores a BOM"), "ignores_a_BOM");
    EXPECT_EQ(testNameOf(QStringLiteral("lib/cards.quorl")), "lib_cards_quorl");
    EXPECT_EQ(testNameOf("keeps_underscores-and9digits"), "keeps_underscores_and9digits");
    // This letter takes two bytes in UTF-8, hence two underscores.
    EXPECT_EQ(testNameOf(QStringLiteral("ё")), "__") << "each UTF-8 byte";
}

struct NamedCase {
    const char* name;
    int value;
};

class NameFromCaseTest : public ::testing::TestWithParam<NamedCase> {};

TEST_P(NameFromCaseTest, NamesTheCaseAfterItsNameMember)
{
    // In "second case #2" the space and the '#' each become '_', which gives the double
    // underscore.
    const std::string expected = GetParam().value == 1 ? "first_case" : "second_case__2";
    // GoogleTest names a parameterised test as the test's name, a slash, and the generated case
    // name.
    EXPECT_EQ(::testing::UnitTest::GetInstance()->current_test_info()->name(),
              "NamesTheCaseAfterItsNameMember/" + expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NameFromCaseTest,
                         ::testing::Values(NamedCase{"first case", 1},
                                           NamedCase{"second case #2", 2}),
                         NameFromCase{});

} // namespace
} // namespace quorl::testing
