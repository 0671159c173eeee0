#pragma once

// The words of the code toolbars on a page, in the page's language: English and Russian, English
// for every other language.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

struct WebCodeWords {
    QString copyLabel;
    QString copiedLabel;
    QString runLabel;
    QString resultTitle;
    // Note key ("consent", "tooLong", ...) to text, in a fixed order.
    std::vector<std::pair<QString, QString>> notes;

    // The words for the language part of the locale (before the first "-" or "_").
    [[nodiscard]] static const WebCodeWords& of(const std::optional<QString>& locale);
};

} // namespace quorl
