#include "web_render/web_scripts.h"

#include <QStringList>

namespace quorl {

QString webScript(const QString& fileName)
{
    for (const EmbeddedWebScript& script : embeddedWebScripts()) {
        if (script.fileName == fileName)
            return script.text;
    }
    return {};
}

QString leanScript(const QString& text)
{
    QStringList kept;
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().startsWith(QLatin1String("//")))
            kept.append(line);
    }
    return kept.join(u'\n');
}

} // namespace quorl
