#pragma once

// Small readers of an element's stored parameters that the CSS value translation and the builders
// share: stored values as they are, without evaluation.

#include "base/value.h"

#include <QString>

#include <memory>
#include <string>

namespace quorl {

class QuorlElement;

namespace web_params {

// A parameter name from a UTF-16 literal or another text of static storage (a row of a static
// table): the text is referred to, not copied, as QStringLiteral does, since builders look names
// up many times per element.
[[nodiscard]] inline QString key(const char16_t* name)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(name),
                                qsizetype(std::char_traits<char16_t>::length(name)));
}

// The stored named value, or null.
[[nodiscard]] Value named(const QuorlElement& element, const QString& name);

// A named value that must be an object element or absent: the object, null when absent; another
// kind fails the page compile (throws WebEvaluationFailure naming the parameter).
[[nodiscard]] std::shared_ptr<QuorlElement> objectOrAbsent(const QuorlElement& owner,
                                                           const QString& name);

} // namespace web_params
} // namespace quorl
