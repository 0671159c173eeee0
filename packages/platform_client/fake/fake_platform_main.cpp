// quorl-fake-platform: the in-memory platform with its demo contents, served on the loopback
// address for development builds of the editor (QUORL_DEV_PLATFORM). The bearer token is new
// for every run and goes only into the token file (mode 0600), never to the output.
//
//   quorl-fake-platform [--port N] [--token-file PATH] [--artifact PATH]
//
// --artifact: the file whose bytes every succeeded build offers as its artifact.
//
// Prints "QUORL_DEV_PLATFORM=http://127.0.0.1:<port>" once it listens; runs until ended.

#include "engine/engine_context.h"
#include "fs/files.h"
#include "http/loopback_access.h"
#include "platform_client/fake/demo_platform.h"
#include "platform_client/fake/fake_platform_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Creates the file for the owner alone before the token goes in: the atomic write keeps the
// mode of the file it replaces.
bool writeTokenFile(const QString& path, const QByteArray& token)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool privateMode = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return privateMode && quorl::writeFileAtomically(path, token + '\n').has_value();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    quint16 port = 0;
    QString tokenFile = QDir::homePath() + QStringLiteral("/.quorl/dev-platform-token");
    QString artifactFile;
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"--port" && i + 1 < arguments.size())
            port = quint16(arguments[++i].toUInt());
        else if (arguments[i] == u"--token-file" && i + 1 < arguments.size())
            tokenFile = arguments[++i];
        else if (arguments[i] == u"--artifact" && i + 1 < arguments.size())
            artifactFile = arguments[++i];
        else {
            std::fprintf(stderr, "usage: quorl-fake-platform [--port N] [--token-file PATH] "
                                 "[--artifact PATH]\n");
            return 2;
        }
    }
    quorl::EngineContext engine({{}, QStringLiteral("fake-platform")});
    quorl::EngineContext::Scope scope(engine);

    auto platform = std::make_shared<quorl::FakePlatform>();
    quorl::seedDemoPlatform(*platform);
    if (!artifactFile.isEmpty()) {
        quorl::Result<QByteArray> artifact = quorl::readFileBytes(artifactFile);
        if (!artifact) {
            std::fprintf(stderr, "cannot read the artifact %s\n", qPrintable(artifactFile));
            return 1;
        }
        platform->setDefaultArtifact(std::move(*artifact));
    }
    const QByteArray token = quorl::newAccessToken();
    if (!writeTokenFile(tokenFile, token)) {
        std::fprintf(stderr, "cannot write the token file %s\n", qPrintable(tokenFile));
        return 1;
    }
    quorl::FakePlatformServer server(platform, token);
    const quorl::Result<quint16> listening = server.listen(port);
    if (!listening) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(listening.error().message));
        return 1;
    }
    std::printf("QUORL_DEV_PLATFORM=%s\n", qPrintable(server.baseUrl()));
    std::printf("token file: %s\n", qPrintable(tokenFile));
    std::fflush(stdout);
    return app.exec();
}
