/*
 * Gives the catalogue its derived strings: a state's name, a folder's last segment and an item's
 * colour key.
 */
#include "editor_core/project_list_item.h"

namespace quorl {

QString projectListItemStateName(ProjectListItemState state)
{
    switch (state) {
    case ProjectListItemState::localOnly:
        return u"ProjectListItemState.localOnly"_qs;
    case ProjectListItemState::cloudOnly:
        return u"ProjectListItemState.cloudOnly"_qs;
    case ProjectListItemState::downloaded:
        return u"ProjectListItemState.downloaded"_qs;
    }
    return {};
}

QString projectFolderName(const QString& path)
{
    QString trimmed = path;
    // Stopping at one character keeps "/" whole; its last segment is then empty, so the path
    // itself comes back. "/a/b/" loses its final slash and gives "b".
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    const QString last = slash < 0 ? trimmed : trimmed.mid(slash + 1);
    return last.isEmpty() ? path : last;
}

QString catalogSeed(const ProjectListItem& item)
{
    if (item.id)
        return *item.id;
    if (item.path)
        return *item.path;
    return item.name;
}

} // namespace quorl
