#pragma once

// A table of expression cases for the function library tests: each source's result written as
// JSON, and the one degrade report the call files (or none).

#include "base/json.h"
#include "base/value.h"

#include "element_parser/testing/expression_test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace quorl::testing {

class FunctionCaseTest : public ExpressionTest {
protected:
    struct Case {
        const char* source;
        // The result as JSON ("null" for nothing).
        const char* json;
        const char* report = nullptr;
    };

    void check(std::initializer_list<Case> cases)
    {
        for (const Case& row : cases) {
            SCOPED_TRACE(row.source);
            m_degrades.clear();
            Value actual = valueOf(QString::fromUtf8(row.source));
            EXPECT_EQ(encodeJson(actual).value_or(QStringLiteral("<not JSON>")),
                      QString::fromUtf8(row.json));
            QStringList expectedReports;
            if (row.report)
                expectedReports.append(QString::fromUtf8(row.report));
            EXPECT_EQ(m_degrades, expectedReports);
        }
    }
};

} // namespace quorl::testing
