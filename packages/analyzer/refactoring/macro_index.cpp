/*
 * Scans each document for declarations at the margin and collects the declaring paths by macro
 * name; lookups then return a copy with component folders first.
 */
#include "analyzer/refactoring/macro_index.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

QString withoutQuorlExtension(const QString& path)
{
    static const QString extension = QStringLiteral(".quorl");
    return path.endsWith(extension) ? path.chopped(extension.size()) : path;
}

} // namespace

MacroIndex MacroIndex::fromFiles(const std::map<QString, QString>& files)
{
    // The multiline option lets "^" match at every line start; without it only a declaration
    // opening the text would be found.
    static const QRegularExpression declaration(QStringLiteral("^@([A-Za-z_]\\w*)"),
                                                QRegularExpression::MultilineOption);
    MacroIndex index;
    for (const auto& [path, text] : files) {
        const QString stem = withoutQuorlExtension(path);
        QRegularExpressionMatchIterator matches = declaration.globalMatch(text);
        while (matches.hasNext())
            index.m_pathsByMacro[matches.next().captured(1)].append(stem);
    }
    for (auto& [name, paths] : index.m_pathsByMacro) {
        // A document that declares the same macro twice was added twice.
        paths.removeDuplicates();
        std::sort(paths.begin(), paths.end());
    }
    return index;
}

QStringList MacroIndex::pathsFor(const QString& name) const
{
    const auto found = m_pathsByMacro.find(name);
    if (found == m_pathsByMacro.end())
        return {};
    QStringList paths = found->second;
    // The stable partition keeps the ascending order inside both groups.
    std::stable_partition(paths.begin(), paths.end(), [](const QString& path) {
        return path.contains(QStringLiteral("components/"));
    });
    return paths;
}

} // namespace quorl
