/*
 * Sets or removes one token in a theme layer's JSON file. The blocking function checks the token
 * path, resolves the layer inside the project, decodes it and has withToken rebuild the nested
 * maps along the path. The whole document is then encoded and written back, unless an existing
 * file would stay the same. The task version runs that same function on the file worker.
 */
#include "workspace/theme_token_editor.h"

#include "workspace/theme_sources.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "base/json.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QFileInfo>

#include <cmath>
#include <cstdint>

namespace quorl {

namespace {

Error outsideError(const QString& layerPath)
{
    return Error{u"theme.outside"_qs, u"Файл темы вне проекта: "_qs + layerPath};
}

Error notObjectError(const QString& layerPath)
{
    return Error{u"theme.not_object"_qs, u"Не JSON-объект: "_qs + layerPath};
}

// A copy of `map` with `value` at the dotted `segments` (none removes it); `changed` tells
// whether anything differs.
MapRef withToken(const ValueMap& map, const QStringList& segments, qsizetype at,
                 const std::optional<Value>& value, bool& changed)
{
    // Works on a copy at each level: for "colors.primary" the call with `at` 0 handles "colors"
    // and recurses with `at` 1, where "primary" is the last segment and gets set or removed.
    auto copy = std::make_shared<ValueMap>(map);
    const Value key(segments[at]);
    if (at + 1 == segments.size()) {
        if (!value) {
            changed = copy->remove(key);
            return copy;
        }
        const Value* old = copy->find(key);
        changed = !old || !(*old == *value);
        copy->insert(key, *value);
        return copy;
    }
    const Value* child = copy->find(key);
    if (!child || !child->isMap()) {
        // Nothing to remove below a value that is not a group.
        if (!value)
            return copy;
        // A plain value standing where a group is needed is replaced: setting "colors.primary"
        // over "colors": 5 gives an object holding only "primary".
        copy->insert(key, Value(withToken(ValueMap(), segments, at + 1, value, changed)));
        changed = true;
        return copy;
    }
    // A group emptied by a removal stays: taking "primary" out of {"colors": {"primary": 1}}
    // leaves {"colors": {}}.
    MapRef inner = withToken(*child->toMap(), segments, at + 1, value, changed);
    if (changed)
        copy->insert(key, Value(std::move(inner)));
    return copy;
}

// A whole number is written as one ("12", not "12.0"), as a person writes it in a theme file.
std::optional<Value> asWritten(const std::optional<Value>& value)
{
    if (!value || !value->isDouble())
        return value;
    const double number = value->toDouble();
    // The bound lies below 2^53, so the cast is exact. 12.0 becomes 12 and 12.5 stays; NaN fails
    // the first test and infinity the second.
    if (std::trunc(number) == number && std::abs(number) < 9.0e15)
        return Value(std::int64_t(number));
    return value;
}

} // namespace

QString themeLayerFileFor(const QuorlThemeLayers& layers, const QString& mode)
{
    if (const ThemeLayerPaths paths = themeLayerPaths(layers, mode); paths.project)
        return *paths.project;
    return u"data/theme/"_qs + mode + u".json"_qs;
}

Result<bool> writeThemeTokenNow(const QString& root, const QString& layerPath, const QString& mode,
                                const QString& path, const std::optional<Value>& value)
{
    // Empty segments, as in "colors..primary" or ".primary", are refused, since they would address
    // a key with no name.
    const QStringList segments = path.split(u'.');
    if (path.isEmpty() || segments.contains(QString()))
        return tl::unexpected(Error{u"theme.path"_qs, u"Не путь токена: "_qs + path});
    const Result<QString> resolved = resolveInside(root, layerPath);
    if (!resolved)
        return tl::unexpected(outsideError(layerPath));

    ValueMap layer;
    const QFileInfo info(*resolved);
    if (info.exists()) {
        // A folder or an oversized file gets the same error as bad JSON, before its bytes are
        // read.
        if (!info.isFile() || info.size() > kMaxThemeLayerBytes)
            return tl::unexpected(notObjectError(layerPath));
        Result<QByteArray> bytes = readFileBytes(*resolved);
        if (!bytes)
            return tl::unexpected(bytes.error());
        const Result<Value> decoded = decodeJsonUtf8(*bytes);
        if (!decoded || !decoded->isMap())
            return tl::unexpected(notObjectError(layerPath));
        layer = *decoded->toMap();
    } else {
        if (!value)
            return false;
        layer.insert(Value(u"brightness"_qs), Value(mode));
    }

    bool changed = false;
    MapRef updated = withToken(layer, segments, 0, asWritten(value), changed);
    // A new file is written even without a change: setting "brightness" to "dark" for mode "dark"
    // finds the value inserted above already equal.
    if (!changed && info.exists())
        return false;
    Result<QString> text = encodeJson(Value(std::move(updated)), JsonStyle::Pretty);
    if (!text)
        return tl::unexpected(text.error());
    const QString folder = QFileInfo(layerPath).path();
    if (folder != u"."_qs) {
        if (Result<void> made = createFolderInside(root, folder); !made)
            return tl::unexpected(made.error());
    }
    if (Result<void> written = writeTextFileAtomicallyInside(root, layerPath, *text + u'\n');
        !written)
        return tl::unexpected(written.error());
    return true;
}

Task<Result<bool>> writeThemeToken(QString root, QString layerPath, QString mode, QString path,
                                   std::optional<Value> value)
{
    // The job captures copies, so it doesn't depend on the caller's strings while it waits in the
    // worker's queue.
    auto writing = runOnWorker(
        fileWorker(), [=] { return writeThemeTokenNow(root, layerPath, mode, path, value); });
    co_return co_await std::move(writing);
}

} // namespace quorl
