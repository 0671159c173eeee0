/*
 * Turns command-line words into the options for one site build, runs it, and reports the outcome
 * as lines of text and an exit code. Usage errors return before the environment is read or
 * anything is built. Written pages and the closing count go to stdout, while warnings and error
 * messages go to stderr, so the two can be captured apart.
 */
#include "site_command.h"

#include "analyzer/quorl_highlight.h"
#include "element_parser/functions/builtin_functions.h"
#include "input_limits.h"
#include "web_server/site_build.h"

#include <QProcessEnvironment>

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
    // value(0) gives an empty text for an empty list, so a call without arguments also ends in the
    // usage line.
    if (arguments.value(0) != u"build") {
        printLine(kUsage, stderr);
        return 2;
    }
    SiteBuildOptions options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // An option in last place has no value, fails this test and the next, and ends as a usage
        // error. Otherwise the chosen field is assigned the following word, and ++i keeps that
        // word from being taken as the project; emplace() creates the configuration text to assign
        // to.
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
    // Problems with the limits in the environment are printed but do not stop the build.
    QStringList problems;
    const InputLimits limits =
        InputLimits::fromEnvironment(QProcessEnvironment::systemEnvironment(), &problems);
    for (const QString& problem : problems)
        printLine(QStringLiteral("quorl site: ") + problem, stderr);
    options.limits.markupBytes = limits.markupBytes;
    options.limits.jsonBytes = limits.jsonBytes;
    registerBuiltinExpressionFunctions();
    options.onPage = [](const QString& written) { printLine(written, stdout); };
    options.highlighter = highlightQuorl;
    const Result<SiteBuildSummary> summary = buildSite(options);
    if (!summary) {
        QString message = summary.error().message;
        if (summary.error().kind == u"fs.too_large")
            message += QStringLiteral(" (set QUORL_MAX_MARKUP_BYTES or QUORL_MAX_JSON_BYTES to "
                                      "read larger files)");
        // The reason goes to stderr, and stdout still ends with a count line, as it does after a
        // successful build.
        printLine(QStringLiteral("quorl site: ") + message, stderr);
        printLine(QStringLiteral("0 pages, 0 warnings, 1 error: ") + options.outDir +
                      QStringLiteral(" left as it was"),
                  stdout);
        return 1;
    }
    // Warnings leave the exit code at 0.
    for (const QString& warning : summary->warnings)
        printLine(warning, stderr);
    printLine(QString::number(summary->pages) + QStringLiteral(" pages, ") +
                  QString::number(summary->warnings.size()) +
                  QStringLiteral(" warnings, 0 errors: ") + QString::number(summary->files) +
                  QStringLiteral(" files written to ") + options.outDir,
              stdout);
    return 0;
}

} // namespace quorl
