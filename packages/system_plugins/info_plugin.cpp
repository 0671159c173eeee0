/*
 * Collects a few facts about the Linux system and keeps them for the plug-in manager. initialize()
 * calls readSystemInfo() once and stores the result; until then systemInfo() is empty. Each fact
 * is picked from a list of candidates in order of preference, so a missing or unreadable file
 * leads to a fallback rather than an error.
 */
#include "system_plugins/info_plugin.h"

#include "fs/files.h"
#include "plugin_manager/plugin_manager.h"

#include <QDir>
#include <QSysInfo>

namespace quorl {

namespace {

// The largest system file read.
constexpr qint64 kMaxFactsFileBytes = 64 * 1024;

// KEY=value lines of an os-release file, quotes removed.
QHash<QString, QString> osRelease(const QString& path)
{
    QHash<QString, QString> fields;
    Result<QString> text = readTextFile(path, kMaxFactsFileBytes);
    // A failed read gives an empty table, which readSystemInfo() takes as the sign to try the next
    // location.
    if (!text)
        return fields;
    for (const QString& line : text->split(u'\n')) {
        // Position 0 would mean an empty key and -1 no "=" at all; both are skipped.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || line.startsWith(u'#'))
            continue;
        QString value = line.mid(equals + 1).trimmed();
        // Quotes go only as a matching pair, so '12 (bookworm)' becomes 12 (bookworm). The length
        // check keeps a lone quote from being taken for both ends.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // If a key is repeated, the later line wins.
        fields.insert(line.left(equals).trimmed(), value);
    }
    return fields;
}

// A failed read and an empty first line both give an empty string, which firstPresent() passes
// over.
QString firstLine(const QString& path)
{
    Result<QString> text = readTextFile(path, kMaxFactsFileBytes);
    return text ? text->section(u'\n', 0, 0).trimmed() : QString();
}

QString firstPresent(std::initializer_list<QString> values)
{
    for (const QString& value : values)
        if (!value.isEmpty())
            return value;
    return QString();
}

} // namespace

SystemInfo readSystemInfo(const QString& deviceId, const QString& systemRoot)
{
    // The paths below have no leading slash; QDir would return an absolute path unchanged and
    // ignore the root.
    const QDir root(systemRoot);
    QHash<QString, QString> release = osRelease(root.filePath(u"etc/os-release"_qs));
    // The second file replaces the first only if that gave no fields at all; the two are not
    // merged.
    if (release.isEmpty())
        release = osRelease(root.filePath(u"usr/lib/os-release"_qs));
    // Comes from the running kernel, not from systemRoot, so it is there even when the folder is
    // bare.
    const QString kernel = QSysInfo::kernelVersion();
    return SystemInfo{
        .deviceId = deviceId,
        .osName = u"Linux"_qs,
        .osDisplayVersion = firstPresent({release.value(u"VERSION"_qs),
                                          release.value(u"VERSION_ID"_qs), kernel}),
        .productName = firstPresent({release.value(u"PRETTY_NAME"_qs), release.value(u"NAME"_qs),
                                     u"Linux "_qs + kernel}),
        .manufacturer = firstPresent(
            {firstLine(root.filePath(u"sys/class/dmi/id/sys_vendor"_qs)), u"unknown"_qs}),
    };
}

InfoPlugin::InfoPlugin(QString deviceId, QString systemRoot)
    : m_deviceId(std::move(deviceId))
    , m_systemRoot(std::move(systemRoot))
{}

void InfoPlugin::registerWith(QString deviceId)
{
    PluginManager::instance().registerPlugin(std::make_shared<InfoPlugin>(std::move(deviceId)));
}

Task<Result<void>> InfoPlugin::initialize()
{
    // A repeated call keeps the facts already gathered.
    if (!m_info)
        m_info = readSystemInfo(m_deviceId, m_systemRoot);
    co_return Result<void>{};
}

} // namespace quorl
