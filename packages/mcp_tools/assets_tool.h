#pragma once

// "quorl_assets": the project's pictures under data/ as read from the files themselves (path from
// the project root, format, pixel size, weight), each with the one-line description a data/
// INDEX.MD gives its name, and a ready-to-paste Image line for the first one listed. Hidden
// segments and links are left out of the walk; never an error result.
//
// Engine thread; every call walks and reads again.

#include "base/value.h"
#include "mcp_tools/list_read_tools.h"

#include <QString>

namespace quorl {

class AssetsTool {
public:
    struct Limits {
        // Pictures walked at most; the rest are not listed.
        int files = 20000;
        // Bytes of a picture read for its probe (formats state their size near the start).
        qint64 probeBytes = qint64(8) << 20;
    };

    explicit AssetsTool(SourceToolSettings settings)
        : AssetsTool(std::move(settings), Limits{})
    {}
    AssetsTool(SourceToolSettings settings, Limits limits)
        : m_settings(std::move(settings))
        , m_limits(limits)
    {}
    [[nodiscard]] Value call(const Value& args) const;

    // "512 Б", "2 КБ", "1.5 МБ".
    [[nodiscard]] static QString weight(qint64 bytes);

private:
    SourceToolSettings m_settings;
    Limits m_limits;
};

} // namespace quorl
