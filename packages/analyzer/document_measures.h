#pragma once

// The size measures of a markup document that decide whether an agent can rewrite it in one
// reply, and the component extractor's plan as the analyzer sees it: an interface, so that the
// analyzer does not depend on the language services that implement it.

#include <QString>

#include <memory>
#include <vector>

namespace quorl {

// The limits of one agent reply.
inline constexpr int kOneReplyMaxLines = 250;
inline constexpr int kOneReplyMaxBytes = 12288;

// The number of "\n" characters, plus one when the source does not end with one (an empty
// source counts one line).
[[nodiscard]] int quorlLineCount(const QString& source);
// The length of the source's UTF-8 encoding.
[[nodiscard]] qsizetype quorlByteSize(const QString& source);
// At most kOneReplyMaxLines lines and kOneReplyMaxBytes bytes.
[[nodiscard]] bool quorlFitsOneReply(const QString& source);

// One component the extractor would move out of a document.
struct ExtractCandidate {
    QString name;
    int lineCount = 0;
};

// Plans the components to move out of a document, in order, until it fits one reply.
class ExtractComponentProvider {
public:
    virtual ~ExtractComponentProvider() = default;
    // Empty when no child is large enough (15 or more lines) to extract.
    [[nodiscard]] virtual std::vector<ExtractCandidate>
    planUntilFits(const QString& source, const QString& filePath) const = 0;
};

} // namespace quorl
