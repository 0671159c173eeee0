#pragma once

// The page script statements of the service elements: record bindings, file uploads, captchas,
// assistants and the consent banner, plus the rules of the form runtime and the record schema
// literal. The client script writer calls it once per page and places the pieces: the consent
// lines in the late block, the service lines after it.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace quorl {

class JsEmitter;
class OriginModel;
class QuorlRecordSchema;
class QuorlSubscribeVariable;
struct WebPageState;

struct ServiceScriptInputs {
    JsEmitter* emitter = nullptr;
    const WebPageState* page = nullptr;
    const OriginModel* origins = nullptr;
    // Notes the variables a statement names, so the state declares them.
    std::function<void(const std::vector<std::shared_ptr<QuorlSubscribeVariable>>&)> use;
    // Records a compile warning (code, message).
    std::function<void(const QString&, const QString&)> warn;
    // The variables behind `consent.analytics` and `consent.marketing`.
    std::shared_ptr<QuorlSubscribeVariable> consentAnalytics;
    std::shared_ptr<QuorlSubscribeVariable> consentMarketing;
};

struct ServiceScript {
    // After the page state: runtimes and instances of records, uploads, captchas, assistants.
    QStringList serviceLines;
    // The consent runtime, the R$consent instance and its start, for the late block.
    QStringList consentLines;
};

[[nodiscard]] ServiceScript serviceScript(const ServiceScriptInputs& inputs);

// The record schema as a script object: collection -> field -> {t, d, f}; "{}" when empty.
[[nodiscard]] QString recordSchemaLiteral(const QuorlRecordSchema* schema);

// The records runtime for a schema literal: the schema, the field conversion (or a pass-through
// when the schema is empty, which keeps the runtime table out of the page) and the collections.
[[nodiscard]] QString recordsRuntimeJs(const QString& schemaLiteral);

// The form runtime: `R$formRules` with the built-in rules whose names are listed (the others
// left out), then R$form, which it starts.
[[nodiscard]] QString formRuntimeJs(const QStringList& ruleNames);

// The storage reset runtime over this page's storage keys (defaults, state keys, names).
[[nodiscard]] QString storageResetJs(const QStringList& defaults, const QStringList& keys,
                                     const QStringList& names);

} // namespace quorl
