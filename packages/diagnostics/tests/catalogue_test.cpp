/*
 * Checks the catalogue's rows, their lookups and the text forms of the enumerations against
 * expectations written out by hand. Two lists drive most of it: the wire codes in enumeration
 * order, and the same codes grouped by exerciser, evidence and severity. The first proves order
 * and lookups, the second the rows' attributes. The remaining tests look at the rows' texts,
 * examples and optional fields. Adding a code therefore means extending both lists as well as the
 * enumeration and the catalogue.
 */
#include "diagnostics/diagnostic_catalogue.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <map>

namespace quorl {
namespace {

// The wire codes in the enumeration's order, written out independently of the code table.
const char* const kCatalogueWireCodeList =
    "unknown_variable, variable_out_of_scope, dollar_subscript, unknown_function, "
    "unknown_namespace_method, wrong_arity, arg_type_mismatch, redundant_braces, null_as_string, "
    "flat_interpolation, parse_error, import_not_found, indent_odd, indent_tab, detached_roots, "
    "unresolved_macro, macro_expansion_limit, macro_expansion_wide, unknown_element, "
    "unknown_param, unknown_object_param, unknown_nested_param, missing_required, "
    "invalid_param_value, invalid_variant_value, unknown_variant_tag, missing_variant_tag, "
    "type_mismatch, adhoc_state, unknown_theme_token, asset_not_found, asset_path_not_syncable, "
    "asset_format_unsupported, macro_unknown_arg, macro_arg_type, macro_positional_arg, "
    "macro_call_children, macro_several_roots, macro_slot_as_declaration, file_too_long, "
    "duplicate_anchor, lifecycle_slots_suggested, scaffold_slot_untagged, dropped_child, "
    "import_child, duplicate_object, child_on_object, sliver_outside_scroll_view, "
    "viewport_under_intrinsic, decoration_color_and_gradient, unknown_border_style, "
    "dashed_on_edge_border, nested_scroller, video_double_controls, script_without_consent, "
    "html_embed_no_height, html_embed_beside_session, captcha_without_child, "
    "captcha_never_sends, assistant_without_child, assistant_without_consent, "
    "callback_value_expression, visibility_instead_of_if, if_on_root, unknown_field, "
    "invalid_data_access, scalar_as_object, scene_in_scene, scene_multiple_roots, keys_unordered, "
    "track_without_keys, time_outside_scene, layer_never_plays, keyframe_after_layer, "
    "keyframes_collide, track_speed_at, pause_without_speed, text_size_in_fractions, "
    "sprite_size_in_fractions, image_in_scene, web_no_op, unknown_font_family, "
    "font_missing_script, empty_text, not_laid_out, zero_size, overflow, layout_loop, "
    "render_shake, web_script_error, truncated, contrast, offscreen, tap_target, border_gap, "
    "radius_parallel, overlap, raw_expression_text, render_threw, parse_failed, param_degraded, "
    "expr_degraded, dead_layer, dead_air, value_jump, web_unsupported_element, web_frozen_read, "
    "web_noop_action, web_unsupported_value, web_inner_page_scroller, web_duplicate_id, "
    "web_render_failed, web_result_limit, web_scripted_loop, orphan_screen, route_no_screen, "
    "unreachable_route, collection_no_fixture, vendored_artifact_outdated, page_without_scroller, "
    "duplicate_id, duplicate_storage_key, element_under_parameter, expression_in_list, "
    "unclosed_list, unexpected_child";

// The position in the result matters, since the tests compare element i with diagnosticCodeAt(i).
// Adjacent literals are joined by the compiler, so each source line but the last must end in ", ";
// without it two codes would fuse and the size check would fail.
QStringList catalogueSpecWireCodes()
{
    return QString::fromUtf8(kCatalogueWireCodeList).split(QStringLiteral(", "));
}

// The catalogue's grouping of the rows: exerciser, evidence, severity, then the wire codes,
// an asterisk marking the autofixable ones.
struct CatalogueGroup {
    // These three values are expected of every code in the group.
    Exerciser exerciser;
    EvidenceLevel evidence;
    DiagnosticSeverity severity;
    // Separated by spaces. The literals of one group are joined, so a fragment that is followed by
    // another has to end with a space.
    const char* codes;
};

// The same three values may head more than one group: analyzer, tree and warning occurs twice, the
// second time for the editor's own checks. What must not repeat is a code.
const CatalogueGroup kCatalogueGroups[] = {
    {Exerciser::analyzer, EvidenceLevel::text, DiagnosticSeverity::error,
     "dollar_subscript* macro_slot_as_declaration* import_child duplicate_object child_on_object "
     "scene_multiple_roots"},
    {Exerciser::analyzer, EvidenceLevel::text, DiagnosticSeverity::warning,
     "unknown_variable variable_out_of_scope unknown_function* unknown_namespace_method "
     "wrong_arity arg_type_mismatch null_as_string flat_interpolation file_too_long*"},
    {Exerciser::analyzer, EvidenceLevel::text, DiagnosticSeverity::hint, "redundant_braces*"},
    {Exerciser::analyzer, EvidenceLevel::tree, DiagnosticSeverity::error,
     "parse_error import_not_found* indent_tab detached_roots unresolved_macro* "
     "macro_expansion_limit unknown_element* missing_required* invalid_param_value* "
     "invalid_variant_value* unknown_variant_tag missing_variant_tag* asset_path_not_syncable "
     "macro_several_roots duplicate_anchor dropped_child sliver_outside_scroll_view "
     "viewport_under_intrinsic if_on_root scene_in_scene track_speed_at"},
    {Exerciser::analyzer, EvidenceLevel::tree, DiagnosticSeverity::warning,
     "indent_odd macro_expansion_wide unknown_param* unknown_object_param* unknown_nested_param* "
     "type_mismatch* adhoc_state unknown_theme_token asset_not_found asset_format_unsupported "
     "macro_unknown_arg* macro_arg_type macro_positional_arg macro_call_children "
     "scaffold_slot_untagged* decoration_color_and_gradient unknown_border_style "
     "dashed_on_edge_border nested_scroller video_double_controls script_without_consent "
     "html_embed_beside_session captcha_without_child captcha_never_sends "
     "assistant_without_child assistant_without_consent callback_value_expression "
     "visibility_instead_of_if unknown_field invalid_data_access scalar_as_object keys_unordered "
     "track_without_keys time_outside_scene layer_never_plays keyframe_after_layer "
     "keyframes_collide pause_without_speed text_size_in_fractions sprite_size_in_fractions "
     "web_no_op unknown_font_family font_missing_script"},
    {Exerciser::analyzer, EvidenceLevel::tree, DiagnosticSeverity::info,
     "lifecycle_slots_suggested html_embed_no_height image_in_scene"},
    {Exerciser::renderedFacts, EvidenceLevel::frame, DiagnosticSeverity::error,
     "empty_text not_laid_out overflow layout_loop render_shake web_script_error "
     "raw_expression_text"},
    {Exerciser::renderedFacts, EvidenceLevel::frame, DiagnosticSeverity::warning,
     "zero_size truncated contrast offscreen overlap dead_layer value_jump"},
    {Exerciser::renderedFacts, EvidenceLevel::frame, DiagnosticSeverity::info,
     "tap_target border_gap radius_parallel dead_air"},
    {Exerciser::runtimeBoundary, EvidenceLevel::frame, DiagnosticSeverity::error,
     "render_threw parse_failed web_unsupported_element web_inner_page_scroller web_duplicate_id "
     "web_render_failed web_result_limit"},
    {Exerciser::runtimeBoundary, EvidenceLevel::frame, DiagnosticSeverity::warning,
     "param_degraded expr_degraded web_frozen_read web_noop_action web_unsupported_value"},
    {Exerciser::runtimeBoundary, EvidenceLevel::frame, DiagnosticSeverity::info,
     "web_scripted_loop"},
    {Exerciser::projectAudit, EvidenceLevel::advisory, DiagnosticSeverity::warning,
     "orphan_screen route_no_screen"},
    {Exerciser::projectAudit, EvidenceLevel::advisory, DiagnosticSeverity::info,
     "unreachable_route collection_no_fixture page_without_scroller"},
    {Exerciser::catalogCompare, EvidenceLevel::advisory, DiagnosticSeverity::warning,
     "vendored_artifact_outdated"},
    // The editor's own markup checks.
    {Exerciser::analyzer, EvidenceLevel::tree, DiagnosticSeverity::warning,
     "duplicate_id duplicate_storage_key"},
    {Exerciser::analyzer, EvidenceLevel::tree, DiagnosticSeverity::error,
     "element_under_parameter unexpected_child"},
    {Exerciser::analyzer, EvidenceLevel::text, DiagnosticSeverity::warning, "expression_in_list"},
    {Exerciser::analyzer, EvidenceLevel::text, DiagnosticSeverity::error, "unclosed_list"},
};

// Written independently of the implementation: a capital letter becomes "_" and its lower case.
QString catalogueSnakeCase(const QString& name)
{
    // Tests for ASCII capitals only, where the implementation asks QChar::isUpper. For the ASCII
    // names in use both give the same answer.
    QString out;
    for (const QChar c : name) {
        if (c >= u'A' && c <= u'Z')
            out += u'_' + QString(c.toLower());
        else
            out += c;
    }
    return out;
}

// Fetches a row for tests that read its fields directly. It returns a reference, so it cannot use
// the ASSERT macros, which need a void function.
const DiagnosticSpec& catalogueRow(const char* wire)
{
    const DiagnosticSpec* found = diagnosticSpecForWire(QString::fromUtf8(wire));
    if (!found)
        ADD_FAILURE() << "no row for " << wire;
    // A missing row has already been recorded as a failure. The first row stands in so that the
    // caller has something valid to read, and its comparisons may then fail as well. This relies
    // on the catalogue not being empty.
    return found ? *found : allDiagnosticSpecs().front();
}

// Walks the hand-written list and, for each position, checks the conversion from code to text,
// from text to row and from text back to code.
TEST(Catalogue, EveryListedWireCodeFindsItsRow)
{
    const QStringList wires = catalogueSpecWireCodes();
    // Fatal on purpose: with 127 entries the loop would ask for code 126, which is outside the
    // tables.
    ASSERT_EQ(wires.size(), kDiagnosticCodeCount);
    for (int i = 0; i < wires.size(); ++i) {
        // Adds the wire code to any failure message from this pass of the loop.
        SCOPED_TRACE(wires[i].toStdString());
        EXPECT_EQ(wireCode(diagnosticCodeAt(i)), wires[i]) << "enumeration order";
        const DiagnosticSpec* spec = diagnosticSpecForWire(wires[i]);
        // The lines below dereference the row, so a missing one ends the test here.
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(spec->code, diagnosticCodeAt(i));
        EXPECT_EQ(spec->wire(), wires[i]);
        EXPECT_TRUE(isCataloguedWireCode(wires[i]));
        // This uses the code table's own hash, not the catalogue's, so both reverse lookups are
        // covered.
        EXPECT_EQ(diagnosticCodeFromWire(wires[i]), diagnosticCodeAt(i));
    }
}

// Together the counts and the identity checks show that rows and codes match one to one.
TEST(Catalogue, HoldsOneRowPerCode)
{
    const std::vector<DiagnosticSpec>& rows = allDiagnosticSpecs();
    // Fatal because the loop below indexes the rows up to kDiagnosticCodeCount - 1.
    ASSERT_EQ(rows.size(), std::size_t(kDiagnosticCodeCount));
    // Counts the filled slots. If two rows carried the same code, the later would take the slot,
    // the code left out would have none, and the result would be 125.
    EXPECT_EQ(diagnosticsByCodeCount(), kDiagnosticCodeCount);
    // The hash keeps one entry per key, so two rows with the same wire code would also lower this
    // count.
    EXPECT_EQ(diagnosticsByWireCount(), kDiagnosticCodeCount);
    for (int i = 0; i < kDiagnosticCodeCount; ++i) {
        const DiagnosticCode code = diagnosticCodeAt(i);
        EXPECT_EQ(rows[std::size_t(i)].code, code) << "rows follow the enumeration";
        // Addresses are compared, not contents: the lookup has to hand out the catalogue's own
        // row, not an equal copy.
        EXPECT_EQ(&diagnosticSpecFor(code), &rows[std::size_t(i)]);
        // The temporary wire string is needed only during the search; the pointer that comes back
        // refers to the row.
        EXPECT_EQ(diagnosticSpecForWire(wireCode(code)), &rows[std::size_t(i)]);
    }
}

// Checks the shape of the names first, then the conversion, then a few results spelled out in
// full.
TEST(Catalogue, WireCodesAreTheNamesInSnakeCase)
{
    for (int i = 0; i < kDiagnosticCodeCount; ++i) {
        const DiagnosticCode code = diagnosticCodeAt(i);
        const QString name = diagnosticCodeName(code);
        // An underscore in a name would pass through unchanged and could make two names collide:
        // "web_noOp" and "webNoOp" would both become "web_no_op".
        EXPECT_FALSE(name.contains(u'_')) << name.toStdString();
        // A leading capital would yield a wire code that starts with "_", such as
        // "_unknown_param".
        EXPECT_TRUE(name[0].isLower()) << name.toStdString();
        EXPECT_EQ(wireCode(code), catalogueSnakeCase(name));
        EXPECT_EQ(toString(code), QStringLiteral("DiagnosticCode.") + name);
    }
    // Literal expectations, so that an error shared by both snake-case routines would still show.
    EXPECT_EQ(wireCode(DiagnosticCode::unknownVariable), QStringLiteral("unknown_variable"));
    EXPECT_EQ(diagnosticCodeName(DiagnosticCode::unknownVariable),
              QStringLiteral("unknownVariable"));
    // Two capitals close together: each one starts its own word.
    EXPECT_EQ(wireCode(DiagnosticCode::webNoOp), QStringLiteral("web_no_op"));
    EXPECT_EQ(wireCode(DiagnosticCode::sliverOutsideScrollView),
              QStringLiteral("sliver_outside_scroll_view"));
    EXPECT_EQ(toString(DiagnosticCode::unknownParam),
              QStringLiteral("DiagnosticCode.unknownParam"));
}

// The lookups neither trim nor fold case nor accept partial codes, and all three entry points must
// agree on that.
TEST(Catalogue, UncataloguedTextFindsNothing)
{
    // Among the near misses are the first word of real codes, an enumerator's name in place of its
    // wire form, a capital, a space on either side, and a hyphen where "_" belongs.
    for (const char* text : {"", "unknown", "unknownVariable", "Unknown_variable",
                             " unknown_variable", "unknown_variable ", "render-threw"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(diagnosticSpecForWire(QString::fromUtf8(text)), nullptr);
        EXPECT_FALSE(isCataloguedWireCode(QString::fromUtf8(text)));
        EXPECT_EQ(diagnosticCodeFromWire(QString::fromUtf8(text)), std::nullopt);
    }
}

// Starts from the grouped list and checks each code's row, then uses the tallies to show that the
// list covers the whole catalogue.
TEST(Catalogue, RowsFollowTheGroupedList)
{
    // How often each code is listed, with the asterisk removed.
    std::map<QString, int> seen;
    int autofixable = 0;
    for (const CatalogueGroup& group : kCatalogueGroups) {
        // Taken by value because the asterisk is cut off the string below.
        for (QString code : QString::fromUtf8(group.codes).split(u' ', Qt::SkipEmptyParts)) {
            // For "unknown_param*" this is true and the code becomes "unknown_param"; for
            // "wrong_arity" it is false and the text stays as it is.
            const bool fix = code.endsWith(u'*');
            if (fix)
                code.chop(1);
            SCOPED_TRACE(code.toStdString());
            ++seen[code];
            autofixable += fix ? 1 : 0;
            const DiagnosticSpec* spec = diagnosticSpecForWire(code);
            // A misspelt code, or two codes fused by a lost space, stops the test here.
            ASSERT_NE(spec, nullptr);
            EXPECT_EQ(spec->exerciser, group.exerciser) << toString(spec->exerciser).toStdString();
            EXPECT_EQ(spec->evidence, group.evidence) << toString(spec->evidence).toStdString();
            EXPECT_EQ(spec->severity, group.severity) << toString(spec->severity).toStdString();
            // Works both ways: a missing asterisk fails just as a superfluous one does.
            EXPECT_EQ(spec->autofixable, fix);
        }
    }
    // Every listed code was found in the catalogue above, so 126 different ones leave none out.
    EXPECT_EQ(seen.size(), std::size_t(kDiagnosticCodeCount)) << "every code is in one group";
    // A code in two groups keeps the size right but gets a count of 2 here.
    for (const auto& [code, count] : seen)
        EXPECT_EQ(count, 1) << code.toStdString();
    // Counts the asterisks in the list; the comparison inside the loop ties them to the rows'
    // flags.
    EXPECT_EQ(autofixable, 18);
}

// Comes from the other side: it collects the flagged rows and compares them with a separate list.
// A change to a row's flag has to be made in this list, in the grouped list and in both totals.
TEST(Catalogue, ExactlyEighteenCodesAreAutofixable)
{
    // Sets, so the order of the rows plays no part.
    QSet<QString> fixable;
    for (const DiagnosticSpec& spec : allDiagnosticSpecs()) {
        if (spec.autofixable)
            fixable.insert(spec.wire());
    }
    const QSet<QString> expected{QStringLiteral("unknown_element"),
                                 QStringLiteral("unknown_param"),
                                 QStringLiteral("unknown_function"),
                                 QStringLiteral("macro_unknown_arg"),
                                 QStringLiteral("missing_variant_tag"),
                                 QStringLiteral("redundant_braces"),
                                 QStringLiteral("macro_slot_as_declaration"),
                                 QStringLiteral("dollar_subscript"),
                                 QStringLiteral("invalid_param_value"),
                                 QStringLiteral("invalid_variant_value"),
                                 QStringLiteral("type_mismatch"),
                                 QStringLiteral("import_not_found"),
                                 QStringLiteral("scaffold_slot_untagged"),
                                 QStringLiteral("missing_required"),
                                 QStringLiteral("unknown_object_param"),
                                 QStringLiteral("unknown_nested_param"),
                                 QStringLiteral("unresolved_macro"),
                                 QStringLiteral("file_too_long")};
    // Checked apart from the contents, so a wrong total is reported as a plain number.
    EXPECT_EQ(fixable.size(), 18);
    EXPECT_EQ(fixable, expected);
}

// The texts are compared character by character, including dashes and backquotes, so any rewording
// in the catalogue has to be repeated here.
TEST(Catalogue, TellingRowsCarryTheQuotedRussianTexts)
{
    EXPECT_EQ(catalogueRow("unknown_element").titleRu,
              QStringLiteral("Элемента с таким именем нет в реестре билдеров"));
    EXPECT_EQ(catalogueRow("unknown_element").consequenceRu,
              QStringLiteral("элемент и его поддерево не отрисуются"));
    EXPECT_EQ(catalogueRow("unknown_param").titleRu,
              QStringLiteral("У элемента нет такого параметра"));
    EXPECT_EQ(catalogueRow("unknown_param").consequenceRu,
              QStringLiteral("значение молча игнорируется — визуально ничего не изменится"));
    EXPECT_EQ(catalogueRow("type_mismatch").titleRu,
              QStringLiteral("Тип значения не тот, который ждёт параметр"));
    EXPECT_EQ(catalogueRow("type_mismatch").consequenceRu,
              QStringLiteral("значение приводится или заменяется дефолтом"));
    EXPECT_EQ(catalogueRow("missing_variant_tag").titleRu,
              QStringLiteral("У `#`-объекта нет тега варианта перед полями"));
    EXPECT_EQ(catalogueRow("missing_variant_tag").consequenceRu,
              QStringLiteral("без тега рендер падает"));
    EXPECT_EQ(catalogueRow("web_no_op").titleRu,
              QStringLiteral("На сайте этот элемент ничего не делает"));
    // The expected text is split over two literals that join into one; the space at the end of the
    // first is part of it.
    EXPECT_EQ(catalogueRow("web_no_op").consequenceRu,
              QStringLiteral("дети отрисуются, а поведение — нажатие, наведение, ветвление — на "
                             "сайте не сработает"));
    EXPECT_EQ(catalogueRow("unknown_function").titleRu,
              QStringLiteral("Вызов функции, которой в QUORL нет"));

    // These 13 codes are exactly the ones listed under Exerciser::runtimeBoundary in the groups
    // above. For messages that arrive without a Russian text, the title is what the reader sees
    // first.
    const std::pair<const char*, const char*> runtimeTitles[] = {
        {"web_unsupported_element", "Веб-рендер не построил элемент"},
        {"web_frozen_read", "Сайт не следует за значением"},
        {"web_noop_action", "Действие на сайте ничего не делает"},
        {"web_unsupported_value", "Веб-рендер не выражает значение"},
        {"web_inner_page_scroller", "Скроллер страницы выведен из потока"},
        {"web_duplicate_id", "Имя якоря занято дважды"},
        {"web_render_failed", "Страница сайта не собралась"},
        {"web_result_limit", "Разметка запросила больше предела"},
        {"web_scripted_loop", "Цикл идёт от часов в скрипте страницы"},
        {"render_threw", "Билдер бросил исключение при отрисовке"},
        {"parse_failed", "Превью не смогло разобрать исходник"},
        {"param_degraded", "Параметр получил не тот тип и заменён значением по умолчанию"},
        {"expr_degraded", "Выражение считало не-числом: операнд прочитан как ноль"},
    };
    // The titles are UTF-8 bytes here and are decoded before the comparison. The wire code is
    // added to the message because the loop sets no trace.
    for (const auto& [wire, title] : runtimeTitles)
        EXPECT_EQ(catalogueRow(wire).titleRu, QString::fromUtf8(title)) << wire;
}

// Looks for telling fragments in the example sources. It inspects their text only; the analyzer is
// not run on them.
TEST(Catalogue, ExamplesOfTheDescribedRows)
{
    const DiagnosticSpec& unknownVariable = catalogueRow("unknown_variable");
    // One and the same source has to meet all three conditions: it uses count and never declares
    // it with "@count". Other bad examples may look different.
    EXPECT_TRUE(std::any_of(
        unknownVariable.bad.cbegin(), unknownVariable.bad.cend(), [](const QString& source) {
            return source.contains(u"Scaffold") && source.contains(u"Text {count}") &&
                   !source.contains(u"@count");
        }));
    // The counterpart: the same use of count, with a State line at the very start that declares
    // it.
    EXPECT_TRUE(std::any_of(
        unknownVariable.good.cbegin(), unknownVariable.good.cend(), [](const QString& source) {
            return source.startsWith(u"State @count:0") && source.contains(u"Text {count}");
        }));

    const DiagnosticSpec& dollarSubscript = catalogueRow("dollar_subscript");
    // At least one bad source puts the subscript straight after a dollar name, without braces.
    EXPECT_TRUE(
        std::any_of(dollarSubscript.bad.cbegin(), dollarSubscript.bad.cend(),
                    [](const QString& source) { return source.contains(u"$weekLabels[0]"); }));
    // Every good source needs the braced form. "${a[0]}" passes as well, since it contains
    // "{a[0]}".
    for (const QString& source : dollarSubscript.good)
        EXPECT_TRUE(source.contains(u"{a[0]}")) << source.toStdString();
    // The dollar form has to be shown at least once. This also fails for an empty list, which the
    // loop above would let through.
    EXPECT_TRUE(std::any_of(dollarSubscript.good.cbegin(), dollarSubscript.good.cend(),
                            [](const QString& source) { return source.contains(u"${a[0]}"); }));

    // Past the limit of 250 lines, and well within it.
    EXPECT_GT(catalogueRow("file_too_long").bad.front().count(u'\n') + 1, 250);
    // Lines are counted as newlines plus one, so a closing newline counts as a further line. At
    // most 249 are accepted, which leaves exactly 250 out of both checks.
    for (const QString& source : catalogueRow("file_too_long").good)
        EXPECT_LT(source.count(u'\n') + 1, 250);
}

// Goes through all rows, so a reveal value set on any other row by mistake is noticed too.
TEST(Catalogue, OnlyCollectionNoFixtureRevealsSavedData)
{
    for (const DiagnosticSpec& spec : allDiagnosticSpecs()) {
        SCOPED_TRACE(spec.wire().toStdString());
        // Comparing the optional with a plain value succeeds only when it is set and equal.
        if (spec.code == DiagnosticCode::collectionNoFixture)
            EXPECT_EQ(spec.reveal, IssueReveal::savedData);
        else
            EXPECT_EQ(spec.reveal, std::nullopt);
    }
}

// Holds in both directions: the two data rows must have extras, and the others must have none.
TEST(Catalogue, OnlyTheDataRowsHaveExtras)
{
    for (const DiagnosticSpec& spec : allDiagnosticSpecs()) {
        SCOPED_TRACE(spec.wire().toStdString());
        // A third code with extras has to be added to this condition.
        const bool dataRow = spec.code == DiagnosticCode::unknownField ||
                             spec.code == DiagnosticCode::invalidDataAccess;
        EXPECT_EQ(spec.extra.isEmpty(), !dataRow);
    }
}

// Guards the minimum a new row needs: a title of its own, a consequence on one line, and at least
// one example of each kind.
TEST(Catalogue, EveryRowIsFilledIn)
{
    // Titles met so far, kept across the whole loop.
    QSet<QString> titles;
    for (const DiagnosticSpec& spec : allDiagnosticSpecs()) {
        SCOPED_TRACE(spec.wire().toStdString());
        // Trimmed first, so a text of blanks counts as missing.
        EXPECT_FALSE(spec.titleRu.trimmed().isEmpty());
        EXPECT_FALSE(spec.consequenceRu.trimmed().isEmpty());
        EXPECT_FALSE(spec.consequenceRu.contains(u'\n')) << "one line";
        EXPECT_FALSE(spec.bad.isEmpty());
        EXPECT_FALSE(spec.good.isEmpty());
        for (const QString& source : spec.bad) {
            EXPECT_FALSE(source.trimmed().isEmpty());
            // Checking from the bad side is enough, because a shared source would be found from
            // either list.
            EXPECT_FALSE(spec.good.contains(source)) << "a source is bad or good, not both";
        }
        for (const QString& source : spec.good)
            EXPECT_FALSE(source.trimmed().isEmpty());
        // Asked before the insertion below; the other way round every title would find itself.
        EXPECT_FALSE(titles.contains(spec.titleRu)) << "titles tell the rows apart";
        titles.insert(spec.titleRu);
    }
}

// The name functions return the bare value name and toString puts the enumeration's name and a dot
// in front. Evidence levels and origins are covered in full, while Exerciser::analyzer is not
// tried here.
TEST(Catalogue, EnumerationTextForms)
{
    EXPECT_EQ(toString(EvidenceLevel::text), QStringLiteral("EvidenceLevel.text"));
    EXPECT_EQ(toString(EvidenceLevel::advisory), QStringLiteral("EvidenceLevel.advisory"));
    EXPECT_EQ(toString(Exerciser::renderedFacts), QStringLiteral("Exerciser.renderedFacts"));
    EXPECT_EQ(toString(Exerciser::catalogCompare), QStringLiteral("Exerciser.catalogCompare"));
    EXPECT_EQ(toString(IssueReveal::savedData), QStringLiteral("IssueReveal.savedData"));
    EXPECT_EQ(toString(IssueOrigin::analyzer), QStringLiteral("IssueOrigin.analyzer"));
    EXPECT_EQ(toString(IssueOrigin::model), QStringLiteral("IssueOrigin.model"));
    EXPECT_EQ(issueOriginName(IssueOrigin::runtime), QStringLiteral("runtime"));
    EXPECT_EQ(issueOriginName(IssueOrigin::screen), QStringLiteral("screen"));
    EXPECT_EQ(issueOriginName(IssueOrigin::advisory), QStringLiteral("advisory"));
    EXPECT_EQ(exerciserName(Exerciser::runtimeBoundary), QStringLiteral("runtimeBoundary"));
    EXPECT_EQ(exerciserName(Exerciser::projectAudit), QStringLiteral("projectAudit"));
    EXPECT_EQ(evidenceLevelName(EvidenceLevel::tree), QStringLiteral("tree"));
    EXPECT_EQ(evidenceLevelName(EvidenceLevel::frame), QStringLiteral("frame"));
    // The one severity form checked here; its function is declared with Diagnostic, not with the
    // codes.
    EXPECT_EQ(toString(DiagnosticSeverity::warning), QStringLiteral("DiagnosticSeverity.warning"));
}

} // namespace
} // namespace quorl
