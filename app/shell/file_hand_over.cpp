/*
 * Turns a request of the renderer into something the desktop opens: an address goes straight to
 * the opener, while bytes are first written to a folder shared by the whole process. A written
 * path is noted with the current engine, whose shutdown step deletes the file. Checking and
 * writing happen on the calling thread; PlatformDesktopOpener only queues the opening, so
 * handOverFile can return before anything is open.
 */
#include "shell/file_hand_over.h"

#include "engine/engine_context.h"
#include "engine_host/hosted_engine.h"
#include "fs/files.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTemporaryDir>

#include <cstdio>

namespace quorl {

namespace {

void reportFailure(const QString& name, const QString& error)
{
    const QString line =
        QStringLiteral("[file] не удалось отдать ") + name + QStringLiteral(": ") + error;
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

// The call runs later, on the application object's thread, so it must own what it uses: the
// callers capture their URL or path by value. Without an application object it is dropped.
void onPlatformThread(std::function<void()> call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

// The last segment of the name, with nothing that could lead elsewhere.
QString baseNameOf(const QString& name)
{
    // Backslashes become slashes first, since QFileInfo need not split at them: "..\..\a.txt"
    // gives "a.txt". A name that ends in a slash has an empty last segment and becomes "file".
    QString base = QFileInfo(QString(name).replace(u'\\', u'/')).fileName();
    if (base.isEmpty() || base == u"." || base == u"..")
        base = QStringLiteral("file");
    return base;
}

// The files an engine handed over, removed when it ends (its window closed).
struct HandedOverFiles {
    std::shared_ptr<QStringList> paths;
};

void removeWhenEngineEnds(const QString& path)
{
    EngineContext* engine = EngineContext::current();
    if (!engine)
        return;
    HandedOverFiles& handed = engine->slot<HandedOverFiles>();
    // The first file of an engine registers the one shutdown step. Step and slot share the same
    // list, so paths added later are removed as well.
    if (!handed.paths) {
        handed.paths = std::make_shared<QStringList>();
        EngineShutdown::current().addStep(QStringLiteral("handed-over files"),
                                          [paths = handed.paths]() -> Task<Result<void>> {
                                              for (const QString& file : *paths)
                                                  QFile::remove(file);
                                              paths->clear();
                                              co_return Result<void>();
                                          });
    }
    if (!handed.paths->contains(path))
        handed.paths->push_back(path);
}

} // namespace

void PlatformDesktopOpener::openUrl(const QUrl& url)
{
    onPlatformThread([url] { QDesktopServices::openUrl(url); });
}

void PlatformDesktopOpener::openFile(const QString& path, const QString&)
{
    // The desktop has no share sheet: the file opens with the handler of its type.
    onPlatformThread([path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
}

QString privateHandOverFolder()
{
    // Runs once per process, and a failure is kept too: an empty result stays empty for later
    // calls.
    static const QString folder = [] {
        auto made = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                    QStringLiteral("/quorl-files-XXXXXX"));
        // The QTemporaryDir object dies when this lambda returns; with auto-removal on, the folder
        // would vanish before its first use.
        made->setAutoRemove(false); // files stay for the programs that open them
        return made->isValid() ? made->path() : QString();
    }();
    return folder;
}

void handOverFile(const QuorlFileRequest& request, DesktopOpener& opener,
                  const QString& temporaryFolder)
{
    // An address takes precedence over bytes. One with another scheme, such as "file:", is dropped
    // without a report and does not fall through to the bytes.
    if (request.url) {
        const QUrl url(*request.url, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto"))
            opener.openUrl(url);
        return;
    }
    if (!request.bytes || request.bytes->isEmpty())
        return;
    const QString folder = temporaryFolder.isEmpty() ? privateHandOverFolder() : temporaryFolder;
    if (folder.isEmpty()) {
        reportFailure(request.name, QStringLiteral("no temporary folder"));
        return;
    }
    const QString base = baseNameOf(request.name);
    const auto written = writeFileAtomicallyInside(folder, base, *request.bytes);
    if (!written) {
        reportFailure(request.name, written.error().message);
        return;
    }
    removeWhenEngineEnds(folder + u'/' + base);
    opener.openFile(folder + u'/' + base,
                    request.mimeType.value_or(QStringLiteral("application/octet-stream")));
}

} // namespace quorl
