/*
 * Publishes the local model catalogue to markup and runs the action texts that its rows hand out.
 * A policy plugs the key list and the outputs function into the shared session data view, and the
 * builder wraps that view in an action handler over the same services. The texts written by
 * localModelRow are parsed again by handleLocalModelsAction, so both must change together. Consent
 * is checked when a download is asked for, not when its row is built.
 */
#include "editor_builders/local_models_data.h"

#include "editor_builders/services/local_models.h"
#include "editor_builders/session_data_element.h"

#include "render/quorl_actions.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// Settings for SessionDataView. The members are static, so the policy holds no state and reads
// what it publishes from the services it is passed.
struct LocalModelsDataPolicy {
    using Service = LocalModelServices;
    static constexpr char kViewName[] = "LocalModelsDataView";
    static const QStringList& keys() { return localModelsDataKeys(); }
    static DataOutputs outputs(const LocalModelServices& services)
    {
        return localModelsOutputs(services);
    }
    static QuorlAsyncState slot(const LocalModelServices&) { return QuorlAsyncState::ready; }
    // Progress reports rebuild the rows many times a second; equal ones stay quiet.
    static constexpr bool kKeepsEqualCollections = true;
};

// Screens receive these names, so renaming one changes what they must compare with. The switch has
// no default, which lets compilers warn about an unhandled new state; a value outside the enum
// gives empty text.
QString localModelStateName(LocalModelState state)
{
    switch (state) {
    case LocalModelState::available:
        return u"available"_qs;
    case LocalModelState::downloading:
        return u"downloading"_qs;
    case LocalModelState::installed:
        return u"installed"_qs;
    case LocalModelState::failed:
        return u"failed"_qs;
    }
    return {};
}

QString consentName(LocalModelsConsent consent)
{
    switch (consent) {
    case LocalModelsConsent::unasked:
        return u"unasked"_qs;
    case LocalModelsConsent::granted:
        return u"granted"_qs;
    case LocalModelsConsent::refused:
        return u"refused"_qs;
    }
    return {};
}

// An installed model is complete whatever its byte counts say. A missing, zero or negative total
// gives 0, which also prevents a division by zero. Otherwise 300 of 1200 bytes gives 0.25, and
// 1300 of 1200 is held to 1. The casts to double avoid an integer division, which would give 0
// until the end.
double downloadProgress(const LocalModel& model)
{
    if (model.state == LocalModelState::installed)
        return 1.0;
    if (!model.bytesTotal || *model.bytesTotal <= 0)
        return 0.0;
    return std::clamp(double(model.bytesDone) / double(*model.bytesTotal), 0.0, 1.0);
}

Value localModelRow(const LocalModel& model, const std::optional<QString>& loaded)
{
    // A failed download can be tried again, so it offers the same action as an available model.
    // Each of the four states leaves exactly one of the three action texts non-empty.
    const bool downloadable =
        model.state == LocalModelState::available || model.state == LocalModelState::failed;
    // The loaded field is false in each row when no model is loaded, as an empty optional equals
    // no id.
    return editorRow(
        {{u"id", Value(model.id)},
         {u"name", Value(model.name)},
         {u"size", Value(model.sizeBytes ? modelSizeText(*model.sizeBytes) : QString())},
         {u"state", Value(localModelStateName(model.state))},
         {u"progress", Value(downloadProgress(model))},
         {u"error", Value(model.error)},
         {u"loaded", Value(loaded == model.id)},
         {u"downloadAction", Value(downloadable ? u"models:download:"_qs + model.id : QString())},
         {u"cancelAction", Value(model.state == LocalModelState::downloading
                                     ? u"models:cancel:"_qs + model.id
                                     : QString())},
         {u"removeAction", Value(model.state == LocalModelState::installed
                                     ? u"models:remove:"_qs + model.id
                                     : QString())}});
}

// Builds the data view and answers the screen's "models:" actions with the same services.
class LocalModelsDataBuilder final : public EditorDataBuilder {
public:
    explicit LocalModelsDataBuilder(LocalModelServicesGetter getter)
        : EditorDataBuilder(u"LocalModelsData"_qs)
        , m_getter(std::move(getter))
    {}

    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        static const std::vector<QString> keys(localModelsDataKeys().begin(),
                                               localModelsDataKeys().end());
        // Asked for again on each build, so a later build can pick up other services. A missing
        // getter and a getter that returns null are treated alike: the data view gets no service
        // and no action handler is added.
        std::shared_ptr<LocalModelServices> services = m_getter ? m_getter() : nullptr;
        tk::ViewPtr data = tk::make<SessionDataView<LocalModelsDataPolicy>>(
            {.config = configOf(*params, children, keys), .service = services});
        if (!services)
            return data;
        // The handler shares ownership of the services this build found, so the view and its
        // actions work on the same ones.
        return tk::make<QuorlActions>(
            {.onAction =
                 [services](const QString& action) {
                     return handleLocalModelsAction(*services, action);
                 },
             .scopeId = params->scopeId(),
             .child = data});
    }

private:
    LocalModelServicesGetter m_getter;
};

} // namespace

const QStringList& localModelsDataKeys()
{
    static const QStringList keys = {u"models"_qs,    u"count"_qs,   u"installedCount"_qs,
                                     u"downloading"_qs, u"storeRoot"_qs, u"consent"_qs,
                                     u"loadedModel"_qs};
    return keys;
}

DataOutputs localModelsOutputs(const LocalModelServices& services)
{
    // Read once, so the rows and the loadedModel output cannot disagree within one publication.
    const std::optional<QString> loaded = services.loadedModel();
    ValueList rows;
    std::int64_t installed = 0;
    bool downloading = false;
    // One pass gathers the rows and both totals: states installed, downloading, installed give
    // installedCount 2 and downloading true.
    for (const LocalModel& model : services.models()) {
        installed += model.state == LocalModelState::installed ? 1 : 0;
        downloading = downloading || model.state == LocalModelState::downloading;
        rows.push_back(localModelRow(model, loaded));
    }
    const std::int64_t count = std::int64_t(rows.size());
    return {
        {u"models"_qs, editorList(std::move(rows))},
        {u"count"_qs, Value(count)},
        {u"installedCount"_qs, Value(installed)},
        {u"downloading"_qs, Value(downloading)},
        {u"storeRoot"_qs, Value(services.storeRoot())},
        {u"consent"_qs, Value(consentName(services.consent()))},
        {u"loadedModel"_qs, textOrEmpty(loaded)},
    };
}

bool handleLocalModelsAction(LocalModelServices& services, const QString& action)
{
    constexpr QStringView prefix = u"models:";
    if (!action.startsWith(prefix))
        return false;
    const QString rest = action.mid(prefix.size());
    // Splits at the first colon only, so an id may contain colons: "models:download:a:b" gives the
    // verb "download" and the argument "a:b".
    const qsizetype colon = rest.indexOf(u':');
    const QString verb = colon < 0 ? rest : rest.left(colon);
    const QString argument = colon < 0 ? QString() : rest.mid(colon + 1);
    // The colon test accepts the bare verb alone: "models:unload:x" runs through to the false at
    // the end.
    if (verb == u"unload" && colon < 0) {
        services.unloadEngine();
        return true;
    }
    if (verb == u"store-root" && colon < 0) {
        services.chooseStoreRoot();
        return true;
    }
    // Anything but an exact "yes" or "no" is left unhandled, so a mistyped answer never counts as
    // a refusal.
    if (verb == u"consent" && (argument == u"yes" || argument == u"no")) {
        services.answerConsent(argument == u"yes");
        return true;
    }
    // The verbs below need a model id. This one test covers both "models:remove" and
    // "models:remove:".
    if (argument.isEmpty())
        return false;
    // True means the request was passed to the services, not that the download succeeded.
    if (verb == u"download") {
        // Nothing is fetched before the user agreed to downloads.
        if (services.consent() != LocalModelsConsent::granted)
            return false;
        services.download(argument);
        return true;
    }
    if (verb == u"cancel") {
        services.cancelDownload(argument);
        return true;
    }
    if (verb == u"remove") {
        services.remove(argument);
        return true;
    }
    return false;
}

QuorlElementBuilderRef makeLocalModelsDataBuilder(LocalModelServicesGetter services)
{
    return std::make_shared<LocalModelsDataBuilder>(std::move(services));
}

// 1200000000 gives "1.2 GB" and 850000000 gives "850 MB". Megabytes are rounded to whole numbers,
// so anything under 500000 bytes reads "0 MB" and 999999999 reads "1000 MB". Negative sizes count
// as 0.
QString modelSizeText(std::int64_t bytes)
{
    constexpr double kMega = 1e6;
    constexpr double kGiga = 1e9;
    if (bytes >= std::int64_t(kGiga))
        return QString::number(double(bytes) / kGiga, 'f', 1) + u" GB"_qs;
    return QString::number(std::llround(double(std::max<std::int64_t>(0, bytes)) / kMega)) +
           u" MB"_qs;
}

} // namespace quorl
