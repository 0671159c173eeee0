#include "lang_command.h"

#include "analyzer/affordances/typed_affordances.h"
#include "analyzer/completion/quorl_completion_provider.h"
#include "analyzer/document_analyzer.h"
#include "analyzer/format/format_provider.h"
#include "analyzer/hover/quorl_hover_resolver.h"
#include "analyzer/navigation/definition_provider.h"
#include "analyzer/project_catalogues.h"
#include "analyzer/quorl_highlight.h"
#include "analyzer/range_json.h"
#include "analyzer/semantic_tokens.h"
#include "analyzer/symbols/document_symbols_provider.h"
#include "async/task.h"
#include "base/json.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_vocabulary.h"
#include "fs/files.h"
#include "input_limits.h"
#include "project_root.h"
#include "project_theme_catalog.h"
#include "vocabulary/builder_registry.h"

#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

#include <new>
#include <optional>

namespace quorl {

// Named rather than anonymous: the unity build compiles the commands together.
namespace lang_command {

void writeText(const QString& text, FILE* stream)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

void writeError(const QString& text)
{
    writeText(u"quorl lang: "_qs + text + u'\n', stderr);
}

int usage()
{
    writeText(u"usage: quorl lang complete|hover|definition FILE OFFSET\n"
              u"       quorl lang symbols|tokens|highlight|affordances FILE\n"
              u"       quorl lang format FILE [--write]\n"
              u"(quorl lang --help describes the services)\n"_qs,
              stderr);
    return 2;
}

enum class Needs { file, fileAndOffset, fileAndWrite };

std::optional<Needs> needsOf(const QString& service)
{
    if (service == u"complete" || service == u"hover" || service == u"definition")
        return Needs::fileAndOffset;
    if (service == u"symbols" || service == u"tokens" || service == u"highlight" ||
        service == u"affordances")
        return Needs::file;
    if (service == u"format")
        return Needs::fileAndWrite;
    return std::nullopt;
}

struct LangArguments {
    QString service;
    QString file;
    int offset = 0;
    bool write = false;
};

std::optional<LangArguments> parseArguments(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return std::nullopt;
    LangArguments parsed{arguments[0], arguments[1]};
    const std::optional<Needs> needs = needsOf(parsed.service);
    if (!needs)
        return std::nullopt;
    const QStringList rest = arguments.mid(2);
    switch (*needs) {
    case Needs::file:
        return rest.isEmpty() ? std::optional(parsed) : std::nullopt;
    case Needs::fileAndOffset: {
        if (rest.size() != 1)
            return std::nullopt;
        bool ok = false;
        const qlonglong offset = rest[0].toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // Clamped into the text later; here only into what an int holds.
        parsed.offset = int(std::clamp<qlonglong>(offset, -1, std::numeric_limits<int>::max()));
        return parsed;
    }
    case Needs::fileAndWrite:
        if (rest.size() > 1 || (rest.size() == 1 && rest[0] != u"--write"))
            return std::nullopt;
        parsed.write = rest.size() == 1;
        return parsed;
    }
    return std::nullopt;
}

template <class T> T runToEnd(Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto done = std::move(task).then([&result, &loop](T value) {
        result.emplace(std::move(value));
        loop.quit();
    });
    if (!result)
        loop.exec();
    return std::move(*result);
}

Value listJson(auto&& items)
{
    auto list = std::make_shared<ValueList>();
    for (const auto& item : items)
        list->push_back(item.toJson());
    return Value(std::move(list));
}

Value spansJson(const std::vector<QuorlHighlightSpan>& spans)
{
    auto list = std::make_shared<ValueList>();
    for (const QuorlHighlightSpan& span : spans) {
        auto map = std::make_shared<ValueMap>();
        map->insert(u"text"_qs, Value(span.text));
        map->insert(u"type"_qs,
                    span.type ? Value(semanticTokenTypeName(*span.type).toString()) : Value());
        list->push_back(Value(std::move(map)));
    }
    return Value(std::move(list));
}

int printJson(const Value& value)
{
    const Result<QString> text = encodeJson(value, JsonStyle::Pretty);
    if (!text) {
        writeError(text.error().message);
        return 1;
    }
    writeText(*text + u'\n', stdout);
    return 0;
}

int format(const LangArguments& arguments, const QString& text)
{
    const QString formatted = FormatProvider::instance().format(text);
    if (!arguments.write) {
        writeText(formatted, stdout);
        return 0;
    }
    if (formatted == text)
        return 0;
    const Result<void> written = writeFileAtomically(arguments.file, formatted.toUtf8());
    if (!written) {
        writeError(arguments.file + u": "_qs + written.error().message);
        return 1;
    }
    return 0;
}

int run(const LangArguments& arguments, const QString& text)
{
    if (arguments.service == u"format")
        return format(arguments, text);
    if (arguments.service == u"highlight")
        return printJson(spansJson(highlightQuorl(text)));

    const std::optional<QString> projectRoot =
        findProjectRoot(QFileInfo(arguments.file).absolutePath());
    Result<std::shared_ptr<const BuilderRegistry>> loaded =
        runToEnd(loadElementVocabulary(projectRoot));
    std::shared_ptr<const BuilderRegistry> registry;
    if (loaded)
        registry = *loaded;
    else
        writeError(u"no element vocabulary ("_qs + loaded.error().message +
                   u"); the vocabulary's answers are left out"_qs);
    if (!registry)
        registry = std::make_shared<const BuilderRegistry>();
    const std::shared_ptr<const QuorlThemeCatalog> theme = readProjectThemeCatalog(projectRoot);
    const ThemeCatalogSource themeCatalog = [theme] { return theme; };

    QuorlDocumentAnalyzer::Options options;
    options.registry = registry;
    options.themeCatalog = themeCatalog;
    const AnalysisResult result = QuorlDocumentAnalyzer(std::move(options)).analyze(text);

    const QString& service = arguments.service;
    if (service == u"complete") {
        const QuorlCompletionProvider provider(registry, {}, themeCatalog);
        return printJson(listJson(provider.complete(result, text, arguments.offset, nullptr)));
    }
    if (service == u"hover") {
        const QuorlHoverResolver resolver(registry, themeCatalog);
        const std::optional<HoverInfo> info = resolver.resolve(result, text, arguments.offset);
        return printJson(info ? info->toJson() : Value());
    }
    if (service == u"definition") {
        const std::optional<SourceRange> range =
            DefinitionProvider::instance().findDefinition(result, text, arguments.offset);
        return printJson(range ? rangeJson(*range) : Value());
    }
    if (service == u"symbols")
        return printJson(listJson(DocumentSymbolsProvider::instance().getSymbols(result)));
    if (service == u"tokens")
        return printJson(listJson(SemanticTokensProvider::instance().getTokens(result, text)));
    if (service == u"affordances")
        return printJson(listJson(makeValueAffordanceProvider(registry).detect(result, text)));
    return usage();
}

} // namespace lang_command

int runLangCommand(const QStringList& arguments, const InputLimits& limits)
{
    const std::optional<lang_command::LangArguments> parsed =
        lang_command::parseArguments(arguments);
    if (!parsed)
        return lang_command::usage();
    const Result<QString> text = readTextFile(parsed->file, limits.markupBytes);
    if (!text) {
        lang_command::writeError(parsed->file + u": "_qs + text.error().message);
        return 1;
    }
    try {
        return lang_command::run(*parsed, *text);
    } catch (const std::bad_alloc&) {
        lang_command::writeError(parsed->file + u": out of memory"_qs);
        return 1;
    }
}

} // namespace quorl
