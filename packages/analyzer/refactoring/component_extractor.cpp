/*
 * Moves one element's subtree out of a host text by working on its lines. The extraction checks
 * the target line, cuts the piece and its comment block, finds the variables and macros the piece
 * uses, settles imports and a free name, and only then builds the two new texts. A refusal is
 * returned as a value with its reason, before either text is built. The repeated extraction feeds
 * each new host text back into the single one, and the plan is a dry run of that loop which keeps
 * only names and sizes. No state survives between calls.
 */
#include "analyzer/refactoring/component_extractor.h"

#include "analyzer/expression_variable_validator.h"
#include "analyzer/refactoring/macro_index.h"
#include "analyzer/refactoring/subtree_lines.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

// ---- Paths

QString dirOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

QString baseOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// A host already in a component folder shares it with the new component, so folders do not nest:
// "app/home.quorl" gives "app/components", and "app/components/card.quorl" gives "app/components"
// too. A host without a folder gives plain "components".
QString componentDirFor(const QString& hostPath)
{
    const QString dir = dirOf(hostPath);
    if (dir == u"components" || dir.endsWith(QStringLiteral("/components")))
        return dir;
    return dir.isEmpty() ? QStringLiteral("components") : dir + QStringLiteral("/components");
}

// ---- Line kinds

QString leftTrimmed(const QString& line)
{
    // Drops any white space, tabs included, while indentOf counts spaces only. A tab-indented line
    // therefore has text here but an indentation of 0.
    qsizetype start = 0;
    while (start < line.size() && line[start].isSpace())
        ++start;
    return line.mid(start);
}

bool isParamLine(const QString& text)
{
    // A parameter starts with a lower-case letter or underscore and reaches its colon with nothing
    // but blanks between: "title: x" matches, "Text title:x" does not.
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][A-Za-z0-9_]*\\s*:"));
    return pattern.match(text).hasMatch();
}

bool isElementLine(const QString& line)
{
    const QString text = leftTrimmed(line);
    return !text.isEmpty() && !text.startsWith(QStringLiteral("//")) && !text.startsWith(u'#') &&
           !text.startsWith(u'@') && !isParamLine(text);
}

// Returns nothing when the line can be extracted. The range check comes first because the later
// ones index the list, and the indentation check comes last so that an import or declaration at
// the margin gets its own reason rather than the one for roots. A line indented by tabs alone
// counts as a root.
std::optional<QString> targetLineRefusal(const QStringList& lines, int line)
{
    if (line < 0 || line >= lines.size())
        return QStringLiteral("no such line");
    const QString text = leftTrimmed(lines[line]);
    if (text.isEmpty())
        return QStringLiteral("the line is blank — point at an element");
    if (text.startsWith(QStringLiteral("//")))
        return QStringLiteral("the line is a comment — point at an element");
    if (text.startsWith(u'#'))
        return QStringLiteral(
            "the line is an object parameter (`#…`) of its element, not an element");
    if (isParamLine(text))
        return QStringLiteral("the line continues the parameters of the element above "
                              "(`name:value`), not an element");
    if (text.startsWith(QStringLiteral("import")))
        return QStringLiteral("the line is an import");
    if (text.startsWith(u'@'))
        return QStringLiteral("the line is a declaration, not an element");
    if (indentOf(lines[line]) == 0)
        return QStringLiteral("this is a root of the file — extract one of its children instead");
    return std::nullopt;
}

// The first line of the comment block directly above `line` at the same indentation.
int commentStart(const QStringList& lines, int line, int indent)
{
    // Equals the element's own line when there is no comment above. A blank line ends the block,
    // so a comment separated from the element by a gap stays with the host.
    int start = line;
    while (start > 0) {
        const QString& above = lines[start - 1];
        if (indentOf(above) != indent || !leftTrimmed(above).startsWith(QStringLiteral("//")))
            break;
        --start;
    }
    return start;
}

QString dedented(const QString& line, int indent)
{
    // Blank lines become empty strings, which componentText relies on to leave them without
    // indentation.
    if (isBlankLine(line))
        return QString();
    // Cutting a shallower line at the full indentation would eat its text.
    if (indentOf(line) < indent)
        return leftTrimmed(line);
    return line.mid(indent);
}

// ---- What the piece reads and calls

QStringList orderedReads(const QString& piece)
{
    // Parameters follow the order in which the variables first appear in the piece, so the
    // declaration and the call list them alike.
    const QStringList names = ExpressionVariableValidator::readsFrom(piece);
    std::vector<std::pair<qsizetype, QString>> keyed;
    for (const QString& name : names) {
        // Matches the whole name and not a member after a dot: for "name", neither "user.name" nor
        // "names" counts, so a later standalone use decides the position.
        const QRegularExpression first(QStringLiteral("(?<![A-Za-z0-9_.])") +
                                       QRegularExpression::escape(name) +
                                       QStringLiteral("(?![A-Za-z0-9_])"));
        const QRegularExpressionMatch match = first.match(piece);
        // A name the pattern does not find gets position 0 and goes to the front. The stable sort
        // keeps names with equal positions in the order they came in.
        keyed.emplace_back(match.hasMatch() ? match.capturedStart() : 0, name);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList ordered;
    for (const auto& [key, name] : keyed)
        ordered.append(name);
    return ordered;
}

QStringList calledMacros(const QStringList& pieceLines)
{
    // Only a call that opens its line counts, and only with a capital letter: "$Card" is a macro,
    // "$title" is a variable. Each macro is listed once, at its first call.
    static const QRegularExpression call(QStringLiteral("^\\s*\\$([A-Z]\\w*)"));
    QStringList names;
    for (const QString& line : pieceLines) {
        const QRegularExpressionMatch match = call.match(line);
        if (match.hasMatch() && !names.contains(match.captured(1)))
            names.append(match.captured(1));
    }
    return names;
}

QSet<QString> declaredMacros(const QStringList& hostLines)
{
    // A declaration must start at the margin, the same rule MacroIndex applies to whole texts.
    static const QRegularExpression declaration(QStringLiteral("^@([A-Za-z_]\\w*)"));
    QSet<QString> names;
    for (const QString& line : hostLines) {
        const QRegularExpressionMatch match = declaration.match(line);
        if (match.hasMatch())
            names.insert(match.captured(1));
    }
    return names;
}

QString sameFileMacroRefusal(const QStringList& names)
{
    QStringList calls;
    QStringList declarations;
    for (const QString& name : names) {
        calls.append(QStringLiteral("`$") + name + u'`');
        declarations.append(QStringLiteral("`@") + name + u'`');
    }
    return QStringLiteral("the piece calls ") + calls.join(QStringLiteral(", ")) +
           QStringLiteral(", and ") + declarations.join(QStringLiteral(", ")) +
           QStringLiteral(" is declared in this same file — a component is a separate file and "
                          "cannot see it. Move the declaration into its own file under "
                          "`components/` first");
}

QStringList importTokens(const QStringList& hostLines)
{
    // Only lines with "import" at the margin count. One line may carry several tokens separated by
    // white space, and the result keeps their order.
    static const QString prefix = QStringLiteral("import ");
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList tokens;
    for (const QString& line : hostLines) {
        if (line.startsWith(prefix))
            tokens += line.mid(prefix.size()).trimmed().split(blanks, Qt::SkipEmptyParts);
    }
    return tokens;
}

// The component's own import tokens, or the refusal of a macro it could not import.
std::variant<QStringList, ExtractRefused>
componentImports(const QStringList& hostLines, const QString& hostDir, const QString& componentDir,
                 const QStringList& called, const MacroIndex* index)
{
    // Unset means there is no index and so no knowledge of who declares what. An empty set is
    // different: the index knows no declaring document, and every token is then dropped.
    std::optional<QSet<QString>> declaring;
    if (index) {
        declaring.emplace();
        for (const QString& macro : called) {
            for (const QString& path : index->pathsFor(macro))
                declaring->insert(path);
        }
    }
    const QString componentPrefix = componentDir + u'/';
    QStringList tokens;
    for (const QString& token : importTokens(hostLines)) {
        // Tokens are relative to the host, index paths to the project. With the host in "app", the
        // token "components/card" becomes "app/components/card", which can be looked up.
        const QString projectPath = hostDir.isEmpty() ? token : hostDir + u'/' + token;
        // With an index, only documents declaring a macro the piece calls are carried over; the
        // host's other imports are left out.
        if (declaring && !declaring->contains(projectPath))
            continue;
        // The component imports relative to its own folder, so "app/components/card" is written as
        // "card".
        if (projectPath.startsWith(componentPrefix)) {
            tokens.append(projectPath.mid(componentPrefix.size()));
            continue;
        }
        // Here the index has shown that the piece needs this document, yet it lies outside the
        // component folder, so the whole extraction is refused. Without an index the need is
        // unknown and the token is silently dropped.
        if (declaring) {
            const QString folder = baseOf(componentDir);
            return ExtractRefused{
                QStringLiteral("the piece calls a macro from `") + token +
                QStringLiteral("`, and a component in `") + folder +
                QStringLiteral("/` cannot import that file: imports are relative to the "
                               "importing file and `..` is not allowed. Move `") +
                token + QStringLiteral("` under `") + folder + QStringLiteral("/` first")};
        }
    }
    return tokens;
}

// ---- Names

QStringList asciiWords(const QString& text)
{
    // Each word starts with a letter, so leading digits fall away: "3 cards" gives "cards". That
    // also keeps a built name from starting with a digit.
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9]*"));
    QStringList words;
    QRegularExpressionMatchIterator matches = word.globalMatch(text);
    while (matches.hasNext())
        words.append(matches.next().captured());
    return words;
}

// Transliteration comes first because only ASCII letters and digits survive the word split:
// "Карточка товара" becomes "KartochkaTovara". Only the first letter of each word changes, so
// "userCard" becomes "UserCard". Text without a usable word gives "Part".
QString pascalName(const QString& source)
{
    QString name;
    for (QString word : asciiWords(transliterated(source))) {
        word[0] = word[0].toUpper();
        name += word;
    }
    return name.isEmpty() ? QStringLiteral("Part") : name;
}

// The first comment line with a usable word wins and gives at most three words. Without one, the
// element's first token is used with its punctuation removed: "$Card title:x" gives "Card", and
// "SizedBox.square" gives "SizedBoxsquare".
QString nameSource(const QStringList& commentLines, const QString& elementText)
{
    static const QRegularExpression commentMark(QStringLiteral("^\\s*//"));
    for (QString comment : commentLines) {
        comment.remove(commentMark);
        const QStringList words = asciiWords(transliterated(comment));
        if (!words.isEmpty())
            return words.mid(0, 3).join(u' ');
    }
    QString token = elementText.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9]"));
    token.remove(outside);
    return token.isEmpty() ? QStringLiteral("Part") : token;
}

// Returns the name itself when free, otherwise the name with the lowest free number from 2 up. The
// number is simply appended, so a taken "Card" becomes "Card2" and a taken "Card2" becomes
// "Card22".
QString uniqueName(const QString& name, const QString& componentDir,
                   const QSet<QString>& takenPaths, const QSet<QString>& declared,
                   const QStringList& called, const MacroIndex* index)
{
    const auto isFree = [&](const QString& candidate) {
        // Compares file paths and not just names, because different names can share a stem:
        // "HTTPCard" and "Httpcard" both give "httpcard".
        const QString path =
            componentDir + u'/' + snakeFileStem(candidate) + QStringLiteral(".quorl");
        // A name the piece itself calls must be avoided, or the component would call itself.
        // Without an index this is the only check that sees a macro declared elsewhere under
        // another file name.
        if (takenPaths.contains(path) || declared.contains(candidate) || called.contains(candidate))
            return false;
        return !index || index->pathsFor(candidate).isEmpty();
    };
    if (isFree(name))
        return name;
    // Every taken candidate is named by one of the finite sets above, so this ends.
    for (int suffix = 2;; ++suffix) {
        const QString candidate = name + QString::number(suffix);
        if (isFree(candidate))
            return candidate;
    }
}

// ---- Host text

QString hostImportToken(const QString& componentPath, const QString& hostDir)
{
    // Import tokens are relative to the host and carry no extension: for a host in "app",
    // "app/components/card.quorl" becomes "components/card". A host inside the component folder
    // gets just "card".
    QString token = componentPath;
    if (!hostDir.isEmpty() && token.startsWith(hostDir + u'/'))
        token = token.mid(hostDir.size() + 1);
    if (token.endsWith(QStringLiteral(".quorl")))
        token.chop(6);
    return token;
}

// Extends the first import line and stops there, leaving it alone when it already holds the token.
// Changes the list in place, and may add a line.
void addImport(QStringList& lines, const QString& token)
{
    static const QString prefix = QStringLiteral("import ");
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (QString& line : lines) {
        if (!line.startsWith(prefix))
            continue;
        if (!line.mid(prefix.size()).split(blanks, Qt::SkipEmptyParts).contains(token))
            line += u' ' + token;
        return;
    }
    // Without an import line, a new one goes below the leading blank and comment lines, so a
    // header comment stays on top. A list of nothing else gets it at the end.
    qsizetype at = 0;
    while (at < lines.size() &&
           (isBlankLine(lines[at]) || leftTrimmed(lines[at]).startsWith(QStringLiteral("//"))))
        ++at;
    lines.insert(at, prefix + token);
}

// Hands each host variable on under its own name, as in "$Card title:$title", so the piece can
// keep its expressions unchanged.
QString callLine(int indent, const QString& name, const QStringList& params)
{
    QString line = QString(indent, u' ') + u'$' + name;
    for (const QString& param : params)
        line += u' ' + param + QStringLiteral(":$") + param;
    return line;
}

// The order is imports, comments, declaration, body. Parameters are declared with a null default,
// as in "@Card title:null", and the body goes two spaces deeper so that it belongs to the
// declaration. The text ends with a line ending.
QString componentText(const QStringList& imports, const QStringList& comments, bool withComments,
                      const QString& name, const QStringList& params, const QStringList& piece,
                      const QString& ending)
{
    QStringList lines;
    if (!imports.isEmpty())
        lines.append(QStringLiteral("import ") + imports.join(u' '));
    if (withComments)
        lines += comments;
    QString declaration = u'@' + name;
    for (const QString& param : params)
        declaration += u' ' + param + QStringLiteral(":null");
    lines.append(declaration);
    for (const QString& line : piece)
        lines.append(line.isEmpty() ? line : QStringLiteral("  ") + line);
    return lines.join(ending) + ending;
}

// The first child of `row` at one indentation, then its siblings: the element lines among them.
std::vector<int> elementChildren(const QStringList& lines, int row)
{
    const int end = subtreeEndLine(lines, row);
    std::optional<int> childIndent;
    for (int i = row + 1; i <= end; ++i) {
        if (!isBlankLine(lines[i])) {
            // The first deeper line sets the level even if it is a parameter or a comment. Lines
            // deeper than it belong to grandchildren and are passed over below.
            childIndent = indentOf(lines[i]);
            break;
        }
    }
    std::vector<int> children;
    if (!childIndent)
        return children;
    for (int i = row + 1; i <= end; ++i) {
        if (indentOf(lines[i]) == *childIndent && isElementLine(lines[i]))
            children.push_back(i);
    }
    return children;
}

// The line is 0-based; the size counts the element's line and its subtree, blank lines inside
// included, but not a comment block above.
struct Candidate {
    int line = 0;
    int size = 0;
};

// Looks at the children of the first branching level below each line at the margin. A declaration
// counts as such a line, so parts of an "@Name" body are candidates too. Returns nothing when
// every child is too small or already refused.
std::optional<Candidate> largestCandidate(const QStringList& lines, const QSet<int>& refused)
{
    std::optional<Candidate> best;
    for (int row = 0; row < lines.size(); ++row) {
        if (indentOf(lines[row]) != 0 || isBlankLine(lines[row]))
            continue;
        int reached = row;
        std::vector<int> children = elementChildren(lines, reached);
        // Follows only children downwards: with a root holding one Column that holds three
        // elements, those three are measured and not the Column. Each step moves to a later line,
        // so the loop ends; a chain that ends in a leaf offers no candidate.
        while (children.size() == 1) {
            reached = children.front();
            children = elementChildren(lines, reached);
        }
        for (const int child : children) {
            const int size = subtreeEndLine(lines, child) - child + 1;
            if (size < 15 || refused.contains(child))
                continue;
            // The first of equal sizes wins: the earliest in the document.
            if (!best || size > best->size)
                best = Candidate{child, size};
        }
    }
    return best;
}

} // namespace

// ---- Naming helpers

QString transliterated(const QString& text)
{
    static const std::pair<char16_t, const char*> table[] = {
        {u'а', "a"},  {u'б', "b"},  {u'в', "v"},    {u'г', "g"}, {u'д', "d"},  {u'е', "e"},
        {u'ё', "e"},  {u'ж', "zh"}, {u'з', "z"},    {u'и', "i"}, {u'й', "y"},  {u'к', "k"},
        {u'л', "l"},  {u'м', "m"},  {u'н', "n"},    {u'о', "o"}, {u'п', "p"},  {u'р', "r"},
        {u'с', "s"},  {u'т', "t"},  {u'у', "u"},    {u'ф', "f"}, {u'х', "kh"}, {u'ц', "ts"},
        {u'ч', "ch"}, {u'ш', "sh"}, {u'щ', "shch"}, {u'ъ', ""},  {u'ы', "y"},  {u'ь', ""},
        {u'э', "e"},  {u'ю', "yu"}, {u'я', "ya"},
    };
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // The table holds lower-case letters only, so the lookup ignores case and the capital is
        // restored afterwards.
        const QChar lower = c.toLower();
        const auto found = std::find_if(std::begin(table), std::end(table),
                                        [lower](const auto& row) { return row.first == lower; });
        if (found == std::end(table)) {
            result += c;
            continue;
        }
        QString replacement = QString::fromLatin1(found->second);
        // Only the first Latin letter is raised, so "Ж" becomes "Zh" and not "ZH". The hard and
        // soft signs map to nothing, and indexing their empty replacement would be out of range.
        if (c != lower && !replacement.isEmpty())
            replacement[0] = replacement[0].toUpper();
        result += replacement;
    }
    return result;
}

// Puts an underscore before a capital that follows a lower-case letter or digit, and before the
// digits that end the name. Digits in the middle get none before them: "Card2Row" gives
// "card2_row". A run of capitals stays together, so "HTTPCard" gives "httpcard".
QString snakeFileStem(const QString& name)
{
    QString result;
    result.reserve(name.size() + 4);
    // Becomes the index of the first digit in the run that ends the name, or the name's length
    // when it ends otherwise.
    qsizetype trailingDigits = name.size();
    while (trailingDigits > 0 && name[trailingDigits - 1].isDigit())
        --trailingDigits;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const QChar before = i > 0 ? name[i - 1] : QChar();
        if (i > 0 && c.isUpper() && (before.isLower() || before.isDigit()))
            result += u'_';
        else if (i > 0 && i == trailingDigits && c.isDigit() && before.isLetter())
            result += u'_';
        result += c;
    }
    return result.toLower();
}

QString ComponentExtraction::summary() const
{
    QString shownPath = componentPath;
    // Cuts the first "quorl/" for display only: "quorl/components/card.quorl" is shown as
    // "components/card.quorl". The stored path is untouched.
    const qsizetype quorlFolder = shownPath.indexOf(QStringLiteral("quorl/"));
    if (quorlFolder >= 0)
        shownPath.remove(quorlFolder, 6);
    QString text = baseOf(path) + u':' + QString::number(startLine) + u'–' +
                   QString::number(endLine) + QStringLiteral(" → ") + shownPath +
                   QStringLiteral("  ($") + componentName;
    for (const QString& param : params)
        text += u' ' + param + u':';
    text += u')';
    // The shown line range covers the element alone, so moved comment lines are reported
    // separately.
    if (movedCommentLines > 0) {
        text += QStringLiteral(", комментарий (") + QString::number(movedCommentLines) +
                QStringLiteral(" стр.) перенесён");
    }
    return text;
}

// ---- The extractor

std::shared_ptr<const ComponentExtractor> ComponentExtractor::shared()
{
    // Built once on the first call, which the language makes thread-safe, and then shared by all
    // callers.
    static const auto instance = std::make_shared<const ComponentExtractor>();
    return instance;
}

ExtractOutcome ComponentExtractor::extract(const QString& source, const QSet<QString>& takenPaths,
                                           const QString& path, int line, const MacroIndex* index,
                                           const ExtractOptions& options) const
{
    // Carriage returns are stripped here and one ending is used for both results, so a text mixing
    // "\n" and "\r\n" comes out with "\r\n" throughout.
    const QStringList lines = splitSourceLines(source);
    if (const std::optional<QString> refusal = targetLineRefusal(lines, line))
        return ExtractRefused{*refusal};
    // Measures the name as given. Conversion can still lengthen it, since one Russian letter may
    // become up to four Latin ones.
    if (options.name && options.name->size() > kMaxComponentNameLength) {
        return ExtractRefused{QStringLiteral("the name is longer than ") +
                              QString::number(kMaxComponentNameLength) +
                              QStringLiteral(" characters")};
    }

    const int indent = indentOf(lines[line]);
    const int last = subtreeEndLine(lines, line);
    const int firstComment = commentStart(lines, line, indent);
    QStringList comments;
    for (int i = firstComment; i < line; ++i)
        comments.append(lines[i].mid(indent));
    QStringList piece;
    for (int i = line; i <= last; ++i)
        piece.append(dedented(lines[i], indent));

    // What the piece reads must arrive as parameters, because the component no longer stands among
    // the host's variables.
    const QStringList params = orderedReads(piece.join(u'\n'));
    const QStringList called = calledMacros(piece);
    const QSet<QString> declared = declaredMacros(lines);
    QStringList calledHere;
    for (const QString& macro : called) {
        if (declared.contains(macro))
            calledHere.append(macro);
    }
    // Checked before imports, as no import could make a macro of the host itself visible; the
    // refusal names all such macros at once.
    if (!calledHere.isEmpty())
        return ExtractRefused{sameFileMacroRefusal(calledHere)};

    const QString hostDir = dirOf(path);
    const QString componentDir = componentDirFor(path);
    QStringList imports;
    // A piece that calls no macro needs no import line.
    if (!called.isEmpty()) {
        std::variant<QStringList, ExtractRefused> carried =
            componentImports(lines, hostDir, componentDir, called, index);
        if (auto* refused = std::get_if<ExtractRefused>(&carried))
            return *refused;
        imports = std::get<QStringList>(std::move(carried));
    }

    // A requested name goes through the same conversion and uniqueness check as a derived one, so
    // the result can differ from the request.
    const QString wished = options.name ? *options.name : nameSource(comments, piece.front());
    const QString name =
        uniqueName(pascalName(wished), componentDir, takenPaths, declared, called, index);
    const QString componentPath =
        componentDir + u'/' + snakeFileStem(name) + QStringLiteral(".quorl");
    const QString ending = lineEndingOf(source);

    const bool moveComments = options.comments == CommentMove::move;
    // Only a move cuts the comment block out of the host; keep and copy both leave it above the
    // call. All slices use positions in the old list.
    QStringList host = lines.mid(0, moveComments ? firstComment : line);
    host.append(callLine(indent, name, params));
    host += lines.mid(last + 1);
    // Comes after the host is put together, because an inserted import line shifts everything
    // below it.
    addImport(host, hostImportToken(componentPath, hostDir));

    ComponentExtraction extraction;
    extraction.path = path;
    extraction.newSource = host.join(ending);
    extraction.componentPath = componentPath;
    extraction.componentSource = componentText(
        imports, comments, options.comments != CommentMove::keep, name, params, piece, ending);
    extraction.componentName = name;
    extraction.params = params;
    extraction.startLine = line + 1;
    extraction.endLine = last + 1;
    extraction.movedCommentLines = moveComments ? int(comments.size()) : 0;
    return extraction;
}

// Each success replaces at least 15 lines with one call and at most one new import line, and each
// refusal rules out one more line, so the loop ends. The result may still be too long when no
// candidate is left.
ExtractUntilFitsResult ComponentExtractor::extractUntilFits(const QString& source,
                                                            const QSet<QString>& takenPaths,
                                                            const QString& path,
                                                            const MacroIndex* index) const
{
    ExtractUntilFitsResult result{source, {}};
    QSet<QString> taken = takenPaths;
    QSet<int> refused;
    while (!quorlFitsOneReply(result.finalSource)) {
        // Splitting at "\n" alone may leave a carriage return on each line, but the line numbers
        // still agree with those extract uses.
        const QStringList lines = result.finalSource.split(u'\n');
        const std::optional<Candidate> candidate = largestCandidate(lines, refused);
        if (!candidate)
            break;
        ExtractOutcome outcome =
            extract(result.finalSource, taken, path, candidate->line, index, {});
        if (std::holds_alternative<ExtractRefused>(outcome)) {
            // Remembers the line so that the next round tries the next largest child instead of
            // this one again.
            refused.insert(candidate->line);
            continue;
        }
        ComponentExtraction& extraction = std::get<ComponentExtraction>(outcome);
        // The index does not learn of new components, so their paths are what keeps later rounds
        // from reusing a name.
        taken.insert(extraction.componentPath);
        result.finalSource = extraction.newSource;
        // The line numbers in each entry refer to the text of its own round, not to the first
        // source. The move comes last because the two steps above still read the entry.
        result.extractions.push_back(std::move(extraction));
        // Refused lines are positions in the previous text and mean nothing in the new one.
        refused.clear();
    }
    return result;
}

// Runs with no taken paths and no index, so a real extraction may number names differently or
// refuse a piece listed here.
std::vector<ExtractCandidate> ComponentExtractor::planUntilFits(const QString& source,
                                                                const QString& filePath) const
{
    std::vector<ExtractCandidate> plan;
    for (const ComponentExtraction& extraction :
         extractUntilFits(source, {}, filePath, nullptr).extractions) {
        // Counts all lines that leave the host: a range of 3 to 20 with two moved comment lines
        // gives 20.
        plan.push_back(
            ExtractCandidate{extraction.componentName, extraction.endLine - extraction.startLine +
                                                           1 + extraction.movedCommentLines});
    }
    return plan;
}

} // namespace quorl
