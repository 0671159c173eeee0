/*
 * Turns a file reference from markup into a request for the host's hand-over hook. registerApi()
 * exposes the operations, which check their arguments and start hand(). That coroutine sorts the
 * reference by kind: a network address goes on as an address, while inline data and project files
 * are first turned into bytes. Project bytes come from the data loader, which may suspend, and the
 * hook is awaited last.
 */
#include "render/data/file_controller.h"

#include "render/ambient_scope.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/values/data_uri.h"

#include "assets/asset_mime.h"
#include "assets/asset_ref.h"
#include "element_parser/expressions/invocable.h"

namespace quorl {

namespace {

// The text after the last "/"; "file" when that is empty.
QString nameOfPath(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text: "a.pdf" stays "a.pdf",
    // while "docs/" leaves nothing and becomes "file".
    const QString last = path.mid(path.lastIndexOf(u'/') + 1);
    return last.isEmpty() ? u"file"_qs : last;
}

void reportMissing(const QString& what)
{
    if (const auto& hook = QuorlRegister::hooks().onAssetMissing)
        hook(what);
}

Task<std::optional<QByteArray>> projectBytes(QString path)
{
    // This copy of the shared pointer lives in the coroutine's frame, so the loader survives both
    // waits even if the hooks are given another one.
    std::shared_ptr<QuorlDataLoaderInterface> loader = QuorlRegister::hooks().dataLoader;
    std::optional<QByteArray> bytes;
    // The interfaces are optional: a missing loader, or one that implements neither, fails both
    // casts and gives no bytes. The remote fetch is tried when the plain load brought nothing.
    if (auto* files = dynamic_cast<QuorlBytesLoaderInterface*>(loader.get())) {
        auto loading = files->loadBytes(path);
        bytes = co_await std::move(loading);
    }
    if (!bytes) {
        if (auto* remote = dynamic_cast<QuorlRemoteBytesLoaderInterface*>(loader.get())) {
            auto fetching = remote->fetchRemote(path);
            bytes = co_await std::move(fetching);
        }
    }
    co_return bytes;
}

Result<Value> invokeHandOver(const ValueList& positional)
{
    if (positional.empty() || !positional[0].isString() || positional[0].toString().isEmpty())
        return Value();
    // A name that is not text counts as missing, so the reference supplies one.
    std::optional<QString> name;
    if (positional.size() > 1 && positional[1].isString())
        name = positional[1].toString();
    (void)QuorlFileController::hand(positional[0].toString(), std::move(name));
    // The answer is null whatever the hand-over comes to; the expression is not told of its
    // result.
    return Value();
}

} // namespace

void QuorlFileController::registerApi(QuorlAmbientScope* scope)
{
    auto api = std::make_shared<ValueMap>();
    // Both names get the same behaviour; what is done depends on the kind of reference, not on the
    // operation called.
    for (const char16_t* operation : {u"open", u"save"}) {
        api->insert(Value(QString::fromUtf16(operation)),
                    Value(HostRef(std::make_shared<QuorlInvocable>(
                        [](const ValueList& positional, const ValueMap&) {
                            return invokeHandOver(positional);
                        }))));
    }
    (scope ? *scope : QuorlAmbient::scope()).registerApi(u"file"_qs, Value(api));
}

// The parameters are taken by value because they are needed after a suspension, when the caller's
// strings may be gone.
Task<> QuorlFileController::hand(QString reference, std::optional<QString> name)
{
    const QuorlAssetRef ref = QuorlAssetRef::parse(reference);
    // Copied, so it can still be called after the wait below. It is checked first, so without a
    // hook nothing is loaded or reported.
    const auto handOver = QuorlRegister::hooks().fileHandOver;
    if (!handOver)
        co_return;
    QuorlFileRequest request;
    if (const auto* network = ref.as<QuorlNetworkAsset>()) {
        const QString path = network->uri.path();
        request.url = network->uri.toString(QUrl::FullyEncoded);
        request.name = name.value_or(nameOfPath(path));
        request.mimeType = quorlAssetMime(path);
    } else if (const auto* inlineData = ref.as<QuorlInlineAsset>()) {
        const std::optional<DataUriParts> parts =
            splitDataUri(inlineData->uri.toString(QUrl::FullyEncoded));
        std::optional<QByteArray> bytes =
            parts ? decodeDataUri(*parts, kMaxInlineBytes) : std::nullopt;
        // Inline data that does not decode within the limit, or decodes to nothing, ends here
        // without a report. Past this point parts is set, since the bytes were made from it.
        if (!bytes || bytes->isEmpty())
            co_return;
        request.bytes = std::move(bytes);
        request.name = name.value_or(u"file"_qs);
        request.mimeType = parts->mediaType.isEmpty() ? u"application/octet-stream"_qs
                                                      : parts->mediaType;
    } else if (const auto* project = ref.as<QuorlProjectAsset>()) {
        auto loading = projectBytes(project->path);
        std::optional<QByteArray> bytes = co_await std::move(loading);
        if (!bytes) {
            reportMissing(project->path);
            co_return;
        }
        request.bytes = std::move(bytes);
        request.name = name.value_or(nameOfPath(project->path));
        request.mimeType = quorlAssetMime(project->path);
    } else {
        reportMissing(reference);
        co_return;
    }
    auto handing = handOver(std::move(request));
    co_await std::move(handing);
}

} // namespace quorl
