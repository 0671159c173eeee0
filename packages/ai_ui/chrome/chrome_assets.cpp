/*
 * Builds the runtime scope for the editor's chrome and adapts a pair of callbacks to the
 * renderer's text and byte loader interfaces. Registration and the later ambient refresh share one
 * helper, which inserts a newly built scope under the fixed id instead of altering the one already
 * registered.
 */
#include "ai_ui/chrome/chrome_assets.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/runtime_scope.h"

#include "editor_core/chrome_asset_loader.h"

namespace quorl {

namespace {

const QString& chromeScopeId()
{
    static const QString id = QString::fromUtf16(kEditorChromeScope);
    return id;
}

void putChromeScope(std::shared_ptr<QuorlDataLoaderInterface> loader,
                    std::shared_ptr<QuorlAmbientScope> ambient)
{
    auto scope = std::make_shared<QuorlRuntimeScope>();
    scope->id = chromeScopeId();
    scope->dataLoader = std::move(loader);
    scope->ambient = std::move(ambient);
    QuorlRegister::scopes().insert(chromeScopeId(), std::move(scope));
}

} // namespace

void registerEditorChromeAssets(std::shared_ptr<QuorlDataLoaderInterface> loader)
{
    putChromeScope(std::move(loader), QuorlRegister::hooks().runtimeAmbient);
}

void ensureEditorChromeAmbient()
{
    const std::shared_ptr<QuorlRuntimeScope> scope = QuorlRegister::scopes().value(chromeScopeId());
    const std::shared_ptr<QuorlAmbientScope>& ambient = QuorlRegister::hooks().runtimeAmbient;
    // Ambients are compared by pointer, so repeated calls with the same one insert nothing.
    // Without a registered scope there is no loader to carry over, so none is created.
    if (!scope || !ambient || scope->ambient == ambient)
        return;
    putChromeScope(scope->dataLoader, ambient);
}

ChromeAssetsDataLoader::ChromeAssetsDataLoader(ChromeAssetLoader& loader)
    : ChromeAssetsDataLoader(loader.stringLoader(), loader.bytesLoader())
{}

ChromeAssetsDataLoader::ChromeAssetsDataLoader(StringLoader strings, BytesLoader bytes)
    : m_strings(std::move(strings))
    , m_bytes(std::move(bytes))
{}

Task<std::optional<QString>> ChromeAssetsDataLoader::loadString(QString path)
{
    // Calling an empty std::function would throw; a missing callback reads as no text instead.
    // What a present callback throws is not caught here.
    if (!m_strings)
        co_return std::nullopt;
    auto reading = m_strings(std::move(path));
    co_return co_await std::move(reading);
}

Task<std::optional<QByteArray>> ChromeAssetsDataLoader::loadBytes(QString path)
{
    if (!m_bytes)
        co_return std::nullopt;
    auto reading = m_bytes(std::move(path));
    co_return co_await std::move(reading);
}

} // namespace quorl
