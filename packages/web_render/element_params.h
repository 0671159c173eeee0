#pragma once

// Small readers of an element's stored parameters that the CSS value translation and the builders
// share: stored values as they are, without evaluation.

#include "base/value.h"

#include <QString>

#include <cassert>
#include <concepts>
#include <cstddef>
#include <memory>
#include <string>

namespace quorl {

class QuorlElement;

namespace web_params {

// A parameter name from a UTF-16 literal or another text of static storage (a row of a static
// table): the text is referred to, not copied, as QStringLiteral does, since builders look names
// up many times per element. A literal's length is known when it is compiled; a pointer's is
// counted.
template <std::size_t N> [[nodiscard]] inline QString key(const char16_t (&name)[N])
{
    static_assert(N > 0);
    // Only literals reach this overload: an array holding a shorter text would be cut wrong.
    assert(std::char_traits<char16_t>::length(name) == N - 1);
    return QString(QStringPrivate(nullptr, const_cast<char16_t*>(name), qsizetype(N - 1)));
}

template <class Pointer>
requires std::same_as<Pointer, const char16_t*>
[[nodiscard]] inline QString key(Pointer name)
{
    // What fromRawData makes, built in line the way QStringLiteral builds its text.
    return QString(QStringPrivate(nullptr, const_cast<char16_t*>(name),
                                  qsizetype(std::char_traits<char16_t>::length(name))));
}

// The stored named value, or null.
[[nodiscard]] Value named(const QuorlElement& element, const QString& name);

// A named value that must be an object element or absent: the object, null when absent; another
// kind fails the page compile (throws WebEvaluationFailure naming the parameter).
[[nodiscard]] std::shared_ptr<QuorlElement> objectOrAbsent(const QuorlElement& owner,
                                                           const QString& name);

} // namespace web_params
} // namespace quorl
