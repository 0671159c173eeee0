#pragma once

// "quorl_icons": the icon names valid in the project, the ligature names of the icon fonts its
// data/icons/icons.json registers. Without arguments a summary of the sets, with `set` one set
// listed, with `query` a search over all sets. Font paths resolve inside the project; a set
// whose font is missing, outside the project or without ligatures is left out. Never an error
// result.
//
// Engine thread; every call reads the manifest and the fonts again.

#include "base/value.h"
#include "mcp_tools/list_read_tools.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorl {

class IconsTool {
public:
    struct IconSet {
        QString slug;
        QString family;
        bool styled = false;
        // Base names for a styled set, in the font's order.
        QStringList names;
    };

    explicit IconsTool(SourceToolSettings settings)
        : m_settings(std::move(settings))
    {}
    [[nodiscard]] Value call(const Value& args) const;

    [[nodiscard]] std::vector<IconSet> loadSets() const;
    // home_outlined -> home; arrow_back and _sharp stay as they are. Each base name once.
    [[nodiscard]] static QStringList baseNames(const QStringList& names);

private:
    SourceToolSettings m_settings;
};

} // namespace quorl
