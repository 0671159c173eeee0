#pragma once

// A tree of styled text: each span has its own text, an optional style merged over its parent's,
// and child spans after its text. Spans are values, compared and hashed by content, so equal
// spans in a rebuilt view find their laid-out paragraph in the cache.

#include "toolkit/text/text_style.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

namespace tk {

struct TextSpan {
    QString text{};
    std::optional<TextStyle> style{};
    std::vector<TextSpan> children{};
    // What a screen reader says instead of the text, if set.
    std::optional<QString> semanticsLabel{};

    // The text of the whole tree, in order.
    QString toPlainText() const;
    // Calls `visit` for every span with text, with its style merged down from the root
    // (over `base`), in text order.
    void visitStyledRuns(const TextStyle& base,
                         const std::function<void(const QString&, const TextStyle&)>& visit) const;

    std::size_t hash() const;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

} // namespace tk
