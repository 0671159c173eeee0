/*
 * Turns free-form names into ones GoogleTest accepts, one byte at a time.
 */
#include "testing/support/test_names.h"

#include <QString>

namespace quorl::testing {

std::string testNameOf(std::string_view name)
{
    std::string result(name);
    for (char& c : result) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
            c = '_';
    }
    return result;
}

std::string testNameOf(QStringView name)
{
    // Going through UTF-8 gives a non-ASCII letter one '_' for each of its bytes.
    return testNameOf(name.toString().toStdString());
}

} // namespace quorl::testing
