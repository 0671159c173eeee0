#pragma once

// The canonical JSON form from which every signed text of the content format is made: keys sorted
// by UTF-16 code units, no white space, integers only, and a fixed set of string escapes (the
// quote, the backslash, \b \t \n \f \r, other control characters and unpaired surrogates as \u
// with lower-case digits; everything else, "/" and non-ASCII included, as it is).
//
// A value the form cannot hold (a double, a duration, a host object) fails with the kind
// "argument" on "value" and the message "not representable in canonical JSON".
//
// Thread-safe: no shared state.

#include "base/result.h"

#include <QByteArray>
#include <QString>

namespace quorl {

[[nodiscard]] Result<QString> canonicalJson(const Value& value);
[[nodiscard]] Result<QByteArray> canonicalJsonBytes(const Value& value);

} // namespace quorl
