#pragma once

// The fixture of the value parser tests: parameters of a parsed element, its nested objects, and
// the coercion reports the reads sent.

#include "render_test_support.h"

#include "render/render_reports.h"

#include <vector>

namespace quorl::testing {

class ValueParserTest : public RenderTest {
protected:
    ValueParserTest();
    ~ValueParserTest() override;

    // The parameters of the first top-level element of `markup`, mounted.
    QuorlParamsRef paramsOf(const QString& markup);
    // The nested "#" object under `key` of that element (null when there is none).
    QuorlParamsRef objectOf(const QString& markup, const QString& key);

    std::vector<QuorlParamCoercion> reports;
};

} // namespace quorl::testing
