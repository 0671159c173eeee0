#pragma once

// The outline of a JSON text with the place of every value and object key, for findings in JSON
// files (project.json, theme and data files) at their line and column. The reader is strict
// (RFC 8259); it fails at the first character that breaks the grammar, with that offset.
//
// Pure functions; any thread.

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

struct JsonOutlineNode {
    enum class Kind { object, array, string, number, literal };
    Kind kind = Kind::literal;
    // The value's text span (for a string, with its quotes); offsets in UTF-16 code units.
    int start = 0;
    int end = 0;
    // The decoded text of a string.
    QString text;
    struct Member {
        QString key;
        int keyStart = 0;
        int keyEnd = 0;
        std::unique_ptr<JsonOutlineNode> value;
    };
    // An object's members in file order.
    std::vector<Member> members;
    // An array's items.
    std::vector<std::unique_ptr<JsonOutlineNode>> items;

    // The first member of that key, or null.
    [[nodiscard]] const Member* member(QStringView key) const;
};

struct JsonOutlineError {
    int offset = 0;
    QString message;
};

struct JsonOutline {
    std::unique_ptr<JsonOutlineNode> root;
    // Set when the text is no JSON; `root` is null then.
    std::optional<JsonOutlineError> error;
};

// Reads `text`; values nest at most `maxDepth` levels (deeper is an error, not a crash).
[[nodiscard]] JsonOutline readJsonOutline(QStringView text, int maxDepth = 256);

} // namespace quorl
