/*
 * Log entries and tool call events are turned into single text lines and appended to a file by a
 * background thread. Both subscriptions and the backlog go through append(), which copies the path
 * and the cleaned text and queues the disk work, so formatting happens on the caller's side and
 * writing on the pool. The path is set by startAutoLog(), and until then append() drops what it
 * gets, so a tool call stream attached earlier leaves no lines from that time.
 */
#include "agent_chat/agent_log_writer.h"

#include "agent_model/agent_time.h"
#include "base/json.h"
#include "base/value_map.h"
#include "editing/debug_control_settings.h"
#include "editor_core/user_folders.h"
#include "fs/path_guard.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace quorl {

namespace {

QString clipped(const QString& text, qsizetype limit)
{
    return text.size() > limit ? text.left(limit) : text;
}

// Keeps one entry on one line.
QString oneLine(QString line)
{
    // The characters are replaced one by one, so a CR LF pair gives two marks, "␤␤".
    for (const QChar breakChar :
         {QChar(u'\n'), QChar(u'\r'), QChar(0x0085), QChar(0x2028), QChar(0x2029)})
        line.replace(breakChar, u'␤');
    return line;
}

void appendLine(const QString& path, const QString& line)
{
    QFile file(path);
    // Asked before open(), which creates the file; afterwards it would look old and the owner-only
    // permissions would not be set.
    const bool fresh = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    if (fresh)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(line.toUtf8() + '\n');
}

// The first content item of a tool result: its text, or "[image]".
std::optional<QString> firstResult(const Value& result)
{
    if (!result.isMap())
        return std::nullopt;
    const Value content = result.toMap()->value(Value(u"content"_qs));
    if (!content.isList() || content.toList()->empty())
        return std::nullopt;
    const Value& first = content.toList()->front();
    if (!first.isMap())
        return std::nullopt;
    // A missing or non-text type counts as empty, so such an item can still give its text below.
    const QString type = first.toMap()->value(Value(u"type"_qs)).isString()
                             ? first.toMap()->value(Value(u"type"_qs)).toString()
                             : QString();
    if (type == u"image")
        return u"[image]"_qs;
    const Value text = first.toMap()->value(Value(u"text"_qs));
    return text.isString() ? std::optional(text.toString()) : std::nullopt;
}

} // namespace

AgentLogWriter::AgentLogWriter()
{
    m_writer.setMaxThreadCount(1);
}

AgentLogWriter::~AgentLogWriter()
{
    // Cancelled first so that the streams queue nothing more while the wait below runs down the
    // pool.
    dispose();
    m_writer.waitForDone();
}

bool AgentLogWriter::enabledIn(const QProcessEnvironment& environment)
{
    return debugControlEnabledIn(environment);
}

void AgentLogWriter::startAutoLog(QString path, Stream<AgentLogEntry> entries,
                                  std::vector<AgentLogEntry> backlog)
{
    m_path = std::move(path);
    append(u"=== Agent log started "_qs + formatIsoDateTime(agentNow()) + u" ==="_qs);
    // The backlog is queued before listening starts, so older entries come before new ones in the
    // file.
    for (const AgentLogEntry& entry : backlog)
        append(entry.toLogLine());
    m_entries = entries.listen([this](const AgentLogEntry& entry) { append(entry.toLogLine()); });
}

void AgentLogWriter::attachToolCallStream(Stream<ToolCallEvent> calls)
{
    m_calls = calls.listen([this](const ToolCallEvent& event) { append(toolCallLine(event)); });
}

void AgentLogWriter::dispose()
{
    m_entries.cancel();
    m_calls.cancel();
}

QString AgentLogWriter::toolCallLine(const ToolCallEvent& event)
{
    // An unknown tool is named as such at the end of the call; its first line still says "start".
    const QString phase = !event.isCompleted()    ? u"start"_qs
                          : event.isUnknownTool() ? u"UNKNOWN TOOL"_qs
                                                  : u"done"_qs;
    // Arguments that cannot be encoded leave nothing after "args="; the line is still written.
    QString line = u'[' + formatIsoDateTime(event.startedAt) + u"] [info] [mcp_call] "_qs + phase +
                   u' ' + event.toolName + u" args="_qs +
                   clipped(encodeJson(event.arguments).value_or(QString()), 200);
    if (event.isCompleted()) {
        line += u" ("_qs + QString::number(event.duration->inMilliseconds()) + u"ms)"_qs;
        if (event.result && event.result->isMap() &&
            event.result->toMap()->value(Value(u"isError"_qs)) == Value(true))
            line += u" error=1"_qs;
        if (event.result)
            if (const std::optional<QString> first = firstResult(*event.result))
                line += u" result="_qs + clipped(*first, 120);
    }
    return line;
}

void AgentLogWriter::append(QString line)
{
    if (m_path.isEmpty())
        return;
    // The task holds copies, so it reads no member of this object from the writer thread, and a
    // later change of path does not move lines already queued.
    const QString path = m_path;
    const QString text = oneLine(std::move(line));
    m_writer.start([path, text] { appendLine(path, text); });
}

QString agentLogPath(const std::optional<QString>& projectRoot, const QString& userFolder)
{
    auto inUserFolder = [&userFolder]() -> QString {
        const QString folder = userFolder.isEmpty() ? userQuorlFolder() : userFolder;
        QDir().mkpath(folder);
        return folder + u"/agent.log"_qs;
    };
    if (!projectRoot || projectRoot->isEmpty())
        return inUserFolder();
    QString root = *projectRoot;
    root.replace(u'\\', u'/');
    // Leaves a lone "/" as it is; "/work/app//" becomes "/work/app".
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    const QString folder = root + u"/.quorl"_qs;
    // Permissions are set just for a folder made here; one that already exists keeps its own.
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
    // A ".quorl" that is a link out of the project does not receive the log.
    const Result<QString> inside = resolveInside(root, u".quorl/agent.log"_qs);
    if (!inside)
        return inUserFolder();
    return *inside;
}

} // namespace quorl
