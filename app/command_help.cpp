/*
 * Holds the command line's help as raw string literals and picks one by verb. commandLineHelp()
 * gives the list of commands, and verbHelp() maps a verb to the function that builds its page, two
 * of which come from the included command headers. The render and view pages share one block of
 * options, so a change there shows in both. Nothing is printed here: the caller gets the text
 * without a newline at its end. Defaults, ranges and exit codes are typed into the texts, not read
 * from the code that applies them, so they have to be changed by hand along with it.
 */
#include "command_help.h"

#include "mcp_serve_command.h"
#include "agent_chat_command.h"

namespace quorl {

namespace {

using namespace Qt::StringLiterals;

// Put between two literals by renderHelp() and viewHelp(). It starts with an option line and ends
// without a newline, so the literal before it ends with one and the literal after it begins with
// one; otherwise two lines would run together. The descriptions start after 23 characters: two
// spaces, the 19 of "--size WIDTHxHEIGHT" and two more. The --help line of both pages is padded to
// the same place.
const QString kPageOptions =
    uR"(  --size WIDTHxHEIGHT  the page's size in logical pixels, each from 1 to 8192 (390x844
                       without it; --size=WIDTHxHEIGHT works too)
  --theme light|dark   show the page in the light or dark colour scheme of the seed colour
  --seed COLOR         the seed colour of the scheme, such as '#6750A4' (the standard blue
                       without it); implies --theme light when --theme is not given
  --locale TAG         the language the page's platform reports, such as ru-RU: `strings`
                       takes its texts from the project's data/strings table of that locale
                       (the desktop's language without it))"_s;

QString renderHelp()
{
    // A raw literal keeps its line breaks and spaces, so the text's own lines start at the left
    // edge and not at the code's indent. It ends at the first closing parenthesis followed
    // directly by a double quote, a pair that the text itself must not contain. The second usage
    // line is indented by 20 characters, the length of "usage: quorl render ", and would move with
    // the verb's name.
    return uR"(usage: quorl render PAGE.quorl OUT.png [--size WIDTHxHEIGHT] [--theme light|dark] [--seed COLOR]
                    [--locale TAG]

Renders a markup page through the renderer, without a window, and writes it as a PNG image.
Parse warnings, unknown elements, failing builds and expression problems are reported on
standard error as PAGE:LINE: MESSAGE.

Options:
)"_s + kPageOptions +
           uR"(
  --help               print this text

Exit status: 0 when the image is written, 1 when the page cannot be read or rendered, 2 on bad
use.)"_s;
}

// Takes the same options as the render page but names no exit status. The usage line spells the
// shared options out again, so an option added to kPageOptions also has to be added here, in
// renderHelp() and in the command list.
QString viewHelp()
{
    return uR"(usage: quorl view PAGE.quorl [--size WIDTHxHEIGHT] [--theme light|dark] [--seed COLOR]
                  [--locale TAG]

Shows a markup page in a window until the window is closed. Its project's images load from the
project folder, images with an http or https address from the network.

Options:
)"_s + kPageOptions +
           uR"(
  --help               print this text)"_s;
}

// The delay of a second and the moments of saving describe the editor's behaviour; they are words
// here and do not follow a change made there.
QString editHelp()
{
    return uR"(usage: quorl edit [--no-preview] FILE...

Opens the files in tabs of the code editor in a window until the window is closed. Edits are
saved a second after the last change, with Ctrl+S, and when the window closes. The live preview
right of the code runs the active tab in a preview process of its own and follows every edit,
saved or not.

Options:
  --no-preview         leave the live preview out
  --help               print this text)"_s;
}

// Does not use kPageOptions: the size here goes up to 10000 and not 8192, falls back to the
// window's size and not 390x844, and there is no theme, seed or locale. The bar in the usage line
// offers --edit and --board as alternatives.
QString previewHelp()
{
    return uR"(usage: quorl preview PATH [--size WIDTHxHEIGHT] [--edit | --board]

Shows the live preview of a page in a window until the window is closed: the page runs in a
preview process of its own, at the given device size (the window's size without one), and renders
again whenever the file changes on disk. A preview process that ends is started again.

Options:
  --size WIDTHxHEIGHT  the device size, whole logical pixels from 1 to 10000
  --edit               edit on the preview: click an element to select it (click again to reach
                       the one around it), drag it to move it, Delete removes it, Ctrl+D
                       duplicates it, the text button edits a text in place; each edit is written
                       to the file (Ctrl+Z undoes, Ctrl+Shift+Z redoes); an app with routes or
                       screen variants is edited on its edit board
  --board              show the edit board instead: every route screen and screen variant of the
                       app side by side, each editable on the board (Ctrl+Z undoes, Ctrl+Shift+Z
                       redoes)
  --help               print this text)"_s;
}

// Tells the user what analyze_command.h tells the programmer, so the exit codes and the search for
// the project folder have to agree in both. Findings alone do not fail a run: three warnings give
// 0, and one error among them gives 1. The lang page refers to this command for finding a project,
// so a new rule here holds for that page's text too.
QString analyzeHelp()
{
    return uR"(usage: quorl analyze [--project ROOT | --no-project] [--json] FILE|FOLDER...

Checks markup pages with every validator and the element vocabulary and prints the findings as
compilers do, PATH:LINE:COLUMN: SEVERITY: MESSAGE [CODE], with the source line and a caret under
the range below it (lines and columns count from 1; in colour on a terminal). Findings are sorted
by file, then by place.

A FOLDER is checked whole: every page below it (with its imports), and for a project folder its
project.json against the project model and the JSON files under its data folder. Files reached
through links that lead out of the folder are left out.

Options:
  --project ROOT  the pages' project folder: its images, fonts, theme, strings, data files and
                  element descriptors are checked too; without it, the nearest folder at or
                  above each page that holds a project.json
  --no-project    analyse the pages alone, without a project
  --json          print the findings as a JSON list (lines and columns count from 1 there too)
  --help          print this text

Exit status: 0 when no finding is an error, 1 when one is, 2 on bad use or a missing file.)"_s;
}

// The command takes no arguments, so --help is the only option listed.
QString kitHelp()
{
    return uR"(usage: quorl kit

Shows the editor kit's controls (buttons, icon button, chip, toggle, segmented control, number
stepper, colour swatch with its picker) in a window until the window is closed.

Options:
  --help               print this text)"_s;
}

// The template names are what the user types after --template, so they have to match the names the
// command accepts. The default stands in two places, beside "blank-app" in the list and in the
// option's own text, and both change together.
QString newHelp()
{
    return uR"(usage: quorl new DIR [--template NAME]

Creates a project in DIR (a new or empty folder) from one of the templates the studio offers: its
project.json, a first page in quorl/main.quorl, the icon sets in data/icons, the editor's state
file and a .gitignore that keeps that state out of git.

Templates:
  blank-app      an application with one screen to start from (the default)
  one-page-site  a web site on one page: a hero and three sections
  short-film     a few seconds of motion: a title that rises over a moving gradient

Options:
  --template NAME  the template to start from ("blank-app" without it)
  --help           print this text

Exit status: 0 when the project is written, 1 when it cannot be (DIR is not empty), 2 on bad
use.)"_s;
}

// The verb is "site" and "build" is its first argument, so this one page answers for the whole
// verb; a second subcommand would need its text here as well.
QString siteHelp()
{
    return uR"(usage: quorl site build PROJECT --out DIR [--config NAME]

Builds the project's web site into a folder that any static web server can serve: every page
for every locale, with its stylesheets and the project's data files.

Options:
  --out DIR      the folder the site is written to
  --config NAME  the build configuration of project.json to build (its default without it)
  --help         print this text

Exit status: 0 when the site is written, 1 when the build fails, 2 on bad use.)"_s;
}

// One page covers each service, because verbHelp() sees only the word "lang". Two ways of counting
// meet here: OFFSET starts at 0 and LINE at 1. An offset counts UTF-16 units, as QString does, so
// a character outside the basic plane takes two: in a text of one emoji and a letter, the letter
// is at offset 2. An entry wider than its column, such as the one for "fix", has its description
// start on the next line.
QString langHelp()
{
    return uR"(usage: quorl lang SERVICE FILE [OFFSET] [--write]

Runs one language service of the code editor on a page and prints its answer as JSON.

Services:
  complete FILE OFFSET    the completion items at OFFSET
  hover FILE OFFSET       what the pointer at OFFSET shows (null for nothing)
  definition FILE OFFSET  the range of the definition at OFFSET (null for none)
  symbols FILE            the outline of the page
  tokens FILE             the semantic tokens
  highlight FILE          the page cut into highlighted pieces
  affordances FILE        the values the editor edits with a picker
  format FILE [--write]   the page with its canonical indentation, printed or written back
  actions FILE            the quick-fix suggestions of each finding
  fix FILE [--write] [--rounds N]
                          repairs the fixable findings in up to N rounds (1 to 5, stopping when
                          a round changes nothing) and prints what was fixed and what was left;
                          --write writes the components a split created, then the page, once
  extract FILE LINE [--name N] [--comments move|keep|copy] [--write]
                          moves the element on LINE (from 1) and its subtree into a component
                          under "components/", printed or written (component first)
  decompress FILE         a packed page as plain markup
  dump FILE               the canonical tree dump: equal for equivalent pages
  timeline FILE           the timeline of the page's first *Scene (null for none)
  audit DIR               the project advisories of the project in DIR
  stamp DIR [--write]     the runtime the project in DIR needs and why; --write saves
                          "minRuntime" in project.json when it changed

OFFSET counts UTF-16 code units from 0 and is clamped into the text. The element vocabulary and
the theme come from the page's project, as "quorl analyze" finds them.)"_s;
}

} // namespace

// Repeats the usage lines of the verb pages in short form, so a new or renamed option has to be
// changed in both places; the line for browse also has a twin in kBrowseUsage. Descriptions start
// after 22 characters, and a longer usage line puts its description on the line below. The _s
// suffix works outside the unnamed namespace too, because the using directive inside it reaches
// the namespace around it.
QString commandLineHelp()
{
    return uR"(usage: quorl COMMAND [OPTIONS]

Commands:
  quorl               open the studio: its projects, templates, publications and settings
  quorl FILE.quorl    parse a markup page with its imports and print its element tree
  quorl FILE.json     check a JSON file and print it in the canonical form
  quorl new DIR [--template NAME]
                      create a project from a template
  quorl render PAGE.quorl OUT.png [--size WIDTHxHEIGHT] [--theme light|dark] [--seed COLOR]
                      [--locale TAG]
                      render a page to a PNG image
  quorl view PAGE.quorl [--size WIDTHxHEIGHT] [--theme light|dark] [--seed COLOR] [--locale TAG]
                      show a page in a window
  quorl edit [--no-preview] FILE...
                      edit files in the code editor beside their live preview
  quorl preview PAGE.quorl [--size WIDTHxHEIGHT]
                      show a page's live preview in a window
  quorl kit           show the editor kit's controls in a window
  quorl analyze [--project ROOT | --no-project] [--json] FILE|FOLDER...
                      check pages or a whole project and print the findings
  quorl lang complete|hover|definition FILE OFFSET
  quorl lang symbols|tokens|highlight|affordances FILE
  quorl lang format FILE [--write]
  quorl lang actions|decompress|dump|timeline FILE
  quorl lang fix FILE [--write] [--rounds N]
  quorl lang extract FILE LINE [--name N] [--comments move|keep|copy] [--write]
  quorl lang audit|stamp DIR [--write]
                      run a language service on a page and print its JSON answer
  quorl site build PROJECT --out DIR [--config NAME]
                      build a project's web site
  quorl browse (--site DIR [--config NAME] [--page PATH] | --url ADDRESS) --shot OUT.png
               [--width N] [--height N] [--full-page]
                      open a page in the agents' headless browser and save a screenshot
  quorl mcp serve DIR [--port N]
                      serve the project's agent tools over MCP on the loopback address
  quorl agent chat --backend ID [--project DIR]
                      chat with an agent back-end, one JSON line per change
  quorl media peaks|decode|play|waveform FILE ...
                      measure, decode, play or draw a sound file
  quorl --version     print the version
  quorl --help        print this text

"quorl COMMAND --help" describes a command and each of its options.

Environment:
  QUORL_MAX_MARKUP_BYTES  the largest markup document read (4M without it)
  QUORL_MAX_JSON_BYTES    the largest JSON file read (512M without it)
  CHROME_EXECUTABLE       the Chrome-type browser of the web preview and the agents' browser
  QUORL_BROWSER_ALLOW_HOSTS  local hosts the agents' browser may open, comma-separated)"_s;
}

// Compares the word exactly, with upper and lower case told apart: "render" gives its page and
// "Render" gives none. Each text is built only when its verb matches. A new verb with a page needs
// its function, a branch here and an entry in commandLineHelp().
std::optional<QString> verbHelp(const QString& verb)
{
    if (verb == u"render")
        return renderHelp();
    if (verb == u"view")
        return viewHelp();
    if (verb == u"edit")
        return editHelp();
    if (verb == u"preview")
        return previewHelp();
    if (verb == u"analyze")
        return analyzeHelp();
    if (verb == u"lang")
        return langHelp();
    if (verb == u"site")
        return siteHelp();
    if (verb == u"new")
        return newHelp();
    if (verb == u"kit")
        return kitHelp();
    // This page and the agent page are declared in the headers of their commands, so their options
    // are changed there and not in this chain.
    if (verb == u"mcp")
        return mcpHelp();
    if (verb == u"agent")
        return agentHelp();
    // No match is an ordinary result and not an error; the caller has to test for it before it
    // uses the text.
    return std::nullopt;
}

} // namespace quorl
