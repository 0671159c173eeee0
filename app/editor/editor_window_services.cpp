/*
 * Small services behind an editor window: its title, text preferences, save state and the list of
 * resident engines. They share no state with one another. The title is built from the project path
 * and the home folder, then sent to the host over a method channel. ResidentWatch is the one that
 * runs over time: start() sets a timer, refresh() asks the source and notifies listeners only when
 * the rows differ, and dispose() stops the timer and makes a waiting refresh() give up.
 */
#include "editor/editor_window_services.h"

#include "editor_core/project_window_manager.h"

#include "base/value_map.h"
#include "engine_host/method_channel.h"
#include "plugin_manager/preview_guest.h"
#include "render/host_interfaces.h"

#include <cmath>

namespace quorl {

// ---- The window title

QString abbreviateHomePath(const QString& path, const std::optional<QString>& home)
{
    if (!home || home->isEmpty())
        return path;
    QString folder = *home;
    // Trailing slashes go, so "/home/u/" is treated as "/home/u"; the size test keeps the root "/"
    // from becoming empty.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (path == folder)
        return QStringLiteral("~");
    // The closing slash keeps "/home/u2/x" from matching the home "/home/u", while "/home/u/work"
    // becomes "~/work". The root already ends in a slash and gets no second one.
    const QString prefix = folder == u"/" ? folder : folder + u'/';
    if (path.startsWith(prefix))
        return QStringLiteral("~/") + path.mid(prefix.size());
    return path;
}

QString editorWindowTitleText(const std::optional<QString>& projectPath,
                              const std::optional<QString>& home)
{
    if (!projectPath || projectPath->isEmpty())
        return QStringLiteral("QUORL");
    return QStringLiteral("QUORL: ") + abbreviateHomePath(*projectPath, home);
}

namespace {

std::optional<QString> homeFolder()
{
    // HOME wins when both are set; a variable that is set but empty is passed over.
    for (const char* name : {"HOME", "USERPROFILE"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

} // namespace

Task<Result<void>> EditorWindowTitle::update(std::optional<QString> projectPath)
{
    // A preview guest gets success without a call to the host, so callers need no special case.
    if (isPreviewGuest())
        co_return Result<void>();
    auto arguments = std::make_shared<ValueMap>();
    arguments->insert(QStringLiteral("title"), editorWindowTitleText(projectPath, homeFolder()));
    const MethodChannel channel(kEditorWindowChannel.toString());
    auto setting = channel.invokeMethod(QStringLiteral("setTitle"), Value(arguments));
    const MethodResponse response = co_await std::move(setting);
    if (response.isError())
        co_return fail(QStringLiteral("window.") + response.error().code,
                       QStringLiteral("setTitle: ") + response.error().message);
    co_return Result<void>();
}

// ---- Preferences

Result<QString> EditorAppPrefs::text(QStringView key) const
{
    // Without a storage the key reads as null and gives an empty text, just like a key that was
    // never set.
    const Value value = m_storage ? m_storage->getValue(key.toString()) : Value();
    if (value.isNull())
        return QString();
    // A value of another type is an error and is not converted.
    if (!value.isString())
        return fail(QStringLiteral("prefs.type"),
                    QStringLiteral("the preference ") + key + QStringLiteral(" is not a text"));
    return value.toString();
}

void EditorAppPrefs::set(QStringView key, const QString& value)
{
    if (m_storage)
        m_storage->setValue(key.toString(), value);
}

// ---- Save state

void EditorSaveStatus::report(bool hasError, bool hasPath, bool isDirty)
{
    // The order sets the priority: without a path the state is idle even after an error, and an
    // error hides unsaved changes.
    if (!hasPath)
        setValue(EditorSaveState::idle);
    else if (hasError)
        setValue(EditorSaveState::error);
    else
        setValue(isDirty ? EditorSaveState::dirty : EditorSaveState::saved);
}

// ---- Resident engines

QString residentSizeLabel(std::optional<qint64> bytes, bool russian)
{
    if (!bytes)
        return QString();
    // Units are decimal: 1'500'000'000 bytes give "1.5 GB" and 850'000'000 give "850 MB". Rounding
    // comes after the choice of unit, so 999'999'999 gives "1000 MB".
    if (*bytes >= 1'000'000'000)
        return QString::number(double(*bytes) / 1e9, 'f', 1) +
               (russian ? QStringLiteral(" ГБ") : QStringLiteral(" GB"));
    return QString::number(double(*bytes) / 1e6, 'f', 0) +
           (russian ? QStringLiteral(" МБ") : QStringLiteral(" MB"));
}

namespace {

Value rowOf(const ResidentEngine& engine, bool russian)
{
    auto row = std::make_shared<ValueMap>();
    row->insert(QStringLiteral("capability"), engine.capability);
    row->insert(QStringLiteral("engine"), engine.engine);
    // An unknown size stays null, which keeps it apart from a real 0.
    row->insert(QStringLiteral("rssBytes"),
                engine.rssBytes ? Value(std::int64_t(*engine.rssBytes)) : Value());
    row->insert(QStringLiteral("sizeLabel"), residentSizeLabel(engine.rssBytes, russian));
    row->insert(QStringLiteral("busy"), engine.busy);
    row->insert(QStringLiteral("device"), engine.device);
    // Whole seconds, rounded down and never negative: 12.9 becomes 12 and -0.5 becomes 0.
    row->insert(QStringLiteral("idleSeconds"),
                std::int64_t(std::floor(std::max(0.0, engine.idleSeconds))));
    return Value(row);
}

// Rows are compared by position, so a new order counts as a change. idleSeconds is not compared:
// passing time alone notifies nobody, and the kept rows hold the value from the last change.
bool sameRows(const std::vector<Value>& a, const std::vector<Value>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (const char16_t* key : {u"capability", u"rssBytes", u"busy", u"device"}) {
            const QString name = QString::fromUtf16(key);
            if (!(a[i].toMap()->value(name) == b[i].toMap()->value(name)))
                return false;
        }
    }
    return true;
}

} // namespace

void ResidentWatch::start()
{
    // A second start() keeps the running timer and asks for no extra refresh.
    if (m_timer.isActive())
        return;
    // The first refresh follows directly instead of after kInterval. Both results are dropped, so
    // only a direct caller of refresh() learns of an error.
    m_timer = Timer::periodic(kInterval, [this] { (void)refresh(); });
    (void)refresh();
}

Task<Result<void>> ResidentWatch::refresh()
{
    // While one request is waiting, a further call reports success without asking, so a source
    // slower than the interval is not asked twice at once.
    if (m_refreshing)
        co_return Result<void>();
    m_refreshing = true;
    // This copy lives in the coroutine and outlasts the watch. After the wait it must be tested
    // before any member is touched, because the watch may be gone by then.
    const std::shared_ptr<bool> alive = m_alive;
    auto asking = m_source();
    Result<std::vector<ResidentEngine>> engines = co_await std::move(asking);
    if (!*alive)
        co_return Result<void>();
    // Cleared before the error test; otherwise one failed request would block all later ones.
    m_refreshing = false;
    // On an error the previous rows stay in place and listeners hear nothing.
    if (!engines)
        co_return tl::unexpected(engines.error());
    std::vector<Value> rows;
    for (const ResidentEngine& engine : *engines)
        rows.push_back(rowOf(engine, m_russian));
    if (!sameRows(rows, m_rows)) {
        // Stored before the notification, so listeners that read the rows get the new ones.
        m_rows = std::move(rows);
        notifyListeners();
    }
    co_return Result<void>();
}

void ResidentWatch::dispose()
{
    // Cancelling stops further refreshes; the flag below ends one that is still waiting for its
    // source.
    m_timer.cancel();
    *m_alive = false;
}

} // namespace quorl
