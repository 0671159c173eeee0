/*
 * Publishes a project's design tokens as a flat list of group and token rows, together with its
 * modes and brand kit state. The builder reads the filter and view mode inputs and fetches the
 * controller; the state watches all three. A publishing pass writes the error and starts a
 * recompute, which awaits the tokens, writes the rows, then awaits the kits and writes those.
 * Filter, view mode and folded groups are read after the token wait, so the rows reflect their
 * values at that moment. A serial number lets a newer recompute supersede those still waiting.
 */
#include "editor_builders/design_system_data.h"

#include "editor_builders/data_element.h"
#include "editor_builders/data_rows.h"

#include "base/number_text.h"
#include "render/quorl_params.h"

#include <QRegularExpression>

#include <cmath>

namespace quorl {

namespace {

bool isTokenColour(const QString& value)
{
    // Six or eight hex digits are required, so a short form such as "#fff" gets no swatch and
    // isColor stays false.
    static const QRegularExpression colour(u"^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"_qs);
    return colour.match(value).hasMatch();
}

std::optional<double> tokenNumber(const QString& value)
{
    const std::optional<double> number = parseDouble(value);
    // Infinities and NaN are dropped here, so a row's number is either finite or null.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

std::int64_t tokenDecimals(const QString& value)
{
    if (!tokenNumber(value))
        return 0;
    const qsizetype point = value.indexOf(u'.');
    if (point < 0)
        return 0;
    // Counts the digits directly after the point, up to three: "0.25" gives 2, "1.23456" gives 3,
    // and "16" has already returned 0.
    qsizetype digits = 0;
    for (qsizetype i = point + 1; i < value.size() && value[i].isDigit(); ++i)
        ++digits;
    return std::min<std::int64_t>(digits, 3);
}

const DesignToken* tokenIn(const DesignTokenCatalogues& catalogues, const QString& mode,
                           const QString& path)
{
    const auto catalogue = catalogues.find(mode);
    if (catalogue == catalogues.end())
        return nullptr;
    // The result points into the catalogue itself, so it is valid only while the catalogues stay
    // alive and unchanged.
    const auto token = catalogue->second.constFind(path);
    return token == catalogue->second.constEnd() ? nullptr : &*token;
}

Value tokenRow(const DesignTokenCatalogues& catalogues, const QString& mode,
               const QStringList& modes, const QString& path)
{
    // Only the first dot separates the group: "color.text.muted" becomes group "color" and name
    // "text.muted" at depth 1. A path without a dot has an empty group and depth 0.
    const qsizetype dot = path.indexOf(u'.');
    // A path may exist in another mode only; the token is then null and the row carries an empty
    // value and source.
    const DesignToken* token = tokenIn(catalogues, mode, path);
    const QString value = token ? token->value : QString();
    const QString source = token ? token->source : QString();
    const bool isSet = source == u"project";
    const std::optional<double> number = tokenNumber(value);
    Value row = editorRow({
        {u"name", Value(dot < 0 ? path : path.mid(dot + 1))},
        {u"path", Value(path)},
        {u"group", Value(dot < 0 ? QString() : path.left(dot))},
        {u"depth", Value(std::int64_t(dot < 0 ? 0 : 1))},
        {u"isGroup", Value(false)},
        {u"collapsed", Value(false)},
        {u"toggleAction", Value(QString())},
        {u"value", Value(value)},
        {u"swatch", Value(isTokenColour(value) ? value : QString())},
        {u"isColor", Value(isTokenColour(value))},
        {u"number", number ? Value(*number) : Value()},
        {u"decimals", Value(tokenDecimals(value))},
        {u"source", Value(source)},
        {u"isSet", Value(isSet)},
        {u"setAction", Value(u"design:set:"_qs + mode + u':' + path + u':')},
        {u"unsetAction", Value(isSet ? u"design:unset:"_qs + mode + u':' + path : QString())},
    });
    // Adds one column per mode, named after the mode and holding that mode's value. This runs
    // after the fixed keys are in place, so a mode that happens to be called "value" or "path"
    // cannot overwrite them.
    for (const QString& other : modes) {
        if (row.toMap()->contains(Value(other)))
            continue;
        const DesignToken* inMode = tokenIn(catalogues, other, path);
        addToRow(row, other, Value(inMode ? inMode->value : QString()));
    }
    return row;
}

Value groupRow(const QString& group, bool collapsed)
{
    // Carries the same fixed keys as a token row, with neutral values where a group has none, so a
    // screen can read both kinds alike. The mode columns are left out.
    return editorRow({
        {u"name", Value(group)},
        {u"path", Value(group)},
        {u"group", Value(group)},
        {u"depth", Value(std::int64_t(0))},
        {u"isGroup", Value(true)},
        {u"collapsed", Value(collapsed)},
        {u"toggleAction", Value(u"design:toggle:"_qs + group)},
        {u"value", Value(QString())},
        {u"swatch", Value(QString())},
        {u"isColor", Value(false)},
        {u"number", Value()},
        {u"decimals", Value(std::int64_t(0))},
        {u"source", Value(QString())},
        {u"isSet", Value(false)},
        {u"setAction", Value(QString())},
        {u"unsetAction", Value(QString())},
    });
}

// Holds the inputs of one build. The base class is initialised before the member, so it reads the
// key before the props are moved away.
class DesignSystemDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config;
        std::shared_ptr<DesignSystemController> controller;
        EditorTextInput filter;
        EditorTextInput viewMode;
    };
    TK_VIEW_CLASS(DesignSystemDataView)
    explicit DesignSystemDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class DesignSystemDataState final : public EditorDataState<DesignSystemDataView> {
    void watchServices(EditorWatches& watches) override
    {
        if (view().props().controller)
            watches.add(*view().props().controller);
        watches.add(view().props().filter);
        watches.add(view().props().viewMode);
    }
    bool servicesDiffer(const DesignSystemDataView& old) const override
    {
        // Compares where the inputs come from, not their current texts; a new value in the same
        // variable reaches the state through the watches instead.
        return old.props().controller != view().props().controller ||
               !old.props().filter.sameSource(view().props().filter) ||
               !old.props().viewMode.sameSource(view().props().viewMode);
    }
    // Each pass starts a recompute; the rows are written when the tokens have been read.
    void publish(EditorDataWriter& out) override
    {
        const std::shared_ptr<DesignSystemController>& controller = view().props().controller;
        out.write(u"error", Value(controller ? controller->error : QString()));
        // A reader that answers at once finishes inside this pass, which builds afterwards.
        m_publishing = true;
        // The serial is raised before the call, which makes recomputes still waiting from earlier
        // passes stale.
        recompute(++m_recomputes, anchor());
        m_publishing = false;
    }
    bool rebuildsOnChange() const override { return false; }
    QuorlAsyncState slotState() const override
    {
        return m_loaded ? QuorlAsyncState::ready : QuorlAsyncState::loading;
    }

    Task<> recompute(int serial, tk::StateAnchor alive)
    {
        // This local copy keeps the controller alive across both waits, even if the view gets
        // another one meanwhile.
        const std::shared_ptr<DesignSystemController> controller = view().props().controller;
        DesignTokenCatalogues catalogues;
        if (controller && controller->readTokens) {
            auto reading = controller->readTokens();
            catalogues = co_await std::move(reading);
        }
        // The anchor is asked first, because m_recomputes belongs to the state and may be read
        // only while that is mounted. If passes 4 and 5 overlap, 4 resumes to find the counter at
        // 5 and leaves without writing older tokens over newer ones.
        if (!alive.mounted() || serial != m_recomputes)
            co_return;
        QStringList modes;
        const QStringList projectModes = controller ? controller->modes() : QStringList();
        // Keeps the controller's order but drops modes for which no catalogue was read, so the
        // chosen mode has one whenever the list is not empty.
        for (const QString& mode : projectModes)
            if (catalogues.count(mode) != 0)
                modes << mode;
        const QString mode = designViewMode(view().props().viewMode.text(),
                                            controller ? controller->currentMode() : QString(),
                                            modes);
        const Value tokens =
            designTokenRows(catalogues, mode, modes, view().props().filter.text(),
                            controller ? controller->collapsed : QSet<QString>());
        {
            // The writer refers to the outputs of the current configuration, so it is confined to
            // this block; after the kit wait a new one is made from the configuration held then.
            EditorDataWriter out(config().outputs, EditorPublishMode::notifying, alive);
            out.write(u"canEdit", Value(!catalogues.empty()));
            out.write(u"kitsOffered", Value(false));
            out.write(u"mode", Value(mode));
            std::vector<Value> modeList;
            for (const QString& one : modes)
                modeList.push_back(Value(one));
            out.write(u"modes", editorList(std::move(modeList)));
            out.write(u"tokens", tokens);
            out.write(u"count", Value(std::int64_t(tokens.toList()->size())));
        }
        m_loaded = true;
        // After a real wait the pass has already built, so a rebuild must be requested for
        // slotState() to move from loading to ready. Inside publish() the build is still to come
        // and no request is needed.
        if (!m_publishing)
            setState();

        BrandKitState kits;
        if (controller && controller->readKits) {
            auto readingKits = controller->readKits();
            kits = co_await std::move(readingKits);
        }
        // The kit read is a second wait, so the state may have been unmounted or superseded again.
        // The token rows written above stay as they are.
        if (!alive.mounted() || serial != m_recomputes)
            co_return;
        EditorDataWriter out(config().outputs, EditorPublishMode::notifying, alive);
        out.write(u"kit", Value(kits.appliedKit));
        out.write(u"kitStale", Value(kits.stale));
        std::vector<Value> kitList;
        for (const QString& kit : kits.kits)
            kitList.push_back(Value(kit));
        out.write(u"kits", editorList(std::move(kitList)));
    }

    int m_recomputes = 0;
    bool m_loaded = false;
    bool m_publishing = false;
};

std::unique_ptr<tk::StateBase> DesignSystemDataView::createState() const
{
    return std::make_unique<DesignSystemDataState>();
}

class DesignSystemDataBuilder final : public EditorDataBuilder {
public:
    explicit DesignSystemDataBuilder(DesignSystemControllerGetter controller)
        : EditorDataBuilder(u"DesignSystemData"_qs)
        , m_controller(std::move(controller))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        static const std::vector<QString> keys(designSystemDataKeys().begin(),
                                               designSystemDataKeys().end());
        // Without a getter the controller is null; the state then publishes an empty token list
        // with canEdit false.
        return tk::make<DesignSystemDataView>(
            {.config = configOf(*params, children, keys),
             .controller = m_controller ? m_controller() : nullptr,
             .filter = EditorTextInput::read(*params, u"filter"_qs),
             .viewMode = EditorTextInput::read(*params, u"viewMode"_qs)});
    }

private:
    DesignSystemControllerGetter m_controller;
};

} // namespace

QuorlElementBuilderRef makeDesignSystemDataBuilder(DesignSystemControllerGetter get)
{
    return std::make_shared<DesignSystemDataBuilder>(std::move(get));
}

const QStringList& designSystemDataKeys()
{
    static const QStringList keys = {u"tokens"_qs, u"count"_qs,    u"mode"_qs,     u"modes"_qs,
                                     u"canEdit"_qs, u"error"_qs,   u"kit"_qs,      u"kitStale"_qs,
                                     u"kits"_qs,    u"kitsOffered"_qs};
    return keys;
}

QString designViewMode(const QString& requested, const QString& current, const QStringList& modes)
{
    // With modes "light" and "dark", a request for "sepia" falls back to the current mode if that
    // is listed, else to "light", the first.
    if (modes.contains(requested))
        return requested;
    if (modes.contains(current))
        return current;
    return modes.isEmpty() ? QString() : modes.front();
}

Value designTokenRows(const DesignTokenCatalogues& catalogues, const QString& mode,
                      const QStringList& modes, const QString& filter,
                      const QSet<QString>& collapsed)
{
    // Gathers the paths of all catalogues, each once, so a token defined in just one mode still
    // gets a row when another mode is shown.
    QSet<QString> pathSet;
    for (const auto& [name, catalogue] : catalogues)
        for (auto token = catalogue.constBegin(); token != catalogue.constEnd(); ++token)
            pathSet.insert(token.key());
    QStringList paths(pathSet.begin(), pathSet.end());
    paths.sort();
    const QString query = filter.trimmed().toLower();

    std::vector<Value> rows;
    QMap<QString, std::vector<Value>> groups;
    for (const QString& path : paths) {
        Value row = tokenRow(catalogues, mode, modes, path);
        if (!query.isEmpty()) {
            // The filter looks at the value in the shown mode, not at the other modes' columns.
            const QString value = row.toMap()->value(Value(u"value"_qs)).toString();
            if (!path.toLower().contains(query) && !value.toLower().contains(query))
                continue;
        }
        const qsizetype dot = path.indexOf(u'.');
        if (dot < 0)
            rows.push_back(std::move(row));
        else
            groups[path.left(dot)].push_back(std::move(row));
    }
    // Ungrouped rows are already in the list, so they come first; the map then yields the groups
    // sorted by name, with their rows in path order. A group whose tokens were all filtered out
    // was never created and gets no header.
    for (auto group = groups.constBegin(); group != groups.constEnd(); ++group) {
        // A filter overrides folding, so matches inside a collapsed group remain visible; without
        // a filter a folded group contributes its header alone.
        const bool folded = query.isEmpty() && collapsed.contains(group.key());
        rows.push_back(groupRow(group.key(), folded));
        if (!folded)
            rows.insert(rows.end(), group.value().begin(), group.value().end());
    }
    return editorList(std::move(rows));
}

} // namespace quorl
