#pragma once

// Three-way merge of JSON objects key by key, for conflicted JSON and translation files: every
// leaf key path (nested objects flattened; lists and empty objects are leaves) takes the side that
// changed it; paths both sides changed differently are conflicts. The result keeps our key order
// and slots their new keys in after the key they follow in their file.
//
// Pure functions; thread-safe.

#include "base/result.h"
#include "base/value.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace quorl {

// Joins the keys of nested objects in the merge's key paths.
inline constexpr char16_t kKeyPathSeparator = u'\u0001';

struct KeyMergeResult {
    // The merged object (nested).
    Value merged;
    // Key paths both sides changed differently, ascending by code unit.
    QStringList conflicts;
    // Key paths each side added, changed or removed against the base.
    int oursChanged = 0;
    int theirsChanged = 0;
};

[[nodiscard]] KeyMergeResult mergeByKey(const Value& base, const Value& ours, const Value& theirs);

// The merge of three JSON texts; nothing when one is not a JSON object (see json_object.h). A
// missing base (a file both sides added) counts as the empty object.
[[nodiscard]] std::optional<KeyMergeResult>
mergeJsonTextByKey(const std::optional<QString>& baseText, QStringView oursText,
                   QStringView theirsText);

// The JSON text merged files are written in: two-space indentation, one member or element per
// line, only the escapes JSON needs, numbers in the kind they were read (1.0 stays 1.0), and a
// final LF. Fails only for values JSON cannot hold.
[[nodiscard]] Result<QString> encodeMerged(const Value& value);

} // namespace quorl
