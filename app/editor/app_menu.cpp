/*
 * Builds the window's application menu as a value tree and sends it when its JSON text differs
 * from the last one sent. followLocale starts the flow: once the language source can be followed,
 * a change calls publish, which reads the locale and the recent projects anew, builds the model
 * and compares it. The last sent text and the retry timer are the shared state, and both callbacks
 * check a lifetime watch before they touch the publisher.
 */
#include "editor/app_menu.h"

#include "base/json.h"
#include "base/value_map.h"
#include "editor_core/editor_link_command.h"
#include "editor_core/project_history.h"

#include <QStringList>

namespace quorl {

namespace {

// Attempts are numbered 0 to 120, so 120 waits of 250 ms lie between them: about 30 seconds before
// giving up.
constexpr int kLocaleAttempts = 120;
constexpr std::int64_t kLocaleRetryMillis = 250;

Value menuEntry(const QString& title, const QUrl& link)
{
    auto entry = std::make_shared<ValueMap>();
    entry->insert(u"title"_qs, title);
    entry->insert(u"link"_qs, link.toString(QUrl::FullyEncoded));
    return Value(entry);
}

// The last non-empty "/"-separated segment; the path itself when there is none.
QString folderNameOf(const QString& path)
{
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    return segments.isEmpty() ? path : segments.last();
}

} // namespace

AppMenuLabels AppMenuLabels::forLocale(const QString& locale)
{
    // Cuts at the first underscore, then at the first hyphen: "ru_RU" gives "ru" and "de-DE" gives
    // "de". Lower case lets "RU" match too.
    const QString language = locale.section(u'_', 0, 0).section(u'-', 0, 0).toLower();
    // The texts go in by field order, newProject before newWindow, although the menu lists New
    // Window first.
    if (language == u"ru")
        return {u"Файл"_qs, u"Новый проект"_qs, u"Новое окно"_qs, u"Открыть проект…"_qs,
                u"Недавние проекты"_qs};
    return {u"File"_qs, u"New Project"_qs, u"New Window"_qs, u"Open project…"_qs,
            u"Recent Projects"_qs};
}

QString appMenuPathTail(const QString& path)
{
    // One backslash anywhere makes the whole tail use backslashes, while both kinds still split:
    // "C:\Users\me\shop" becomes "…\me\shop". "/srv/shop" has just two segments and stays whole.
    const QChar separator = path.contains(u'\\') ? u'\\' : u'/';
    QStringList segments;
    for (const QString& part : path.split(u'\\'))
        segments << part.split(u'/', Qt::SkipEmptyParts);
    segments.removeAll(QString());
    if (segments.size() <= 2)
        return path;
    return u"…"_qs + separator + segments.at(segments.size() - 2) + separator + segments.last();
}

std::vector<RecentProjectInfo> recentProjectsOf(const std::vector<ProjectHistoryEntry>& history,
                                                const QHash<QString, QString>& indexLabels)
{
    std::vector<RecentProjectInfo> recents;
    recents.reserve(history.size());
    for (const ProjectHistoryEntry& entry : history) {
        const auto label = indexLabels.constFind(entry.path);
        recents.push_back({entry.path,
                           label != indexLabels.constEnd() ? *label : folderNameOf(entry.path),
                           entry.openedAt});
    }
    return recents;
}

Value appMenuModel(const AppMenuLabels& labels, const std::vector<RecentProjectInfo>& recents)
{
    auto model = std::make_shared<ValueMap>();
    model->insert(u"title"_qs, labels.title);
    model->insert(u"items"_qs,
                  Value::list({menuEntry(labels.newWindow, editorCommandLink(NewWindow{})),
                               menuEntry(labels.newProject, editorCommandLink(NewProject{})),
                               menuEntry(labels.openProject, editorCommandLink(PickProject{}))}));
    model->insert(u"recentsTitle"_qs, labels.recentsTitle);
    ValueList rows;
    for (const RecentProjectInfo& recent : recents) {
        // Checked before a row is built, so an eleventh project ends the loop. The input order is
        // kept, so the caller must put the projects to show first.
        if (int(rows.size()) == kAppMenuRecents)
            break;
        Value row = menuEntry(recent.name, OpenProject{recent.path}.link());
        row.toMap()->insert(u"path"_qs, recent.path);
        row.toMap()->insert(u"detail"_qs, appMenuPathTail(recent.path));
        rows.push_back(std::move(row));
    }
    model->insert(u"recents"_qs, Value::list(std::move(rows)));
    return Value(model);
}

void AppMenuPublisher::publish()
{
    const Value model =
        appMenuModel(AppMenuLabels::forLocale(m_functions.locale()), m_functions.recents());
    const Result<QString> text = encodeJson(model);
    // A model that cannot be encoded is not sent and leaves the last text as it was. That text
    // starts empty, so the first encoded model goes out.
    if (!text || *text == m_lastSent)
        return;
    // Remembered before sending: a window without a native menu is not asked again.
    m_lastSent = *text;
    m_functions.send(model);
}

void AppMenuPublisher::followLocale(int attempt)
{
    const LifetimeWatch watch = m_lifetime.watch();
    if (m_functions.follow([this, watch] {
            if (watch.alive())
                publish();
        })) {
        // The callback reports later changes, so the current language has to be published here.
        publish();
        return;
    }
    if (attempt >= kLocaleAttempts)
        return;
    m_retry =
        Timer::singleShot(Duration::fromMilliseconds(kLocaleRetryMillis), [this, watch, attempt] {
            if (watch.alive())
                followLocale(attempt + 1);
        });
}

} // namespace quorl
