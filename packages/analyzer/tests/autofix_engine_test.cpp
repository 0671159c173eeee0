/*
 * Checks the autofix engine through both of its entries: one finding at a time, and a whole file
 * with a list of findings. Most tests build findings by hand from a source, a code and a message,
 * then compare the new text and the records of what was fixed or left unresolved. Two tables cover
 * single codes; the tests after them cover bad ranges, ties between names, imports, clashing
 * edits, line endings and splitting. A sweep then feeds analyzer findings back in round after
 * round, and the import path helpers come last.
 */
#include "analyzer/actions/autofix_engine.h"
#include "analyzer/analysis_result.h"
#include "analyzer/closest_names.h"
#include "analyzer/document_analyzer.h"
#include "analyzer/refactoring/macro_index.h"
#include "analyzer_test_support.h"
#include "base/value.h"
#include "language_test_support.h"
#include "vocabulary/builder_registry.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl::testing {
namespace {

// The base class is constructed first, so its engine is already current when the vocabulary and
// the macro index are created.
class AutofixTest : public AnalyzerTest {
protected:
    // A finding over the first occurrence of `at` in the source (a point at 0 when empty).
    static Diagnostic finding(const QString& source, const QString& code, const QString& message,
                              const QString& at = {},
                              DiagnosticSeverity severity = DiagnosticSeverity::error)
    {
        // The source is parsed here just to turn offsets into full locations, with line and column
        // as well as offset.
        const AnalysisResult analysis = parsed(source);
        const int start = at.isEmpty() ? 0 : int(source.indexOf(at));
        // A text that does not occur gives -1 and fails here, which catches a typing mistake in a
        // test's own data.
        EXPECT_GE(start, 0) << at.toStdString();
        // The end is exclusive: "Txt" at offset 9 gives the range 9 to 12.
        const int end = at.isEmpty() ? 0 : start + int(at.size());
        return Diagnostic{severity,
                          {analysis.locationForOffset(start), analysis.locationForOffset(end)},
                          message,
                          code,
                          std::nullopt};
    }

    // Runs the whole-file entry. The given findings are attached to a fresh parse of the source,
    // so a test decides exactly what the engine is told. The path matters for imports, which are
    // written relative to the file's folder, and for the name of an extracted file.
    AutofixResult fix(const QString& source, std::vector<Diagnostic> diagnostics,
                      bool extract = false, const QString& path = u"quorl/home.quorl"_s) const
    {
        const AnalysisResult analysis = parsed(source).withDiagnostics(std::move(diagnostics));
        return AutofixEngine::instance().fixFile(source, {}, extract, path, m_index, *m_registry,
                                                 analysis);
    }

    // Runs the single-finding entry. The finding is passed on its own, and the parse that goes
    // with it is not given the finding.
    AutofixResult fixOneOf(const QString& source, const Diagnostic& diagnostic) const
    {
        return AutofixEngine::instance().fixOne(source, diagnostic, {}, u"quorl/home.quorl"_s,
                                                m_index, *m_registry, parsed(source));
    }

    // Reduces the unresolved records to their reasons, in order, so one comparison checks both
    // their number and their wording.
    static QStringList reasons(const AutofixResult& result)
    {
        QStringList texts;
        for (const UnresolvedRecord& record : result.unresolved)
            texts.append(record.reason);
        return texts;
    }

    std::shared_ptr<const BuilderRegistry> m_registry = languageVocabulary();
    // Both files are named card.quorl, so an import has to carry the folder to tell them apart:
    // components/card brings Card and Badge, shared/card brings Tile. The first file defines two
    // macros, which lets a test see that one import serves both.
    MacroIndex m_index = MacroIndex::fromFiles({
        {u"quorl/components/card.quorl"_s, u"@Card\n  Text\n@Badge\n  Text\n"_s},
        {u"quorl/shared/card.quorl"_s, u"@Tile\n  Text\n"_s},
    });
};

// Each row gives one finding that the engine can repair and expects the changed text, exactly one
// fixed record and nothing unresolved.
TEST_F(AutofixTest, FixesEachFixableCode)
{
    const struct {
        const char* what;
        QString source;
        QString code;
        // The wording is part of the input: the engine takes names and suggestions from it, such
        // as the quoted 'titel' and 'title' or the list after "Allowed:". Changing a validator's
        // message can therefore break a fix.
        QString message;
        // Left empty, the finding is a point at offset 0. The 'colr' row does this, so the
        // parameter has to be found by its name on the line instead of by the range.
        QString at;
        QString fixedSource;
        // The description is compared word for word, including the quotes, backticks and arrows in
        // it.
        QString description;
    } cases[] = {
        {"unknown element renamed", u"Column\n  Txt \"a\"\n"_s, u"unknown_element"_s,
         u"Unknown element 'Txt' — did you mean 'Text'? Fix renames it."_s, u"Txt"_s,
         u"Column\n  Text \"a\"\n"_s, u"Renamed unknown element 'Txt' to 'Text'."_s},
        {"unknown parameter renamed, found on its line",
         u"Text \"a\" colr:#FF0000\n"_s,
         u"unknown_param"_s,
         u"Unknown parameter 'colr' on element 'Text' — did you mean 'color'?"_s,
         {},
         u"Text \"a\" color:#FF0000\n"_s,
         u"Renamed unknown parameter 'colr' to 'color' on 'Text'."_s},
        {"unknown function renamed", u"Text {accumulat(items)}\n"_s, u"unknown_function"_s,
         u"Unknown function 'accumulat'. Did you mean 'accumulate'?"_s, u"accumulat"_s,
         u"Text {accumulate(items)}\n"_s,
         u"Renamed unknown function 'accumulat' to 'accumulate'."_s},
        {"macro argument renamed to the suggestion", u"$Card titel:\"a\"\n"_s,
         u"macro_unknown_arg"_s,
         u"Macro Card has no argument 'titel' did you mean 'title'? Available: title"_s, u"titel"_s,
         u"$Card title:\"a\"\n"_s, u"Renamed unknown macro argument 'titel' to 'title'."_s},
        {"variant tag added", u"Button\n  #fill opacity:0.5\n"_s, u"missing_variant_tag"_s,
         u"Object #fill needs a variant tag ('QuorlParams' is the variant those fields belong to)."_s,
         u"#fill"_s, u"Button\n  #fill QuorlParams opacity:0.5\n"_s,
         u"Added the missing 'QuorlParams' variant to `#fill`."_s},
        {"braces around a bare variable", u"Text {name}\n"_s, u"redundant_braces"_s,
         u"Braces are not needed"_s, u"{name}"_s, u"Text $name\n"_s,
         u"Simplified '{name}' to '$name' — a bare variable needs no expression."_s},
        {"@Macros declared", u"@Macros Row\n  Text\n"_s, u"macro_slot_as_declaration"_s, u"slot"_s,
         u"@Macros Row"_s, u"@Row\n  Text\n"_s,
         u"Declared the macro as '@Row' — '@Macros' is the template slot of *Repeat."_s},
        {"subscript on a dollar read", u"Text $items[0]\n"_s, u"dollar_subscript"_s, u"subscript"_s,
         u"$items[0]"_s, u"Text {items[0]}\n"_s,
         u"Rewrote the `$` read as an expression so the subscript is evaluated."_s},
        {"invalid value", u"Column mainAxisAlignment:centr\n"_s, u"invalid_param_value"_s,
         u"Invalid value 'centr' for 'mainAxisAlignment'. Allowed: start, center, end"_s,
         u"centr"_s, u"Column mainAxisAlignment:center\n"_s,
         u"Replaced invalid value 'centr' with 'center'."_s},
        {"Boolean in capitals", u"Text \"a\" bold:True\n"_s, u"type_mismatch"_s,
         u"Expected 'true' or 'false' for 'bold', got 'True'"_s, u"True"_s,
         u"Text \"a\" bold:true\n"_s, u"Coerced 'True' to 'true'."_s},
        {"import path corrected", u"import ../cards/card\nColumn\n"_s, u"import_not_found"_s,
         u"Import '../cards/card' not found."_s, u"../cards/card"_s,
         u"import components/card\nColumn\n"_s,
         u"Fixed import path '../cards/card' → 'components/card'."_s},
        {"Scaffold slot tagged", u"Scaffold\n  AppBar\n  Column\n"_s, u"scaffold_slot_untagged"_s,
         u"'AppBar' under Scaffold has no id"_s, u"AppBar"_s,
         u"Scaffold\n  AppBar id:appBar\n  Column\n"_s,
         u"Tagged 'AppBar' as the Scaffold's `appBar` — untagged, it became the body."_s},
        {"nested parameter", u"Text \"a\"\n  #style fontSiz:12\n"_s, u"unknown_nested_param"_s,
         u"Unknown nested parameter 'fontSiz' (did you mean 'fontSize'?)"_s, u"fontSiz"_s,
         u"Text \"a\"\n  #style fontSize:12\n"_s,
         u"Renamed unknown nested parameter 'fontSiz' to 'fontSize'."_s},
        {"object parameter", u"Text \"a\"\n  #styl fontSize:12\n"_s, u"unknown_object_param"_s,
         u"Unknown nested parameter '#styl' on element 'Text' (did you mean '#style'?)"_s,
         u"#styl"_s, u"Text \"a\"\n  #style fontSize:12\n"_s,
         u"Renamed unknown nested parameter '#styl' to '#style'."_s},
    };
    for (const auto& c : cases) {
        // The finding is located in the row's own source, so its range always fits the text being
        // fixed.
        const AutofixResult result = fixOneOf(c.source, finding(c.source, c.code, c.message, c.at));
        EXPECT_EQ(result.fixedSource, c.fixedSource) << c.what;
        // Fatal on purpose, because the next checks index the first record.
        ASSERT_EQ(result.fixed.size(), 1u) << c.what;
        EXPECT_EQ(result.fixed[0].description, c.description) << c.what;
        EXPECT_EQ(result.fixed[0].code, c.code) << c.what;
        EXPECT_TRUE(result.unresolved.empty()) << c.what;
    }
}

// The counterpart of the table above: no row may yield a fixed record, and each must yield exactly
// one reason. Some rows leave the text alone, while others comment out lines that cannot stay.
TEST_F(AutofixTest, LeavesWhatItCannotFixWithAReason)
{
    const struct {
        const char* what;
        QString source;
        QString code;
        QString message;
        QString at;
        // Equal to the source when the engine only reports. Otherwise "// " is put in front of the
        // whole line with its indentation kept, so "  Zzzz" becomes "//   Zzzz". In the first row
        // the deeper lines go with it, the blank line stays blank, and the "  Text" at the same
        // depth as Zzzz is untouched.
        QString fixedSource;
        // Where the message quotes no name, the reason shows '?' in its place, as in the row
        // "Scaffold child not quoted".
        QString reason;
    } cases[] = {
        {"unknown element without a near name: its subtree, blank lines left",
         u"Column\n  Zzzz\n    Text\n\n    Text\n  Text\n"_s, u"unknown_element"_s,
         u"Unknown element 'Zzzz'"_s, u"Zzzz"_s,
         u"Column\n//   Zzzz\n//     Text\n\n//     Text\n  Text\n"_s,
         u"No close match for element 'Zzzz' — commented out its subtree."_s},
        {"unknown parameter of an unknown element: its line", u"Nope\n  zork: 1\n"_s,
         u"unknown_param"_s, u"Unknown parameter 'zork' on element 'Nope'"_s, u"zork"_s,
         u"Nope\n//   zork: 1\n"_s,
         u"No close match for parameter 'zork' — commented out the line."_s},
        {"function without a near name", u"Text {qqqqqq()}\n"_s, u"unknown_function"_s,
         u"Unknown function 'qqqqqq'."_s, u"qqqqqq"_s, u"Text {qqqqqq()}\n"_s,
         u"No function named 'qqqqqq' and no close match — check quorl_schema for the correct name."_s},
        {"macro argument not found", u"$Card\n"_s, u"macro_unknown_arg"_s,
         u"Macro Card: 'titel' did you mean 'title'?"_s, u"Card"_s, u"$Card\n"_s,
         u"Could not locate 'titel' in source — rename it to 'title' manually."_s},
        {"value far from the allowed ones", u"Column mainAxisAlignment:zzzzzzzz\n"_s,
         u"invalid_param_value"_s, u"Invalid value 'zzzzzzzz' for 'x'. Allowed: start, end"_s,
         u"zzzzzzzz"_s, u"Column mainAxisAlignment:zzzzzzzz\n"_s,
         u"No close match for 'zzzzzzzz' among allowed values — set it manually."_s},
        {"Boolean that is no Boolean", u"Text bold:yes\n"_s, u"type_mismatch"_s,
         u"Expected 'true' or 'false' for 'bold', got 'yes'"_s, u"yes"_s, u"Text bold:yes\n"_s,
         u"Cannot infer the correct value — set it manually."_s},
        {"import of nothing", u"import nowhere\nColumn\n"_s, u"import_not_found"_s,
         u"Import 'nowhere' not found."_s, u"nowhere"_s, u"// import nowhere\nColumn\n"_s,
         u"No file matches 'nowhere' — import commented out."_s},
        {"Scaffold child without a slot", u"Scaffold\n  Column\n"_s, u"scaffold_slot_untagged"_s,
         u"'Column' under Scaffold"_s, u"Column"_s, u"Scaffold\n  Column\n"_s,
         u"Could not locate 'Column' on its line — add the `id:` manually."_s},
        {"Scaffold child not quoted", u"Scaffold\n  Column\n"_s, u"scaffold_slot_untagged"_s,
         u"a child"_s, u"Column"_s, u"Scaffold\n  Column\n"_s,
         u"Could not locate '?' on its line — add the `id:` manually."_s},
        {"required argument", u"Text\n"_s, u"missing_required"_s, u"needs its text"_s, u"Text"_s,
         u"Text\n"_s, u"Add the required argument — the engine cannot infer its value."_s},
        {"nested parameter without a suggestion", u"Text\n  #style zz:1\n"_s,
         u"unknown_nested_param"_s, u"Unknown nested parameter 'zz'"_s, u"zz"_s,
         u"Text\n  #style zz:1\n"_s,
         u"No close match — check quorl_schema for this element's nested params."_s},
        {"other codes", u"Text\n"_s, u"nested_scroller"_s, u"scrollers"_s, u"Text"_s, u"Text\n"_s,
         u"Not auto-fixed — resolve manually."_s},
    };
    for (const auto& c : cases) {
        const AutofixResult result = fixOneOf(c.source, finding(c.source, c.code, c.message, c.at));
        EXPECT_EQ(result.fixedSource, c.fixedSource) << c.what;
        EXPECT_TRUE(result.fixed.empty()) << c.what;
        // Comparing with a list of one also fails when a second reason turns up.
        EXPECT_EQ(reasons(result), QStringList{c.reason}) << c.what;
        // The guard avoids indexing an empty list after a failed check, so the remaining rows
        // still run.
        if (!result.unresolved.empty()) {
            // The record has to carry the finding's message unchanged.
            EXPECT_EQ(result.unresolved[0].message, c.message) << c.what;
        }
    }
}

// Findings whose ranges, lines or messages do not fit must leave the text as it is and must not
// crash the engine.
TEST_F(AutofixTest, BadInputEndsWithoutAnEditOrARecord)
{
    const QString source = u"Text \"a\"\n"_s;
    // Only the offsets are replaced below; line and column still point at the start of the text.
    // The source has 9 characters, so 500 lies far beyond its end.
    Diagnostic outside = finding(source, u"redundant_braces"_s, u"x"_s);
    outside.range.start.offset = 5;
    outside.range.end.offset = 500;
    Diagnostic negative = finding(source, u"dollar_subscript"_s, u"x"_s);
    // A negative start with an end inside the text tests the lower bound separately from the upper
    // one.
    negative.range.start.offset = -4;
    negative.range.end.offset = 2;
    Diagnostic farLine = finding(source, u"unknown_element"_s, u"Unknown element 'Zzzz'"_s);
    farLine.range.start.line = 40;
    const std::vector<Diagnostic> diagnostics = {
        outside,
        negative,
        farLine,
        finding(source, u"unknown_element"_s, u"Unknown element without quotes"_s),
        finding(source, u"unknown_param"_s, u"Unknown parameter 'a.b*'"_s),
        finding(source, u"missing_variant_tag"_s, u"no object here 'X'"_s),
        finding(source, u"nested_scroller"_s, u"Note 'Zz'"_s, {}, DiagnosticSeverity::info),
    };
    const AutofixResult result = fix(source, diagnostics);
    EXPECT_EQ(result.fixedSource, source);
    EXPECT_TRUE(result.fixed.empty());
    // Unresolved records are accepted here for unknown_element alone. The bad ranges, the
    // parameter 'a.b*', the variant message without an object and the finding of severity info
    // must not leave one.
    for (const UnresolvedRecord& record : result.unresolved)
        EXPECT_EQ(record.code, u"unknown_element"_s) << record.reason.toStdString();

    // The findings of another version of the text: ranges and lines that do not fit it.
    const QString older = u"Column\n  Row\n    Row\n      Txt\n        Text {x}\n"_s;
    // In the older text Txt starts at offset 27 and {x} at 44, both past the 9 characters of the
    // current source.
    const AutofixResult stale =
        fix(source, {finding(older, u"unknown_element"_s, u"Unknown element 'Txt'"_s, u"Txt"_s),
                     finding(older, u"redundant_braces"_s, u"x"_s, u"{x}"_s)});
    EXPECT_EQ(stale.fixedSource, source);
    EXPECT_TRUE(stale.fixed.empty());

    // Names with pattern characters are searched for literally.
    const QString pattern = u"Column\n  Tex* \"a\"\n  Tex(\n"_s;
    // Read as a regular expression, "Tex*" would also match "Te", and "Tex(" would be invalid
    // because its group is never closed. Both names are one edit away from Text. The first finding
    // begins at the two blanks before the name, so its range does not start on the name itself.
    const AutofixResult literal = fix(
        pattern, {finding(pattern, u"unknown_element"_s, u"Unknown element 'Tex*'"_s, u"  Tex*"_s),
                  finding(pattern, u"unknown_element"_s, u"Unknown element 'Tex('"_s, u"Tex("_s)});
    EXPECT_EQ(literal.fixedSource, u"Column\n  Text \"a\"\n  Text\n"_s);
    EXPECT_TRUE(literal.unresolved.empty());
}

// When several names are equally near, the fix is still made, but its record lists the other
// candidates so a reader can check the choice.
TEST_F(AutofixTest, AmbiguousCandidatesNameTheAlternatives)
{
    const QString source = u"Stack ga:1\n"_s;
    // "gap" is the only parameter within two edits of "ga" on Stack; on Column "gap" and "spacing"
    // are not both near, so the alternatives come from the allowed list instead.
    const QString values = u"Column mainAxisAlignment:snd\n"_s;
    // 'snd' is one substitution away from both 'end' and 'and', while 'start' is four edits away.
    // 'end' comes first in the allowed list and is chosen; 'and' is left as the alternative, and
    // 'start' is too far to be named.
    const AutofixResult result = fixOneOf(
        values, finding(values, u"invalid_param_value"_s,
                        u"Invalid value 'snd' for 'mainAxisAlignment'. Allowed: end, and, start"_s,
                        u"snd"_s));
    ASSERT_EQ(result.fixed.size(), 1u);
    // The optional is dereferenced in the next lines, so the test must stop here if it is not set.
    ASSERT_TRUE(result.fixed[0].ambiguous);
    EXPECT_EQ(result.fixed[0].ambiguous->chosen, u"end"_s);
    EXPECT_EQ(result.fixed[0].ambiguous->alternatives, (QStringList{u"and"_s}));
    // The whole JSON text is compared, key order included. Its line is 1 for the first line,
    // whereas the lines in a diagnostic's range count from 0.
    EXPECT_EQ(
        compactJson(result.fixed[0].toJson()),
        uR"({"line":1,"code":"invalid_param_value","description":"Replaced invalid value 'snd' with 'end'.","from":"snd","to":"end","ambiguous":{"chosen":"end","alternatives":["and"]}})"_s);
    // One insertion turns 'ga' into 'gap'. With no second candidate the record has no ambiguity
    // entry.
    const AutofixResult single =
        fixOneOf(source, finding(source, u"unknown_param"_s,
                                 u"Unknown parameter 'ga' on element 'Stack'"_s, u"ga"_s));
    EXPECT_EQ(single.fixedSource, u"Stack gap:1\n"_s);
    EXPECT_FALSE(single.fixed[0].ambiguous);
}

// Covers the pass that fixFile makes over macro uses even when it is given no findings: it adds
// imports for macros that the index knows and comments out the uses of others.
TEST_F(AutofixTest, MacrosFromOtherFilesAreImportedOnceOrCommentedOut)
{
    const QString source = u"Column\n  $Card\n  $Badge\n  $Ghost\n    Text\n  $Card\n"_s;
    // The empty list shows that the macro uses are found in the source itself and do not depend on
    // a finding.
    const AutofixResult result = fix(source, {});
    EXPECT_EQ(
        result.fixedSource,
        u"import components/card\nColumn\n  $Card\n  $Badge\n//   $Ghost\n//     Text\n  $Card\n"_s);
    // Two uses of $Card and one of $Badge need the same file, so there is one import and one
    // record, named after the first use.
    ASSERT_EQ(result.fixed.size(), 1u);
    EXPECT_EQ(result.fixed[0].description, u"Added 'import components/card' for macro '$Card'."_s);
    EXPECT_EQ(result.fixed[0].line, 2);
    // There is no "from" because the fix inserts text and replaces nothing, and no "ambiguous"
    // because there was no choice between names.
    EXPECT_EQ(
        compactJson(result.fixed[0].toJson()),
        uR"({"line":2,"code":"unresolved_macro","description":"Added 'import components/card' for macro '$Card'.","to":"import components/card"})"_s);
    EXPECT_EQ(
        reasons(result),
        QStringList{u"Macro 'Ghost' is defined nowhere in the project — usage commented out."_s});

    // An existing import line gains the token; an imported file is not imported again.
    const QString imported = u"import components/card\nimport x\nColumn\n  $Tile\n  $Card\n"_s;
    // $Tile is defined in quorl/shared/card.quorl, so shared/card joins the first import line and
    // no new line is added. $Card is already covered by components/card.
    EXPECT_EQ(fix(imported, {}).fixedSource,
              u"import components/card shared/card\nimport x\nColumn\n  $Tile\n  $Card\n"_s);

    // fixOne never runs the whole-file pass.
    const AnalysisResult analysis = parsed(source);
    const Diagnostic unresolved =
        finding(source, u"unresolved_macro"_s, u"Macro 'Card' is not defined"_s, u"$Card"_s);
    // A finding with the code unresolved_macro gets neither a fix nor a reason from this entry,
    // unlike the codes that end with "Not auto-fixed". Adding the import takes a call to fixFile.
    const AutofixResult one = AutofixEngine::instance().fixOne(
        source, unresolved, {}, u"quorl/home.quorl"_s, m_index, *m_registry, analysis);
    EXPECT_EQ(one.fixedSource, source);
    EXPECT_TRUE(one.fixed.empty());
    EXPECT_TRUE(one.unresolved.empty());
}

// A record may claim a fix only if its edit is really in the new text; edits that lose to another
// one have to move to the unresolved list.
TEST_F(AutofixTest, RecordsMatchTheTextWhenEditsAreDropped)
{
    // A rename on a line another fix comments out, and two fixes of one token.
    const QString source = u"Column\n  Zzzz\n    Txt\n  Txt bold:true\n"_s;
    const AutofixResult result = fix(
        source, {finding(source, u"unknown_element"_s, u"Unknown element 'Zzzz'"_s, u"Zzzz"_s),
                 finding(source, u"unknown_element"_s, u"Unknown element 'Txt'"_s, u"    Txt"_s),
                 finding(source, u"unknown_element"_s, u"Unknown element 'Txt'"_s, u"Txt bold"_s),
                 finding(source, u"unknown_element"_s, u"Unknown element 'Txt'"_s, u"Txt bold"_s)});
    EXPECT_EQ(result.fixedSource, u"Column\n//   Zzzz\n//     Txt\n  Text bold:true\n"_s);
    ASSERT_EQ(result.fixed.size(), 2u); // identical edits both count
    EXPECT_EQ(result.fixed[0].line, 4);
    EXPECT_EQ(reasons(result),
              (QStringList{u"No close match for element 'Zzzz' — commented out its subtree."_s,
                           u"Not applied: the line was commented out"_s}));

    // Two different edits of the same text: the second record moves to unresolved.
    const QString clash = u"Text $items[0]\n"_s;
    // Both ranges start at offset 5; the first ends at 14 and the second at 11. The expected text
    // {items}[0] is the edit for the shorter range, so being first in the list does not decide
    // which edit is kept.
    const AutofixResult overlap =
        fix(clash, {finding(clash, u"dollar_subscript"_s, u"x"_s, u"$items[0]"_s),
                    finding(clash, u"dollar_subscript"_s, u"x"_s, u"$items"_s)});
    EXPECT_EQ(overlap.fixedSource, u"Text {items}[0]\n"_s);
    EXPECT_EQ(overlap.fixed.size(), 1u);
    EXPECT_EQ(reasons(overlap), QStringList{u"Not applied: another fix changed the same text"_s});
}

// The inserted import line has to end in a carriage return and line feed like the rest of the
// file, or the result would mix line endings.
TEST_F(AutofixTest, KeepsCrlfAndReturnsAnUneditedTextAsItIs)
{
    const QString source = u"Column\r\n  Txt\r\n  $Card\r\n"_s;
    const AutofixResult result =
        fix(source, {finding(source, u"unknown_element"_s, u"Unknown element 'Txt'"_s, u"Txt"_s)});
    EXPECT_EQ(result.fixedSource, u"import components/card\r\nColumn\r\n  Text\r\n  $Card\r\n"_s);
    const QString clean = u"Column\n  Text\n"_s;
    // This compares addresses, not characters: an unedited text must come back sharing the buffer
    // of the input string, which QString's implicit sharing makes possible.
    EXPECT_EQ(fix(clean, {}).fixedSource.constData(), clean.constData());
}

TEST_F(AutofixTest, SplitsAnOverLongFileOnlyWhenAsked)
{
    QString source = u"Column\n  Row\n"_s;
    for (int i = 0; i < 300; ++i)
        source += u"    Text\n"_s;
    source += u"  Text\n"_s;
    const Diagnostic tooLong =
        finding(source, u"file_too_long"_s, u"long"_s, {}, DiagnosticSeverity::warning);
    // Without permission to extract, the finding is passed over silently: no edit, no fixed record
    // and no reason.
    const AutofixResult kept = fix(source, {tooLong}, false);
    EXPECT_EQ(kept.fixedSource, source);
    EXPECT_TRUE(kept.fixed.empty());
    EXPECT_TRUE(kept.unresolved.empty());

    // The subtree moves to a file named after its root element, and $Row together with an import
    // takes its place.
    const AutofixResult split = fix(source, {tooLong}, true);
    EXPECT_EQ(split.fixedSource, u"import components/row\nColumn\n  $Row\n  Text\n"_s);
    ASSERT_EQ(split.fixed.size(), 1u);
    // Both ends are counted from 1 and included, so 2–302 stands for 301 lines.
    EXPECT_EQ(split.fixed[0].from, u"lines 2–302"_s);
    EXPECT_EQ(split.fixed[0].to, u"quorl/components/row.quorl"_s);
    EXPECT_EQ(split.fixed[0].description,
              u"Extracted home.quorl:2–302 → components/row.quorl  ($Row)"_s);
    ASSERT_EQ(split.createdFiles.size(), 1u);
    // Only the path of the created file is checked here, not its content.
    EXPECT_EQ(split.createdFiles[0].first, u"quorl/components/row.quorl"_s);

    // Every line stands at the top level, so no element has children to move out. The length alone
    // does not allow a split, and the engine gives a reason instead.
    QString flat;
    for (int i = 0; i < 300; ++i)
        flat += u"Text\n"_s;
    const AutofixResult nothing = fix(flat, {finding(flat, u"file_too_long"_s, u"long"_s)}, true);
    EXPECT_EQ(reasons(nothing), QStringList{u"no child of 15+ lines to extract — split it by hand "
                                            u"or with quorl_extract_component"_s});
}

// Every line of the original is still there, or commented out: a sweep loses nothing.
void expectNothingLost(const QString& before, const QString& after, int file)
{
    // Only presence is tested: any line of the result may match, so order and repeated lines are
    // not compared.
    const QStringList kept = after.split(u'\n');
    for (const QString& line : before.split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QString trimmed = line.trimmed();
        const bool present = std::any_of(kept.begin(), kept.end(), [&](const QString& now) {
            // A commented line is compared without its "// " marker, and trimming both sides
            // ignores changes of indentation.
            const QString text = now.startsWith(u"// "_s) ? now.mid(3).trimmed() : now.trimmed();
            // Two edits leave room for the repairs in the sweep below. 'Txt "a" colr:' becoming
            // 'Text "a" color:' takes two insertions, and '{name}' becoming '$name' takes one
            // substitution and one deletion.
            return text == trimmed || levenshteinDistance(text, trimmed) <= 2;
        });
        EXPECT_TRUE(present) << "file " << file << ": " << line.toStdString();
    }
}

// Joins analyzer and engine in a loop, as a check that fixes reduce the findings without creating
// as many new ones or dropping content.
TEST_F(AutofixTest, AProjectSweptForFiveRoundsHasFewerFindingsAndLosesNoLine)
{
    QuorlDocumentAnalyzer::Options options;
    // The analyzer and the engine must share one vocabulary, or a name that one suggests could be
    // unknown to the other.
    options.registry = m_registry;
    const QuorlDocumentAnalyzer analyzer(options);
    // Each text mixes several kinds of mistake, so fixes meet within one file. Zqzqzq has no near
    // name, which brings commenting out into the sweep.
    const QStringList slips = {
        u"Colum spacing:4\n  Txt \"a\" colr:#FF0000\n  Text {name}\n"_s,
        u"Column mainAxisAlignment:centr\n  Text \"b\" bold:True\n  Zqzqzq\n    Text \"c\"\n"_s,
        u"Stack ga:2\n  $Card\n  Text $items[0]\n"_s,
        u"Column\n  Text \"d\"\n    #styl fontSize:12\n  Buton label:\"e\"\n"_s,
    };
    int before = 0;
    int after = 0;
    for (int file = 0; file < 20; ++file) {
        // The four texts are used in turn, so file 5 gets the second one, each time under a
        // different path.
        const QString original = slips[file % slips.size()];
        QString text = original;
        const int initial = int(analyzer.analyze(text).diagnostics.size());
        // Five rounds are the upper limit, since one fix may bring up findings that only a later
        // round can handle.
        for (int round = 0; round < 5; ++round) {
            const AutofixResult result = AutofixEngine::instance().fixFile(
                text, {}, true, u"quorl/page_"_s + QString::number(file) + u".quorl"_s, m_index,
                *m_registry, analyzer.analyze(text));
            // An unchanged text means that another round would start from the same input, so the
            // loop can stop.
            if (result.fixedSource == text)
                break;
            text = result.fixedSource;
        }
        const int remaining = int(analyzer.analyze(text).diagnostics.size());
        // Every file has to improve by itself; a gain in one cannot hide a standstill in another.
        EXPECT_LT(remaining, initial) << file << "\n" << text.toStdString();
        expectNothingLost(original, text, file);
        before += initial;
        after += remaining;
    }
    // Over all files more than half of the findings must go: with 60 before, at most 29 may
    // remain.
    EXPECT_LT(after * 2, before);
}

// The first argument of both helpers is the folder of the importing file, not the file itself.
TEST_F(AutofixTest, ImportPathsResolveAndRelate)
{
    // ".." removes pages, and the ending .quorl is dropped from the result.
    EXPECT_EQ(resolvedImportPath(u"quorl/pages"_s, u"../components/card.quorl"_s),
              u"quorl/components/card"_s);
    // A "." and the empty part between two slashes add nothing to the path.
    EXPECT_EQ(resolvedImportPath(u"quorl"_s, u"./a//b"_s), u"quorl/a/b"_s);
    // Steps above the root are ignored, so no ".." is left at the front.
    EXPECT_EQ(resolvedImportPath(u""_s, u"../../x"_s), u"x"_s);
    // A leading slash makes the path start from the root, and the folder is not used.
    EXPECT_EQ(resolvedImportPath(u"quorl"_s, u"/shared/x"_s), u"shared/x"_s);
    // The common part quorl is left out, and one ".." leads up from pages.
    EXPECT_EQ(relativeImportPath(u"quorl/pages"_s, u"quorl/components/card"_s),
              u"../components/card"_s);
    EXPECT_EQ(relativeImportPath(u""_s, u"quorl/card"_s), u"quorl/card"_s);
    // When folder and target are equal the result is still a name and not an empty path.
    EXPECT_EQ(relativeImportPath(u"quorl"_s, u"quorl"_s), u"quorl"_s);
}

} // namespace
} // namespace quorl::testing
