#pragma once

// Names of the cases of parameterised tests. GoogleTest accepts only ASCII letters, digits and
// '_' in them, while a case's own name is often a phrase ("ignores a BOM") or a file path.

#include <QStringView>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quorl::testing {

// The name with every character other than an ASCII letter or digit replaced by '_'.
[[nodiscard]] std::string testNameOf(std::string_view name);
[[nodiscard]] std::string testNameOf(QStringView name);

// Names each case of a parameterised test after its `name` member:
//   INSTANTIATE_TEST_SUITE_P(Cases, ParserTreeTest, ::testing::ValuesIn(kCases), NameFromCase{});
struct NameFromCase {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return testNameOf(info.param.name);
    }
};

} // namespace quorl::testing
