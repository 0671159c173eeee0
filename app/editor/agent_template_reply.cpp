/*
 * Copies the loaded path and text pairs into the QMap that templateReply takes; a path given twice
 * keeps its last text.
 */
#include "editor/agent_template_reply.h"

#include "mcp_tools/project_tools.h"

namespace quorl {

Value agentTemplateReply(const QString& id, const NamedEntries<QString>& texts,
                         const QStringList& knownIds)
{
    QMap<QString, QString> files;
    for (const auto& [path, text] : texts)
        files.insert(path, text);
    return templateReply(id, files, knownIds);
}

} // namespace quorl
