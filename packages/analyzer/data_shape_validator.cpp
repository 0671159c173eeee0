/*
 * Checks how markup expressions read data variables against the JSON files those variables are
 * bound to. validate picks a loader and starts validateShapes, which maps variables to files,
 * turns each distinct file into a shape, then tests the access chains found in the source text and
 * reports the failures as warnings. Whatever stops a shape from being built ends in silence for
 * that variable, not in a finding. The work is a coroutine that suspends at each load, so its
 * inputs are taken by value.
 */
#include "analyzer/data_shape_validator.h"

#include "analyzer/access_chains.h"
#include "analyzer/json_shape.h"
#include "assets/asset_ref.h"
#include "assets/data_file.h"
#include "async/task.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/root_element.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QFileInfo>
#include <QHash>

namespace quorl {

namespace {

// A markup literal: a non-empty text that is not a variable, an expression or a mount name.
std::optional<QString> literalParam(const QuorlElement& element, const QString& key)
{
    const Value* value = element.params().find(Value(key));
    if (!value || !value->isString())
        return std::nullopt;
    const QString& text = value->toString();
    if (text.isEmpty() || text.startsWith(u'$') || text.startsWith(u'{') || text.startsWith(u'@'))
        return std::nullopt;
    return text;
}

// Variable name to the project-relative path of the file it is bound to; later bindings win.
QHash<QString, QString> bindingsOf(const QuorlElement& root, const QSet<QString>& dataSources)
{
    // The walk uses an explicit stack and visits elements in document order, parent before
    // children, which is what makes a later binding win. With siblings A (child A1) and B the
    // stack starts as B, A; popping A pushes A1 above B, so the order is A, A1, B. The root's own
    // parameters are not examined.
    QHash<QString, QString> bindings;
    std::vector<QuorlElementRef> pending = root.childElements();
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const QuorlElementRef element = std::move(pending.back());
        pending.pop_back();
        if (dataSources.contains(element->name())) {
            const Value* data = element->params().find(Value(QStringLiteral("data")));
            // At least two characters are needed because the name is what follows the "@"; a bare
            // "@" would bind an empty name.
            const bool bindsVariable = data && data->isString() && data->toString().size() >= 2 &&
                                       data->toString().startsWith(u'@');
            // "src" takes precedence; "file" is consulted when "src" is absent or not a literal.
            std::optional<QString> file = literalParam(*element, QStringLiteral("src"));
            if (!file)
                file = literalParam(*element, QStringLiteral("file"));
            // Only references to project files are read: no addresses, no paths that leave the
            // project.
            const QuorlAssetRef reference = QuorlAssetRef::parse(file);
            const auto* projectFile = reference.as<QuorlProjectAsset>();
            // A later source of the same variable replaces the earlier one; when its data is not
            // a project file (an address, a computed source), its shape is unknown.
            if (bindsVariable && file && projectFile)
                bindings.insert(data->toString().mid(1), projectFile->path);
            else if (bindsVariable)
                bindings.remove(data->toString().mid(1));
        }
        // Children go on the stack last to first, so the first child is popped next. Pushing them
        // forwards would visit siblings backwards and let the earlier binding win.
        std::vector<QuorlElementRef> children = element->childElements();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(std::move(*it));
    }
    return bindings;
}

Diagnostic dataFinding(const SourceMap& map, int start, const QString& variable,
                       const ShapeAccessError& error)
{
    QString message = QStringLiteral("Data '") + variable + QStringLiteral("': ") + error.message;
    QString messageRu =
        QStringLiteral("Данные “") + variable + QStringLiteral("”: ") + error.messageRu;
    if (!error.suggestions.isEmpty()) {
        message += QStringLiteral(" — available: ") + error.suggestions.join(QStringLiteral(", "));
        messageRu += QStringLiteral(" — есть: ") + error.suggestions.join(QStringLiteral(", "));
    }
    // The code depends on the English wording from validateAccess: a message that no longer starts
    // with "unknown field" would be reported as invalid_data_access.
    const QString code = error.message.startsWith(u"unknown field")
                             ? QStringLiteral("unknown_field")
                             : QStringLiteral("invalid_data_access");
    return Diagnostic{DiagnosticSeverity::warning, map.rangeOf(start, start + int(variable.size())),
                      message, code, messageRu};
}

Task<std::vector<Diagnostic>> validateShapes(DataShapeInput input, DocumentLoader dataFiles)
{
    std::vector<Diagnostic> findings;
    if (!input.root)
        co_return findings;
    const QHash<QString, QString> bindings = bindingsOf(*input.root, input.dataSourceNames);
    if (bindings.isEmpty() || !dataFiles)
        co_return findings;

    // Each distinct file is loaded and decoded once.
    QHash<QString, JsonShapeRef> shapeByPath;
    QHash<QString, JsonShapeRef> shapeByVariable;
    for (auto it = bindings.constBegin(); it != bindings.constEnd(); ++it) {
        const QString& path = it.value();
        // The test is for the key, not for a usable shape: a failed file is stored with a null
        // shape, so a second variable bound to it does not load it again.
        if (!shapeByPath.contains(path)) {
            JsonShapeRef shape;
            Task<Result<std::optional<QString>>> loading = dataFiles(path);
            const Result<std::optional<QString>> loaded = co_await std::move(loading);
            // Three outcomes leave the shape null here: a load error, no such file, and text over
            // the limit. The size is tested again because the loader may be one that sets no
            // limit.
            if (loaded && *loaded && (*loaded)->size() <= DataShapeValidator::kMaxDataFileChars) {
                const Result<Value> decoded = decodeQuorlData(path, **loaded);
                if (decoded)
                    shape = inferJsonShape(*decoded);
            }
            shapeByPath.insert(path, shape);
        }
        if (JsonShapeRef shape = shapeByPath.value(path))
            shapeByVariable.insert(it.key(), std::move(shape));
    }
    if (shapeByVariable.isEmpty())
        co_return findings;

    // Only variables with a known shape are searched for, so the lookup by chain name below finds
    // a shape.
    QSet<QString> names;
    for (auto it = shapeByVariable.constBegin(); it != shapeByVariable.constEnd(); ++it)
        names.insert(it.key());
    for (const ExpressionBlock& block : expressionBlocks(input.source)) {
        for (const AccessChain& chain : extractAccessChains(block.text, names)) {
            // Chain offsets count from the start of their block, while the finding needs a source
            // offset: a block at 120 with a chain at 5 gives 125.
            if (auto error = validateAccess(shapeByVariable.value(chain.name), chain.segments))
                findings.push_back(
                    dataFinding(input.map, block.offset + chain.offset, chain.name, *error));
        }
    }
    co_return findings;
}

Task<Result<std::optional<QString>>> loadDataFile(QString projectRoot, QString path)
{
    const Result<QString> resolved = resolveInside(projectRoot, path);
    if (!resolved)
        co_return std::optional<QString>();
    // The size is tested before reading, so an oversized file never reaches memory. The limit is
    // inclusive: a file of exactly 16,777,216 bytes is still read.
    const QFileInfo info(*resolved);
    if (!info.isFile() || info.size() > DataShapeValidator::kMaxDataFileChars)
        co_return std::optional<QString>();
    // A file that exists but cannot be read is passed on as an error, unlike the "no file" results
    // above.
    Result<QString> text = readTextFile(*resolved);
    if (!text)
        co_return tl::unexpected(text.error());
    co_return std::optional<QString>(std::move(*text));
}

} // namespace

DataShapeValidator::DataShapeValidator(DocumentLoader dataFiles)
    : m_dataFiles(std::move(dataFiles))
{}

Task<std::vector<Diagnostic>> DataShapeValidator::validate(DataShapeInput input) const
{
    // The loader is copied out before input is moved into the coroutine. When both loaders are
    // empty, validateShapes returns no findings.
    DocumentLoader loader = m_dataFiles ? m_dataFiles : input.loader;
    return validateShapes(std::move(input), std::move(loader));
}

DocumentLoader projectDataFileLoader(QString projectRoot)
{
    // Each call copies the root into the task it starts, so a running load does not depend on the
    // loader staying alive.
    return [projectRoot = std::move(projectRoot)](QString path) {
        return loadDataFile(projectRoot, std::move(path));
    };
}

} // namespace quorl
