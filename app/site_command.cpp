#include "site_command.h"

#include "element_parser/functions/builtin_functions.h"
#include "web_server/site_build.h"

#include <cstdio>

namespace quorl {

namespace {

void printLine(const QString& text, FILE* stream)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

const QLatin1String kUsage("usage: quorl site build PROJECT --out DIR [--config NAME]");

} // namespace

int runSiteCommand(const QStringList& arguments)
{
    if (arguments.value(0) != u"build") {
        printLine(kUsage, stderr);
        return 2;
    }
    SiteBuildOptions options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if ((argument == u"--out" || argument == u"--config") && i + 1 < arguments.size()) {
            (argument == u"--out" ? options.outDir : options.configuration.emplace()) =
                arguments.at(++i);
        } else if (options.projectDir.isEmpty() && !argument.startsWith(u"--")) {
            options.projectDir = argument;
        } else {
            printLine(kUsage, stderr);
            return 2;
        }
    }
    if (options.projectDir.isEmpty() || options.outDir.isEmpty()) {
        printLine(kUsage, stderr);
        return 2;
    }
    registerBuiltinExpressionFunctions();
    options.onPage = [](const QString& written) { printLine(written, stdout); };
    const Result<SiteBuildSummary> summary = buildSite(options);
    if (!summary) {
        printLine(QStringLiteral("quorl site: ") + summary.error().message, stderr);
        return 1;
    }
    for (const QString& warning : summary->warnings)
        printLine(QStringLiteral("warning: ") + warning, stderr);
    printLine(QString::number(summary->pages) + QStringLiteral(" pages, ") +
                  QString::number(summary->files) + QStringLiteral(" files written to ") +
                  options.outDir,
              stdout);
    return 0;
}

} // namespace quorl
