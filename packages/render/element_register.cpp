/*
 * Builds and keeps the engine's table of element builders. registerDefault() first sets up
 * functions, actions and controllers, then collects builders from the fixed table and from the
 * appended entries that the host hooks allow, and hands the list to addAllBuilders(). Lookups go
 * through a hash from name to position, while the vector keeps the register order. The hooks and
 * the shared register live in one state per engine, so hooks must be filled in before the first
 * call of instance().
 */
#include "render/element_register.h"

#include "render/action_router.h"
#include "render/builders/data/web_service_elements.h"
#include "render/built_builders.h"
#include "render/components/input_controller.h"
#include "render/components/navigator_controller.h"
#include "render/data/file_controller.h"
#include "render/data/records_controller.h"
#include "render/data/storage_controller.h"
#include "render/default_element_table.h"
#include "render/host_hooks.h"
#include "render/placeholder_builders.h"

#include "element_parser/functions/builtin_functions.h"
#include "engine/engine_context.h"

namespace quorl {

namespace {

struct RegisterState {
    QuorlHostHooks hooks;
    std::shared_ptr<QuorlRegister> instance;
};

RegisterState& registerState()
{
    return EngineContext::require().slot<RegisterState>();
}

QuorlElementBuilderRef builderFor(const DefaultElementEntry& entry)
{
    // The table's text has no stored length, so it must end in a zero character.
    const QString name = QString::fromUtf16(entry.name);
    if (QuorlElementBuilderRef built = makeBuiltBuilder(name))
        return built;
    return makePlaceholderBuilder(entry.kind, entry.traits);
}

void append(std::vector<QuorlElementBuilderRef>& list, const DefaultElementEntry& entry)
{
    // Named before it joins the list, because addAllBuilders() files each builder under the name
    // it has at that moment.
    QuorlElementBuilderRef builder = builderFor(entry);
    builder->setName(QString::fromUtf16(entry.name));
    list.push_back(std::move(builder));
}

} // namespace

QuorlRegister::QuorlRegister() = default;
QuorlRegister::~QuorlRegister() = default;

std::shared_ptr<QuorlRegister> QuorlRegister::registerDefault()
{
    auto reg = std::make_shared<QuorlRegister>();
    registerBuiltinExpressionFunctions();
    QuorlActionRouter::install();
    QuorlInputController::registerApi();
    QuorlNavigatorController::registerApi();
    quorlRegisterInertWebApis();
    QuorlFileController::registerApi();

    // Read once, here: a service installed later adds no entry to a register already made.
    const QuorlHostHooks& host = hooks();
    // The data controllers exist exactly when their hosts are installed.
    QuorlRecordsController::ensureCurrent(host.recordStore);
    QuorlStorageController::ensureCurrent(host.storage);
    std::vector<QuorlElementBuilderRef> list;
    const auto fixed = fixedDefaultElements();
    // Room for the twelve AppendedElement values, the most that can follow the fixed entries.
    list.reserve(fixed.size() + 12);
    for (const DefaultElementEntry& entry : fixed)
        append(list, entry);

    // Entries are appended in call order, which becomes the register order. With no services
    // installed, only the six unconditional ones are added.
    auto appendIf = [&list](bool condition, AppendedElement element) {
        if (condition)
            append(list, appendedDefaultElement(element));
    };
    appendIf(host.storage != nullptr, AppendedElement::Storage);
    appendIf(host.httpHeaders != nullptr, AppendedElement::HttpHeaders);
    appendIf(host.dataLoader != nullptr, AppendedElement::JsonData);
    // The records controller exists exactly when a record store is installed.
    appendIf(host.recordStore != nullptr, AppendedElement::Records);
    for (AppendedElement always :
         {AppendedElement::Actions, AppendedElement::AppUpdate, AppendedElement::FileUpload,
          AppendedElement::Script, AppendedElement::HtmlEmbed, AppendedElement::Consent})
        appendIf(true, always);
    appendIf(host.httpClient != nullptr, AppendedElement::HttpData);
    // Needs both services: a host with an HTTP client but no storage gets HttpData and no Session.
    appendIf(host.httpClient != nullptr && host.storage != nullptr, AppendedElement::Session);

    reg->addAllBuilders(list);
    return reg;
}

QuorlRegister& QuorlRegister::instance()
{
    RegisterState& state = registerState();
    // The instance stays null until registerDefault() returns, so code that runs inside it must
    // not call instance(), or registration would start again.
    if (!state.instance)
        state.instance = registerDefault();
    return *state.instance;
}

QuorlRegister* QuorlRegister::existingInstance()
{
    return registerState().instance.get();
}

// Gives a mutable reference; changing a hook does not rebuild a register that was already made.
QuorlHostHooks& QuorlRegister::hooks()
{
    return registerState().hooks;
}

// Null builders are skipped. With A and B at positions 0 and 1, adding a new B and then C leaves
// A, the new B and C at 0, 1 and 2.
void QuorlRegister::addAllBuilders(const std::vector<QuorlElementBuilderRef>& builders)
{
    for (const QuorlElementBuilderRef& builder : builders) {
        if (!builder)
            continue;
        const auto found = m_indexByName.constFind(builder->name());
        if (found != m_indexByName.constEnd()) {
            m_builders[*found] = builder;
            continue;
        }
        // The size is taken before the push, so it equals the position the builder is about to
        // get. Entries are not removed, which keeps stored positions valid.
        m_indexByName.insert(builder->name(), m_builders.size());
        m_builders.push_back(builder);
    }
}

// The pointer is borrowed: replacing the builder under this name drops the register's reference to
// it. Callers that keep a builder use builderRef().
QuorlElementBuilder* QuorlRegister::getBuilder(const QString& name) const
{
    const auto found = m_indexByName.constFind(name);
    return found == m_indexByName.constEnd() ? nullptr : m_builders[*found].get();
}

QuorlElementBuilderRef QuorlRegister::builderRef(const QString& name) const
{
    const auto found = m_indexByName.constFind(name);
    return found == m_indexByName.constEnd() ? nullptr : m_builders[*found];
}

QStringList QuorlRegister::variantContainerNames() const
{
    QStringList names;
    for (const QuorlElementBuilderRef& builder : m_builders) {
        if (builder->has<QuorlVariantContainerMixin>())
            names << builder->name();
    }
    return names;
}

QStringList QuorlRegister::names() const
{
    QStringList names;
    names.reserve(qsizetype(m_builders.size()));
    for (const QuorlElementBuilderRef& builder : m_builders)
        names << builder->name();
    return names;
}

} // namespace quorl
