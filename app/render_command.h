#pragma once

// "quorl render PAGE.quorl OUT.png [--size WIDTHxHEIGHT]": renders a markup page through the
// renderer without a window and writes it as a PNG image. Elements whose builders are not built
// yet show as labelled placeholder boxes; unknown elements and failing builds show the error view.
// Every render error and parse warning is printed on standard error with its file and line, and
// the command exits with 1 when the page could not be drawn as written (the image is still
// written).

#include "base/result.h"
#include "base/value.h"
#include "base/value_map.h"

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/geometry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorl {

class QuorlRootElement;
class QuorlThemeController;

// Runs the command (argv[1] is "render"); creates its own application object and engine. Returns
// the process exit code.
[[nodiscard]] int runRenderCommand(int argc, char** argv);

// Shared by the commands that show a page:
// The options of the shown page: "--size WIDTHxHEIGHT" (or "--size=WIDTHxHEIGHT"), "--theme
// light|dark", "--seed COLOR" and "--locale TAG".
struct PageOptions {
    tk::Size size{390, 844};
    // "--theme light|dark" shows that mode of the page's theme; "--seed COLOR" replaces its
    // primary colour (page_theme.h).
    std::optional<QString> theme;
    std::optional<tk::Color> seed;
    // "--locale TAG": the platform language the page sees (a BCP 47 tag such as ru-RU).
    std::optional<QString> locale;
};
enum class PageOptionRead { taken, notAPageOption, invalid };
// Reads the page option at `args[index]` into `options` and moves `index` onto its value; an
// invalid value is reported on standard error, prefixed with `command` ("quorl view").
[[nodiscard]] PageOptionRead readPageOption(const QString& command, const QStringList& args,
                                            qsizetype& index, PageOptions& options);
// The nearest folder at or above `folder` that holds a project manifest, else `folder` itself.
[[nodiscard]] QString projectRootFor(const QString& folder);
// What went wrong while a page was read and drawn: every render error, error view and parse
// warning, printed on standard error as it is told ("PAGE:LINE: message"), each line once.
class PageReports;
// The lines printed so far: none means the page was drawn as written.
[[nodiscard]] int reportedProblems(const PageReports& reports);
// The path of the page inside its project, as the parser knows it.
[[nodiscard]] QString pageSourcePath(const QString& page);
// Reads and parses the page with its imports from its project, within the input limits; the
// reports, when given, are told of every parse warning.
[[nodiscard]] Result<std::shared_ptr<QuorlRootElement>> parsePage(const QString& path,
                                                                  PageReports* reports = nullptr);
// Sends render errors and error views of the page to standard error through the reports returned.
[[nodiscard]] std::shared_ptr<PageReports> installRenderReporting(const QString& page);
// Gives the engine's images their sources: the page's project folder for project files, and the
// network for http and https addresses.
void installPageImages(const QString& page);
// Colours the "quorl" code blocks of the page's Markdown with the analyzer's highlighting.
void installQuorlCodeHighlighter();
} // namespace quorl
