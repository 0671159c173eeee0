// Writes the language reference (docs/reference) from the packaged element vocabulary and the
// function table: "quorl_reference_docs OUT_DIR". The build runs it for the check that the
// committed copy is current; scripts/generate-reference.sh runs it into docs/reference.

#include "reference_docs.h"

#include "async/task.h"
#include "common/app_logger.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "render/builder_kinds.h"
#include "render/element_register.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/builder_registry_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

#include <cstdio>
#include <optional>

namespace {

void printError(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

quorl::Result<std::shared_ptr<const quorl::BuilderRegistry>> loadVocabulary()
{
    std::optional<quorl::Result<std::shared_ptr<const quorl::BuilderRegistry>>> result;
    QEventLoop loop;
    auto done = quorl::BuilderRegistryLoader::loadAutoDetect().then([&](auto loaded) {
        result.emplace(std::move(loaded));
        loop.quit();
    });
    if (!result)
        loop.exec();
    return std::move(*result);
}

} // namespace

int main(int argc, char** argv)
{
    // The date examples print instants: the same text on every machine.
    qputenv("TZ", "UTC");
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // An option is no folder: "--help" must not become a folder of that name.
    if (arguments.size() != 2 || arguments[1].startsWith(u'-')) {
        printError(QStringLiteral("usage: quorl_reference_docs OUT_DIR"));
        return 2;
    }
    quorl::EngineContext engine({{}, QStringLiteral("reference")});
    quorl::EngineContext::Scope scope(engine);
    quorl::initializeAppLogger();
    const auto registry = loadVocabulary();
    if (!registry || !*registry || (*registry)->isEmpty()) {
        printError(QStringLiteral("quorl_reference_docs: no element vocabulary") +
                   (registry ? QString() : QStringLiteral(": ") + registry.error().message));
        return 1;
    }
    const QString folder = arguments[1];
    if (!QDir().mkpath(folder)) {
        printError(QStringLiteral("quorl_reference_docs: cannot create ") + folder);
        return 1;
    }
    // Made once the function groups are listed: making the register registers every function.
    std::shared_ptr<quorl::QuorlRegister> renderer;
    const auto isRendered = [&renderer](const QString& name) {
        if (!renderer)
            renderer = quorl::QuorlRegister::registerDefault();
        // Elements that need a host (storage, data files, the network) are absent here and
        // drawn by the commands, which install their hosts.
        const quorl::QuorlElementBuilder* builder = renderer->getBuilder(name);
        return builder == nullptr || !builder->isPlaceholder();
    };
    for (const quorl::ReferenceFile& file : quorl::referenceFiles(**registry, isRendered)) {
        const quorl::Result<void> written =
            quorl::writeTextFileAtomically(QDir(folder).filePath(file.path), file.text);
        if (!written) {
            printError(QStringLiteral("quorl_reference_docs: ") + written.error().message);
            return 1;
        }
    }
    return 0;
}
