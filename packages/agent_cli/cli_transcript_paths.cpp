/*
 * Derives where a session's files lie; both path builders put the project root through the same
 * key function, so the transcript and the sub-agent folder end up under one project folder.
 */
#include "agent_cli/cli_transcript_paths.h"

#include <QFileInfo>

namespace quorl {

QString cliProjectKey(const QString& projectRoot)
{
    // canonicalFilePath() is empty for a root that does not exist, so the root is then used as
    // given. "/srv/my_app", if no link is involved, becomes "-srv-my-app".
    const QString resolved = QFileInfo(projectRoot).canonicalFilePath();
    QString key = resolved.isEmpty() ? projectRoot : resolved;
    for (QChar& c : key) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                          (u >= u'0' && u <= u'9') || u == u'-';
        if (!kept)
            c = u'-';
    }
    return key;
}

QString cliTranscriptPath(const QString& configFolder, const QString& projectRoot,
                          const QString& sessionId)
{
    return configFolder + QStringLiteral("/projects/") + cliProjectKey(projectRoot) + u'/' +
           sessionId + QStringLiteral(".jsonl");
}

QString cliSubagentFolder(const QString& configFolder, const QString& projectRoot,
                          const QString& sessionId)
{
    return configFolder + QStringLiteral("/projects/") + cliProjectKey(projectRoot) + u'/' +
           sessionId + QStringLiteral("/subagents");
}

} // namespace quorl
