/*
 * Chains the path check, the key-level merge and the JSON encoding, and gives up with no proposal
 * as soon as one of them fails.
 */
#include "change_summary/conflict_proposal.h"

#include "change_summary/key_merge.h"
#include "change_summary/path_extension.h"

namespace quorl {

bool isKeyMergeable(QStringView path)
{
    return hasJsonObjectExtension(path);
}

std::optional<ConflictProposal> proposeMerge(const std::optional<QString>& baseText,
                                             QStringView oursText, QStringView path,
                                             QStringView theirsText)
{
    if (!isKeyMergeable(path))
        return std::nullopt;
    std::optional<KeyMergeResult> merge = mergeJsonTextByKey(baseText, oursText, theirsText);
    if (!merge)
        return std::nullopt;
    Result<QString> text = encodeMerged(merge->merged);
    if (!text)
        return std::nullopt;
    // Conflicts don't prevent a proposal: the text then holds a provisional value for each
    // conflicting path, so callers must check isComplete() before applying it.
    return ConflictProposal{*text, merge->oursChanged, merge->theirsChanged,
                            std::move(merge->conflicts)};
}

} // namespace quorl
