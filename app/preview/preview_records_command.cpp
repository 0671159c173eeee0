/*
 * Serves one host request on the record collections in two coroutines. The inner one picks the
 * work by its verb and yields either one reply key with its value or an error. The outer one turns
 * that, or a thrown std::exception, into a single "records" event that carries the caller's
 * request id. Reads and listings go straight to the store, while fills and clears prefer the
 * controller.
 */
#include "preview/preview_records_command.h"

#include "preview/guest_bridge.h"

#include "render/data/record_fixtures.h"
#include "render/data/records_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/inspector/state_inspection.h"

#include "base/value_map.h"
#include "engine/engine_context.h"

namespace quorl {

namespace {

using Answer = std::pair<QString, Value>;

// The three named verbs return from their own branches, so the collection listing at the end
// serves "list", an absent action and any other verb. Bad arguments come back as errors before the
// store is touched.
Task<Result<Answer>> runRecords(CommandArguments arguments)
{
    const Result<std::optional<QString>> action = arguments.text(u"action");
    if (!action)
        co_return tl::unexpected(action.error());
    const QString verb = action->value_or(u"list"_qs);
    const std::shared_ptr<QuorlRecordStoreInterface> store = QuorlRegister::hooks().recordStore;
    if (!store)
        co_return fail(u"preview.records"_qs, u"This preview has no record store."_qs);
    // May be null, and then the write branches use the store directly. The shared pointer keeps
    // the controller alive across the co_awaits below.
    const std::shared_ptr<QuorlRecordsController> controller = QuorlRecordsController::current();

    const bool needsCollection = verb == u"read" || verb == u"fill" || verb == u"clear";
    const Result<std::optional<QString>> named = arguments.text(u"collection");
    if (!named)
        co_return tl::unexpected(named.error());
    if (needsCollection && !*named)
        co_return fail(u"preview.records"_qs, u"\""_qs + verb + u"\" needs a \"collection\""_qs);
    const QString collection = named->value_or(QString());

    if (verb == u"read") {
        auto listing = store->list(collection);
        const std::vector<MapRef> records = co_await std::move(listing);
        ValueList texts;
        for (const MapRef& record : records)
            texts.push_back(valueTextForm(Value(record)));
        co_return Answer{u"records"_qs, Value::list(std::move(texts))};
    }
    if (verb == u"fill") {
        // An absent list is accepted and fills nothing, so the answer is "written" with 0; any
        // other value that is not a list is refused.
        const Value given = arguments.raw(u"records");
        if (!given.isNull() && !given.isList())
            co_return fail(u"preview.records"_qs, u"\"records\" must be a list"_qs);
        const ValueList items = given.isList() ? *given.toList() : ValueList();
        // Checked before the first write, so a refused fill leaves the collection as it was.
        if (static_cast<qsizetype>(items.size()) > kMaxFillRecords)
            co_return fail(u"preview.records"_qs,
                           QStringLiteral("at most %1 records can be filled at once, not %2")
                               .arg(kMaxFillRecords)
                               .arg(items.size()));
        std::int64_t written = 0;
        // Items that are not maps are skipped without being counted, but they still use up an
        // index: for a map, a number and a map, "written" is 2 and the indexes used are 0 and 2.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!items[i].isMap())
                continue;
            ValueMap fields;
            for (const auto& [key, value] : *items[i].toMap())
                fields.insert(Value(valueTextForm(key)), value);
            const std::int64_t now = EngineContext::require().clock().wallClockMillis();
            MapRef record = materializeFixtureRecord(fields, now);
            if (controller) {
                auto adding = controller->add(collection, *record);
                const Result<MapRef> added = co_await std::move(adding);
                // The first failed add ends the fill. Records added before it are not taken back
                // here, and the reply carries the error instead of a count.
                if (!added)
                    co_return tl::unexpected(added.error());
            } else {
                // A given id is kept, so that fixture records can refer to each other.
                const Value id = record->value(Value(u"id"_qs));
                // An id that is missing, empty or not a string is replaced. With now =
                // 1700000000000 and i = 2 it becomes "seed_1700000000000000_2"; the index keeps
                // ids apart when several records fall in the same millisecond.
                if (!id.isString() || id.toString().isEmpty())
                    record->insert(u"id"_qs, QStringLiteral("seed_%1_%2").arg(now * 1000).arg(i));
                auto putting = store->put(collection, record);
                co_await std::move(putting);
            }
            ++written;
        }
        co_return Answer{u"written"_qs, Value(written)};
    }
    if (verb == u"clear") {
        if (controller) {
            auto clearing = controller->clear(collection);
            const Result<void> cleared = co_await std::move(clearing);
            if (!cleared)
                co_return tl::unexpected(cleared.error());
        } else {
            auto clearing = store->clear(collection);
            co_await std::move(clearing);
        }
        co_return Answer{u"ok"_qs, Value(true)};
    }
    // Each count comes from loading the whole collection, so the cost of a listing grows with the
    // number of stored records, not only with the number of names.
    auto naming = store->collections();
    const QStringList names = co_await std::move(naming);
    ValueList rows;
    for (const QString& name : names) {
        auto listing = store->list(name);
        const std::vector<MapRef> records = co_await std::move(listing);
        rows.push_back(Value(guestEventFields(
            {{u"name"_qs, name}, {u"count"_qs, static_cast<std::int64_t>(records.size())}})));
    }
    co_return Answer{u"collections"_qs, Value::list(std::move(rows))};
}

} // namespace

Task<> handleRecordsCommand(CommandArguments arguments)
{
    // Read before the arguments are moved into runRecords, because the reply needs the id whatever
    // the outcome.
    const Value requestId = arguments.raw(u"requestId");
    Result<Answer> answer = Answer{};
    // An exception thrown inside the inner coroutine surfaces at the co_await and becomes the same
    // kind of error reply as a returned failure.
    try {
        auto running = runRecords(std::move(arguments));
        answer = co_await std::move(running);
    } catch (const std::exception& error) {
        answer = fail(u"preview.records"_qs, QString::fromUtf8(error.what()));
    }
    MapRef fields = guestEventFields({{u"requestId"_qs, requestId}});
    if (answer)
        fields->insert(answer->first, answer->second);
    else
        fields->insert(u"error"_qs, answer.error().message);
    sendToHost(u"records"_qs, fields);
}

} // namespace quorl
