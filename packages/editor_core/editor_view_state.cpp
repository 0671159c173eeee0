/*
 * Converts an EditorViewState to and from the decoded state.json value, turning absolute paths
 * into project-relative ones on writing and back on reading. toJson builds the object directly
 * from the fields. fromJson goes through a StateReader, whose readers separate three cases: an
 * absent key gives a default, a value of the wrong type gives a "state.format" error naming the
 * key, and a path leading out of the project is dropped without an error. The first error ends the
 * read, so a caller receives either a complete state or the error. A new field needs matching code
 * in both directions.
 */
#include "editor_core/editor_view_state.h"

#include "assets/paths.h"
#include "base/value_fields.h"
#include "base/value_map.h"

#include <cmath>
#include <limits>

namespace quorl {

namespace {

// Returned as a bare unexpected, so it converts to whichever Result type the calling reader has.
tl::unexpected<Error> stateFormatError(QStringView key, QStringView what)
{
    return fail(QStringLiteral("state.format"),
                QLatin1Char('"') + key + QStringLiteral("\" must be ") + what);
}

// Turns a field of the wrong type into the state.json error.
auto mismatch(QStringView key, QStringView what)
{
    // The lambda holds views, not copies, of both texts, so it must be used while they exist; here
    // it is consumed within the same map_error expression. value() takes the bare Error out of the
    // unexpected, since map_error wraps it again.
    return [key, what](const value_fields::FieldMismatch&) {
        return stateFormatError(key, what).value();
    };
}

// A path of the file made absolute; nothing when it leads out of the project.
std::optional<QString> absoluteInside(const QString& stored, const QString& root)
{
    const QString absolute = paths::absoluteFrom(stored, root);
    // relativeTo leaves a path outside the root unchanged.
    if (paths::relativeTo(absolute, root) == absolute)
        return std::nullopt;
    // The root itself passes the test above: its relative form is the empty path, which differs
    // from the absolute one.
    return absolute;
}

QString relativeForFile(const QString& absolute, const QString& root)
{
    return paths::relativeTo(absolute, root);
}

// Reads the values of one state.json object; every reader fails on a value of the wrong type.
class StateReader {
public:
    // Keeps a reference to the map, which must outlive the reader; the root is the reader's own
    // copy.
    StateReader(const ValueMap& map, QString root)
        : m_map(map)
        , m_root(std::move(root))
    {}

    Result<QStringList> pathList(QStringView key) const
    {
        TRY_ASSIGN(
            items,
            value_fields::optionalList(m_map, key).map_error(mismatch(key, u"a list of texts")));
        QStringList result;
        if (!items)
            return result;
        // One entry that is not a text fails the whole list, whereas an entry outside the project
        // is left out and the rest are kept in order.
        for (const Value& item : **items) {
            if (!item.isString())
                return stateFormatError(key, u"a list of texts");
            if (std::optional<QString> path = absoluteInside(item.toString(), m_root))
                result << *path;
        }
        return result;
    }

    // An absent key and a path outside the project give the same result, nothing; a value that is
    // not a text is an error.
    Result<std::optional<QString>> path(QStringView key) const
    {
        TRY_ASSIGN(stored, text(key));
        if (!stored)
            return std::optional<QString>();
        return absoluteInside(*stored, m_root);
    }

    Result<std::optional<QString>> text(QStringView key) const
    {
        return value_fields::optionalText(m_map, key).map_error(mismatch(key, u"a text"));
    }

    Result<bool> flag(QStringView key) const
    {
        TRY_ASSIGN(
            value,
            value_fields::optionalBool(m_map, key).map_error(mismatch(key, u"true or false")));
        return value.value_or(false);
    }

    Result<int> integer(QStringView key, int absent) const
    {
        TRY_ASSIGN(value,
                   value_fields::optionalInt(m_map, key).map_error(mismatch(key, u"an integer")));
        if (!value)
            return absent;
        // Checked before narrowing: 3000000000 is refused here, where the cast alone would give
        // -1294967296.
        if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
            return stateFormatError(key, u"an integer");
        return int(*value);
    }

    Result<std::optional<double>> number(QStringView key) const
    {
        return value_fields::optionalNumber(m_map, key).map_error(mismatch(key, u"a number"));
    }

    Result<std::map<QString, std::int64_t>> lineMap(QStringView key) const
    {
        TRY_ASSIGN(lines, value_fields::optionalMap(m_map, key)
                              .map_error(mismatch(key, u"an object of numbers")));
        std::map<QString, std::int64_t> result;
        if (!lines)
            return result;
        for (const auto& [name, line] : **lines) {
            // Accepts integers and finite doubles. The limit 9.2e18 lies just below 2^63 (about
            // 9.223e18), so the conversion to int64 below cannot overflow.
            const bool usable =
                line.isInt() || (line.isDouble() && std::isfinite(line.toDouble()) &&
                                 std::abs(line.toDouble()) < 9.2e18);
            // Checked before the path is resolved, so an unusable line number fails the read even
            // when its file lies outside the project.
            if (!name.isString() || !usable)
                return stateFormatError(key, u"an object of numbers");
            const std::int64_t truncated =
                line.isInt() ? line.toInt() : std::int64_t(line.toDouble());
            // When two names resolve to the same file, the one visited last wins.
            if (std::optional<QString> path = absoluteInside(name.toString(), m_root))
                result[*path] = truncated;
        }
        return result;
    }

private:
    const ValueMap& m_map;
    QString m_root;
};

Value optionalText(const std::optional<QString>& text)
{
    return text ? Value(*text) : Value();
}

Value optionalNumber(const std::optional<double>& number)
{
    return number ? Value(*number) : Value();
}

// Keeps the first of equal paths and the order of the rest. Equality is judged on the relative
// form, the one the file stores.
Value relativePathList(const QStringList& paths, const QString& root)
{
    ValueList items;
    QStringList seen;
    for (const QString& path : paths) {
        const QString relative = relativeForFile(path, root);
        if (seen.contains(relative))
            continue;
        seen << relative;
        items.emplace_back(relative);
    }
    return Value::list(std::move(items));
}

} // namespace

Value EditorViewState::toJson(const QString& root) const
{
    auto lines = std::make_shared<ValueMap>();
    for (const auto& [path, line] : scrollTopLines)
        lines->insert(relativeForFile(path, root), line);

    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("expandedPaths"), relativePathList(expandedPaths, root));
    // No selection must be null rather than an empty text, because the empty path stands for the
    // project root.
    map->insert(QStringLiteral("selectedFile"),
                selectedFile ? Value(relativeForFile(*selectedFile, root)) : Value());
    // Written entry by entry without removing duplicates, since activeTabIndex is a position in
    // this list: with tabs a, a, b and index 2, dropping the second a would leave index 2 past the
    // end.
    ValueList tabs;
    for (const QString& tab : openTabs)
        tabs.emplace_back(relativeForFile(tab, root));
    map->insert(QStringLiteral("openTabs"), Value::list(std::move(tabs)));
    map->insert(QStringLiteral("activeTabIndex"), activeTabIndex);
    map->insert(QStringLiteral("scrollTopLines"), Value(lines));
    map->insert(QStringLiteral("selectedConfiguration"), optionalText(selectedConfiguration));
    map->insert(QStringLiteral("editorMode"), optionalText(editorMode));
    map->insert(QStringLiteral("rightPanelCollapsed"), rightPanelCollapsed);
    map->insert(QStringLiteral("previewSource"), optionalText(previewSource));
    map->insert(QStringLiteral("previewPreset"), optionalText(previewPreset));
    map->insert(QStringLiteral("previewLandscape"), previewLandscape);
    map->insert(QStringLiteral("previewBrightness"), previewBrightness);
    map->insert(QStringLiteral("previewLocale"), optionalText(previewLocale));
    map->insert(QStringLiteral("previewCustomWidth"), optionalNumber(previewCustomWidth));
    map->insert(QStringLiteral("previewCustomHeight"), optionalNumber(previewCustomHeight));
    map->insert(QStringLiteral("gitOfferShown"), gitOfferShown);
    return Value(map);
}

Result<EditorViewState> EditorViewState::fromJson(const Value& json, const QString& root)
{
    if (!json.isMap())
        return fail(QStringLiteral("state.format"),
                    QStringLiteral("state.json must hold an object"));
    // The map may be dereferenced only after the isMap check above. The reader refers into `json`,
    // which the caller keeps for the length of this call.
    const StateReader read(*json.toMap(), root);
    EditorViewState state;
    TRY_ASSIGN(expanded, read.pathList(u"expandedPaths"));
    // Runs on the resolved paths, so stored spellings that lead to one folder count once, as
    // expandedPaths requires.
    expanded.removeDuplicates();
    state.expandedPaths = std::move(expanded);
    TRY_ASSIGN(selectedFile, read.path(u"selectedFile"));
    state.selectedFile = std::move(selectedFile);
    TRY_ASSIGN(openTabs, read.pathList(u"openTabs"));
    state.openTabs = std::move(openTabs);
    TRY_ASSIGN(activeTabIndex, read.integer(u"activeTabIndex", -1));
    state.activeTabIndex = activeTabIndex;
    TRY_ASSIGN(scrollTopLines, read.lineMap(u"scrollTopLines"));
    state.scrollTopLines = std::move(scrollTopLines);
    TRY_ASSIGN(selectedConfiguration, read.text(u"selectedConfiguration"));
    state.selectedConfiguration = std::move(selectedConfiguration);
    TRY_ASSIGN(editorMode, read.text(u"editorMode"));
    state.editorMode = std::move(editorMode);
    TRY_ASSIGN(rightPanelCollapsed, read.flag(u"rightPanelCollapsed"));
    state.rightPanelCollapsed = rightPanelCollapsed;
    TRY_ASSIGN(previewSource, read.text(u"previewSource"));
    state.previewSource = std::move(previewSource);
    TRY_ASSIGN(previewPreset, read.text(u"previewPreset"));
    state.previewPreset = std::move(previewPreset);
    TRY_ASSIGN(previewLandscape, read.flag(u"previewLandscape"));
    state.previewLandscape = previewLandscape;
    TRY_ASSIGN(previewBrightness, read.text(u"previewBrightness"));
    // The same default as the member's initialiser, so a file without this key reads like a fresh
    // state. The other texts stay empty optionals when absent.
    state.previewBrightness = previewBrightness.value_or(QStringLiteral("dark"));
    TRY_ASSIGN(previewLocale, read.text(u"previewLocale"));
    state.previewLocale = std::move(previewLocale);
    TRY_ASSIGN(previewCustomWidth, read.number(u"previewCustomWidth"));
    state.previewCustomWidth = previewCustomWidth;
    TRY_ASSIGN(previewCustomHeight, read.number(u"previewCustomHeight"));
    state.previewCustomHeight = previewCustomHeight;
    TRY_ASSIGN(gitOfferShown, read.flag(u"gitOfferShown"));
    state.gitOfferShown = gitOfferShown;
    return state;
}

} // namespace quorl
