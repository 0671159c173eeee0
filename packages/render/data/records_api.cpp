// The ambient "records" API of markup expressions: records.add('notes', {...}) and the other
// operations of QuorlRecordsController, each answering a pending result (or null when an argument
// is unusable, after a report on the calling expression).

#include "render/data/records_controller.h"

#include "render/ambient_scope.h"

#include "element_parser/expressions/callback_invocation.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/invocable.h"

#include <optional>

namespace quorl {

namespace {

using Controller = QuorlRecordsController;
using Operation = std::function<Value(Controller&, const ValueList&, const ValueMap&)>;

// Returns a reference, so the value for a missing argument is static and outlives the call.
// Callers can treat missing and null alike.
const Value& argumentAt(const ValueList& positional, std::size_t index)
{
    static const Value none;
    return index < positional.size() ? positional[index] : none;
}

// Names the empty case apart, because a report that a non-empty name was needed and a string was
// given would not tell the reader what is wrong.
QString typeOrEmpty(const Value& value)
{
    if (value.isString() && value.toString().isEmpty())
        return QStringLiteral("an empty string");
    return typeDisplayName(value);
}

// The name at the position, or nothing (reported unless missing or null).
std::optional<QString> nameArgument(const QString& operation, const ValueList& positional,
                                    std::size_t index)
{
    const Value& value = argumentAt(positional, index);
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    // Null passes without a report but still gives no name, so the operation does not run. The
    // report counts from 1: index 0 is shown as argument 1.
    if (!value.isNull())
        QuorlExpressionContext::reportArgumentDegraded(
            operation, QStringLiteral("argument %1 must be a non-empty name, got %2 — nothing "
                                      "happened")
                           .arg(index + 1)
                           .arg(typeOrEmpty(value)));
    return std::nullopt;
}

// The fields map: the positional map at the index, else the named arguments. Nothing when the
// positional value is neither null nor a map (reported).
std::optional<ValueMap> fieldsArgument(const QString& operation, const ValueList& positional,
                                       std::size_t index, const ValueMap& named)
{
    // With no positional map the named arguments are the fields, even when there are none, so an
    // add with just a collection goes ahead with an empty map.
    const Value& value = argumentAt(positional, index);
    if (value.isNull())
        return named;
    // A positional map wins outright: named arguments given beside it are not merged in.
    if (value.isMap())
        return *value.toMap();
    QuorlExpressionContext::reportArgumentDegraded(
        operation,
        QStringLiteral("argument %1 must be the fields map, got %2 — nothing was written")
            .arg(index + 1)
            .arg(typeDisplayName(value)));
    return std::nullopt;
}

// Reads the second argument as the test that picks records to delete. No result means the caller
// must delete nothing.
std::optional<Controller::Predicate> predicateArgument(const QString& operation,
                                                       const ValueList& positional)
{
    const Value& value = argumentAt(positional, 1);
    if (auto callback = value.hostAs<QuorlCallbackVariable>()) {
        return [callback](const MapRef& record) {
            // A callback that fails, or answers something other than a boolean, counts as no
            // match, so the record is kept.
            const Result<Value> answer = quorlInvokeCallback(*callback, {Value(record)});
            return answer && answer->isBool() && answer->toBool();
        };
    }
    // A missing predicate is not taken as one that matches all records: the caller stops, just
    // without a report.
    if (!value.isNull())
        QuorlExpressionContext::reportArgumentDegraded(
            operation,
            QStringLiteral("argument 2 must be a predicate `(r){…}`, got %1 — nothing was deleted")
                .arg(typeDisplayName(value)));
    return std::nullopt;
}

// A pending result settled by the operation's task.
template <class T, class Convert> Value pendingOf(Task<Result<T>> task, Convert convert)
{
    // The pending result is shared between the expression, which gets it right away as a value,
    // and the coroutine below, which settles it when the task ends.
    auto pending = QuorlPendingResult::create();
    // The lambda captures nothing and takes all it needs as parameters. Those are moved or copied
    // into the coroutine's frame, whereas captures would belong to a temporary closure that is
    // gone after this statement, while the coroutine may still be suspended.
    [](Task<Result<T>> running, std::shared_ptr<QuorlPendingResult> settled,
       Convert toValue) -> Task<> {
        Result<T> result = co_await std::move(running);
        if (!result)
            settled->fail(result.error());
        else
            settled->complete(toValue(*result));
    }(std::move(task), pending, std::move(convert));
    return Value(HostRef(pending));
}

Value pendingVoid(Task<Result<void>> task)
{
    // Separate from pendingOf because a void result has no value to convert; success settles with
    // null. The coroutine again gets its state through parameters.
    auto pending = QuorlPendingResult::create();
    [](Task<Result<void>> running, std::shared_ptr<QuorlPendingResult> settled) -> Task<> {
        Result<void> result = co_await std::move(running);
        if (!result)
            settled->fail(result.error());
        else
            settled->complete(Value());
    }(std::move(task), pending);
    return Value(HostRef(pending));
}

Value countValue(std::int64_t count)
{
    return Value(count);
}

Value recordValue(const MapRef& record)
{
    return Value(record);
}

Value addOperation(Controller& controller, const ValueList& positional, const ValueMap& named)
{
    const QString name = QStringLiteral("records.add");
    const std::optional<QString> collection = nameArgument(name, positional, 0);
    // Both arguments are read before the check, so a call with two unusable ones gets both reports
    // at once.
    const std::optional<ValueMap> fields = fieldsArgument(name, positional, 1, named);
    if (!collection || !fields)
        return {};
    return pendingOf(controller.add(*collection, *fields), recordValue);
}

Value updateOperation(Controller& controller, const ValueList& positional, const ValueMap& named)
{
    const QString name = QStringLiteral("records.update");
    const std::optional<QString> collection = nameArgument(name, positional, 0);
    const std::optional<QString> id = nameArgument(name, positional, 1);
    // The patch is read after this check, so a call without a usable collection or id gets no
    // report about its fields.
    if (!collection || !id)
        return {};
    const std::optional<ValueMap> patch = fieldsArgument(name, positional, 2, named);
    if (!patch)
        return {};
    return pendingVoid(controller.update(*collection, *id, *patch));
}

// "remove" and "purge": a collection and an id.
template <Task<Result<void>> (Controller::*Method)(QString, QString)>
Operation byIdOperation(QString name)
{
    // The method is a template argument, fixed at compile time, so the closure stores just the
    // name used in reports. Both arguments are read before the check, so two unusable ones are
    // both reported.
    return [name](Controller& controller, const ValueList& positional, const ValueMap&) {
        const std::optional<QString> collection = nameArgument(name, positional, 0);
        const std::optional<QString> id = nameArgument(name, positional, 1);
        if (!collection || !id)
            return Value();
        return pendingVoid((controller.*Method)(*collection, *id));
    };
}

// "removeWhere" and "purgeWhere": a collection and a predicate.
template <Task<Result<std::int64_t>> (Controller::*Method)(QString, Controller::Predicate)>
Operation wherePredicateOperation(QString name)
{
    return [name](Controller& controller, const ValueList& positional, const ValueMap&) {
        const std::optional<QString> collection = nameArgument(name, positional, 0);
        // Not const, so that the predicate can be moved into the method below.
        std::optional<Controller::Predicate> predicate = predicateArgument(name, positional);
        if (!collection || !predicate)
            return Value();
        // The pending result settles with the count that the method's task gives.
        return pendingOf((controller.*Method)(*collection, std::move(*predicate)), countValue);
    };
}

Value clearOperation(Controller& controller, const ValueList& positional, const ValueMap&)
{
    // An unusable name ends the call with null; it does not fall back to clearing all collections.
    const std::optional<QString> collection =
        nameArgument(QStringLiteral("records.clear"), positional, 0);
    if (!collection)
        return {};
    return pendingVoid(controller.clear(*collection));
}

Value clearAllOperation(Controller& controller, const ValueList&, const ValueMap&)
{
    // Arguments are ignored here, and the pending result settles with a count, unlike clear, which
    // settles with null.
    return pendingOf(controller.clearAll(), countValue);
}

} // namespace

void QuorlRecordsController::registerApi()
{
    // The first text is the key markup calls the operation by. The "records." names passed along
    // serve the argument reports and must be kept in step with the keys.
    const std::pair<QString, Operation> operations[] = {
        {QStringLiteral("add"), addOperation},
        {QStringLiteral("update"), updateOperation},
        {QStringLiteral("remove"),
         byIdOperation<&Controller::remove>(QStringLiteral("records.remove"))},
        {QStringLiteral("purge"),
         byIdOperation<&Controller::purge>(QStringLiteral("records.purge"))},
        {QStringLiteral("removeWhere"),
         wherePredicateOperation<&Controller::removeWhere>(QStringLiteral("records.removeWhere"))},
        {QStringLiteral("purgeWhere"),
         wherePredicateOperation<&Controller::purgeWhere>(QStringLiteral("records.purgeWhere"))},
        {QStringLiteral("clear"), clearOperation},
        {QStringLiteral("clearAll"), clearAllOperation},
    };
    auto api = std::make_shared<ValueMap>();
    // The registered functions hold the controller weakly, so the ambient scope does not keep it
    // alive. This needs a controller already owned by a shared pointer; called from a constructor,
    // the pointer would be empty and the operations would answer null.
    const std::weak_ptr<QuorlRecordsController> weakSelf = weak_from_this();
    for (const auto& [key, operation] : operations) {
        api->insert(Value(key), Value(HostRef(std::make_shared<QuorlInvocable>(
                                    [weakSelf, operation = operation](const ValueList& positional,
                                                          const ValueMap& named) -> Result<Value> {
                                        // The strong pointer keeps the controller alive while the
                                        // operation starts its task. After the controller is gone,
                                        // calls still held by markup answer null without a report.
                                        auto controller = weakSelf.lock();
                                        if (!controller)
                                            return Value();
                                        return operation(*controller, positional, named);
                                    }))));
    }
    QuorlAmbient::scope().registerApi(QStringLiteral("records"), Value(api));
}

} // namespace quorl
