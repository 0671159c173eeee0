#include "vocabulary/vocabulary_versions.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_function.h"
#include "element_parser/functions/builtin_functions.h"
#include "engine/engine_context.h"

namespace quorl {

namespace {

// The runtime version that introduced each function of the library, by the name the function
// itself reports. Functions not listed have been there from the start.
struct FunctionSince {
    QLatin1StringView name;
    int since;
};

constexpr FunctionSince kFunctionSince[] = {
    {QLatin1StringView("chars"), 36},   {QLatin1StringView("words"), 36},
    {QLatin1StringView("bool"), 40},    {QLatin1StringView("double"), 40},
    {QLatin1StringView("int"), 40},     {QLatin1StringView("num"), 40},
    {QLatin1StringView("string"), 40},  {QLatin1StringView("atan2"), 70},
    {QLatin1StringView("cos"), 70},     {QLatin1StringView("pow"), 70},
    {QLatin1StringView("rand"), 70},    {QLatin1StringView("range"), 70},
    {QLatin1StringView("sin"), 70},     {QLatin1StringView("sqrt"), 70},
    {QLatin1StringView("slugify"), 82},
};

std::optional<int> sinceOfFunction(const QString& implementationName)
{
    for (const FunctionSince& entry : kFunctionSince) {
        if (entry.name == implementationName)
            return entry.since;
    }
    return std::nullopt;
}

// Per engine, like the function table itself.
struct FunctionLibraryGuard {
    bool checked = false;
};

// Fills the engine's function table with the library once, unless someone already did: an
// engine whose table holds none of the library's functions would otherwise report no versions.
void ensureFunctionLibrary()
{
    FunctionLibraryGuard& guard = EngineContext::require().slot<FunctionLibraryGuard>();
    if (guard.checked)
        return;
    guard.checked = true;
    for (const FunctionSince& entry : kFunctionSince) {
        if (QuorlExpressionContext::hasFunction(QString(entry.name)))
            return;
    }
    registerBuiltinExpressionFunctions();
}

} // namespace

VocabularyVersions VocabularyVersions::fromRegistry(const BuilderRegistry& registry)
{
    VocabularyVersions versions;
    versions.elements = registry.elementSince();
    versions.parameters = registry.parameterSince();
    versions.functions = functionSinceByName();
    return versions;
}

SinceMap functionSinceByName()
{
    ensureFunctionLibrary();
    SinceMap since;
    // A function is recognised by the name it reports, also when registered under another one.
    for (const QString& registeredName : QuorlExpressionContext::functionNames()) {
        std::shared_ptr<const QuorlExpressionFunction> function =
            QuorlExpressionContext::getFunction(registeredName);
        if (!function)
            continue;
        if (std::optional<int> version = sinceOfFunction(function->name()))
            since.emplace_back(registeredName, *version);
    }
    return since;
}

} // namespace quorl
