// The application's entry point. Until the window and the renderer exist, it starts one engine and
// offers what the system can already do from the command line.

#include "base/json.h"
#include "common/app_logger.h"
#include "engine/engine_context.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

void printLine(const QString& text, FILE* stream = stdout)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

// Reads a JSON file and prints it in the canonical two-space form; 0 on success.
int printJsonFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printLine(QStringLiteral("cannot open ") + path + QStringLiteral(": ") + file.errorString(),
                  stderr);
        return 1;
    }
    const quorl::Result<quorl::Value> value = quorl::decodeJsonUtf8(file.readAll());
    if (!value) {
        printLine(path + QStringLiteral(": ") + value.error().message, stderr);
        return 1;
    }
    const quorl::Result<QString> text = quorl::encodeJson(*value, quorl::JsonStyle::Pretty);
    if (!text) {
        printLine(path + QStringLiteral(": ") + text.error().message, stderr);
        return 1;
    }
    printLine(*text);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorl"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));

    quorl::EngineContext engine({{}, QStringLiteral("main")});
    quorl::EngineContext::Scope scope(engine);
    quorl::initializeAppLogger();

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == u"--help") {
        printLine(QStringLiteral("usage: quorl --version | quorl FILE.json"));
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == u"--version") {
        printLine(QStringLiteral("quorl ") + QCoreApplication::applicationVersion());
        return 0;
    }
    if (args.first().endsWith(u".json", Qt::CaseInsensitive))
        return printJsonFile(args.first());
    printLine(QStringLiteral("quorl: cannot open ") + args.first() +
                  QStringLiteral(": only JSON files can be checked so far"),
              stderr);
    return 2;
}
