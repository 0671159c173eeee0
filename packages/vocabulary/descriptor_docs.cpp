#include "vocabulary/descriptor_docs.h"

#include "common/app_logger.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "vocabulary/doc_translations.h"
#include "vocabulary/packaged_assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace quorl {

namespace {

// The engine's translations (what a single-engine program would keep in statics).
// Until a host configures its own bundle, the assets installed with the application are the bundle.
struct DocsState {
    DescriptorDocs::Options options{packagedAssetReader(), QString()};
    // Language code to (English text to translation).
    QHash<QString, QHash<QString, QString>> tables;
};

DocsState& docsState()
{
    return EngineContext::require().slot<DocsState>();
}

const QString& russian()
{
    static const QString code = QStringLiteral("ru");
    return code;
}

bool isLoaded(const QString& language)
{
    return docsState().tables.contains(language);
}

void store(const QString& language, QHash<QString, QString> table)
{
    docsState().tables.insert(language, std::move(table));
}

DescriptorDocs::Options docsOptions()
{
    return docsState().options;
}

// The development copy of the Russian table; empty when it is missing or unreadable.
QHash<QString, QString> readDevelopmentCopy(const QString& currentFolder)
{
    // The source tree lies around the program, wherever it was started from.
    const QString programFolder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString base = currentFolder.isEmpty() ? programFolder : currentFolder;
    const QString path = QDir(base).filePath(QString(DescriptorDocs::kRussianDevelopmentFile));
    if (!QFileInfo(path).isFile())
        return {};
    Result<QHash<QString, QString>> table =
        readTextFile(path).and_then([](const QString& text) { return parseDocTranslations(text); });
    if (!table) {
        LogFacade(QStringLiteral("doc-l10n"))
            .debug(QString(QStringLiteral("не прочитал ") + path + QStringLiteral(": ") +
                           table.error().message));
        return {};
    }
    return std::move(*table);
}

} // namespace

void DescriptorDocs::configure(Options options)
{
    docsState().options = std::move(options);
}

Task<> DescriptorDocs::ensureLoaded()
{
    if (isLoaded(russian()))
        co_return;
    const Options options = docsOptions();
    if (options.readAsset) {
        auto reading = options.readAsset(QString(kRussianAsset));
        Result<QString> text = co_await std::move(reading);
        Result<QHash<QString, QString>> table =
            text.and_then([](const QString& json) { return parseDocTranslations(json); });
        if (table) {
            store(russian(), std::move(*table));
            co_return;
        }
    }
    store(russian(), readDevelopmentCopy(options.currentFolder));
}

QString DescriptorDocs::translate(const QString& text, const QString& language)
{
    const DocsState& state = docsState();
    auto table = state.tables.constFind(language);
    if (table == state.tables.constEnd())
        return text;
    return table->value(text.trimmed(), text);
}

void DescriptorDocs::resetForTests()
{
    docsState() = DocsState();
}

} // namespace quorl
