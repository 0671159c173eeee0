#pragma once

// Texts that very many objects carry but that take few distinct values in a process's life, such
// as the path of the document a markup element came from: each distinct text is kept once, for
// the rest of the process, so that an object holds a plain pointer to it instead of a text of its
// own. Not for texts that come in endless variety: nothing kept here is ever freed.
//
// Thread-safe.

#include <QString>

namespace quorl {

// The kept text equal to `text`; the reference stays valid until the process ends. An empty or
// null text answers the one empty text.
[[nodiscard]] const QString& sharedText(const QString& text);

} // namespace quorl
