/*
 * Keeps a list of picked files and takes each from picking through preview and upload to a stored
 * id. The builder turns the parameters into a widget, whose state publishes the actions that drive
 * the work. Picking adds entries; each upload is a coroutine that holds its entry, writes the
 * outcome into it and then reports back to the state. Changes of the list end in one publish step
 * that rewrites the three outputs together. Coroutines and callbacks can outlive the element, so
 * they check the state's anchor before they touch the state.
 */
#include "render/builders/data/file_upload_element.h"

#include "render/builders/element_outputs.h"
#include "render/data/scoped_http_headers.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "render/quorl_params.h"

#include "base/json.h"
#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/microtask_queue.h"

#include "toolkit/widgets/layout_views.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include <cmath>
#include <exception>

namespace quorl {

namespace {

// One picked file and its progress. The status is "uploading", "ready" (waiting for the upload
// action), "done" or "error". Entries are held by shared pointer because an upload or preview
// under way still writes to its entry after it has left the list.
struct UploadEntry {
    QuorlPickedFile file;
    // Kept apart from the status because "error" also marks a failed upload, which the upload
    // action tries again; a file over the limit is skipped there.
    bool tooLarge = false;
    QString status;
    QString id{};
    QString preview{};
};

using EntryRef = std::shared_ptr<UploadEntry>;

// Builds a new map on each call, so the markup holds a snapshot: a later change of the entry shows
// only after another publish().
Value entryMap(const UploadEntry& entry)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(Value(u"name"_qs), Value(entry.file.name));
    map->insert(Value(u"size"_qs), Value(std::int64_t(entry.file.size)));
    map->insert(Value(u"type"_qs), Value(entry.file.mimeType));
    map->insert(Value(u"preview"_qs), Value(entry.preview));
    map->insert(Value(u"status"_qs), Value(entry.status));
    map->insert(Value(u"id"_qs), Value(entry.id));
    return Value(std::move(map));
}

// The preview of an image file: PNG as a data address, the longer side at most 1024 pixels.
QString previewOf(const QuorlPickedFile& file)
{
    if (!file.openRead)
        return {};
    std::unique_ptr<QIODevice> device = file.openRead();
    if (!device)
        return {};
    // The reader only borrows the device, so the device is declared first and outlives it.
    QImageReader reader(device.get());
    const QSize size = reader.size();
    // The size is asked for before decoding; a format that does not report one gives an empty size
    // and so no preview.
    if (size.isEmpty())
        return {};
    // The longer side decides: 4000x3000 gives 1024 / 4000 = 0.256 and a preview of 1024x768, and
    // 3000x4000 gives 768x1024.
    const double scale = size.height() < size.width() ? double(kUploadPreviewSide) / size.width()
                                                      : double(kUploadPreviewSide) / size.height();
    // Has to be set before read(). An 800x600 image has the scale 1.28 and keeps its size, so
    // small images are not enlarged.
    if (scale < 1)
        reader.setScaledSize(QSize(int(std::lround(size.width() * scale)),
                                   int(std::lround(size.height() * scale))));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64());
}

// Whether the reply names the stored file; its id in text form.
std::optional<QString> uploadedId(const QString& body, const QString& idField)
{
    const Result<Value> decoded = decodeJson(body);
    // A reply that is not a JSON object, or whose id is null or empty as text, gives nothing;
    // runUpload then marks the file "error" even though the status was 2xx.
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    const Value id = decoded->toMap()->value(Value(idField));
    if (id.isNull())
        return std::nullopt;
    const QString text = valueToText(id);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

class FileUploadState final : public tk::State<QuorlFileUploadWidget> {
public:
    void initState() override
    {
        // The outputs start as two empty lists and false, written without notifying.
        publish(false);
        publishActions();
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlFileUploadWidget&>(oldView).props();
        const auto& now = view().props();
        // Only a new output variable needs the actions published again. The url, the limits and
        // the getters are read from the current view when an action runs.
        if (old.pick != now.pick || old.remove != now.remove || old.upload != now.upload)
            publishActions();
        if (old.files != now.files || old.ids != now.ids || old.pending != now.pending)
            publish(false);
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const tk::ViewPtr& child = view().props().child;
        return child ? child : tk::make<tk::SizedBox>({.width = 0.0, .height = 0.0});
    }

private:
    void publish(bool notify)
    {
        const auto& props = view().props();
        ValueList files;
        ValueList ids;
        for (const EntryRef& entry : m_entries) {
            files.push_back(entryMap(*entry));
            if (entry->status == u"done")
                ids.push_back(Value(entry->id));
        }
        // "pending" comes from the counter and not from the statuses, so it stays true while the
        // upload of a removed entry still runs.
        const Value values[] = {Value::list(std::move(files)), Value::list(std::move(ids)),
                                Value(m_inFlight > 0)};
        // Paired by index with the values above; both arrays must keep the same order.
        const std::shared_ptr<QuorlSubscribeVariable> outputs[] = {props.files, props.ids,
                                                                   props.pending};
        for (int i = 0; i < 3; ++i) {
            if (notify)
                quorlWriteFrameSafe(outputs[i], values[i], anchor());
            else
                quorlWriteSilently(outputs[i], values[i]);
        }
    }

    void publishActions()
    {
        const auto& props = view().props();
        // The markup may call an action after the element is gone, when the captured "this" is no
        // longer valid. The anchor is checked first, and such a call does nothing and returns
        // null.
        auto action = [alive = anchor()](std::function<void(const MapRef&)> run) {
            return [alive, run = std::move(run)](const MapRef& arguments) -> Result<Value> {
                if (alive.mounted())
                    run(arguments);
                return Value();
            };
        };
        (void)quorlPublishAction(props.pick, {}, action([this](const MapRef&) { pick(); }));
        (void)quorlPublishAction(props.remove, {u"index"_qs}, action([this](const MapRef& arguments) {
                            remove(arguments ? arguments->value(Value(u"index"_qs)) : Value());
                        }));
        (void)quorlPublishAction(props.upload, {}, action([this](const MapRef&) { uploadAll(); }));
    }

    void pick()
    {
        std::shared_ptr<QuorlFilePickerInterface> picker =
            view().props().picker ? view().props().picker() : nullptr;
        if (!picker)
            return;
        runPick(picker, QuorlFilePickRequest{view().props().accept, view().props().multiple},
                anchor(), this);
    }

    // Static, with its parameters by value, so that the coroutine owns all it needs while the
    // picker is open; "self" may be used only after the anchor has been checked.
    static Task<> runPick(std::shared_ptr<QuorlFilePickerInterface> picker,
                          QuorlFilePickRequest request, tk::StateAnchor alive,
                          FileUploadState* self)
    {
        std::vector<QuorlPickedFile> picked;
        try {
            auto picking = picker->pickFiles(request);
            picked = co_await std::move(picking);
        } catch (...) {
            // A picker that throws ends like one where nothing was chosen: the list stays as it
            // was.
            co_return;
        }
        if (!alive.mounted() || picked.empty())
            co_return;
        self->add(std::move(picked));
    }

    void add(std::vector<QuorlPickedFile> picked)
    {
        const auto& props = view().props();
        // runPick() has already turned away an empty pick, so this can only shrink the list:
        // without "multiple" just the first file is kept.
        if (!props.multiple)
            picked.resize(1);
        for (QuorlPickedFile& file : picked) {
            auto entry = std::make_shared<UploadEntry>();
            // Read before the file is moved into the entry below. A limit of 0 or less means no
            // limit.
            entry->tooLarge = props.maxBytes >= 1 && file.size > props.maxBytes;
            entry->status = entry->tooLarge ? u"error"_qs : u"uploading"_qs;
            entry->file = std::move(file);
            m_entries.push_back(entry);
            if (entry->tooLarge)
                continue;
            if (entry->file.mimeType.startsWith(u"image/"))
                makePreview(entry);
            if (props.autoUpload) {
                // Counted before the start, so that the decrement at the end of runUpload() has
                // its increment whenever the upload ends.
                ++m_inFlight;
                startUpload(entry);
            } else {
                entry->status = u"ready"_qs;
            }
        }
        publish(true);
    }

    void remove(const Value& index)
    {
        if (!index.isNumber())
            return;
        const double number = index.isInt() ? double(index.toInt()) : index.toDouble();
        if (!std::isfinite(number))
            return;
        // The fraction is dropped before the range check: with three entries 2.9 removes the last
        // one, -0.5 the first, and 3 or -1 nothing.
        const double whole = std::trunc(number);
        if (whole < 0 || whole >= double(m_entries.size()))
            return;
        // An upload of this entry is not stopped. It keeps the entry alive, and lowers m_inFlight
        // when it ends.
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(whole));
        publish(true);
    }

    // Starts the waiting entries and retries the failed ones. Entries that are uploading or done
    // are passed over, so a second call does not send them twice.
    void uploadAll()
    {
        m_settleArmed = true;
        for (const EntryRef& entry : m_entries) {
            if (entry->tooLarge || (entry->status != u"ready" && entry->status != u"error"))
                continue;
            entry->status = u"uploading"_qs;
            ++m_inFlight;
            startUpload(entry);
        }
        publish(true);
        // Needed when the loop started nothing, for instance because each file is already done: no
        // upload would then end and call settle().
        settle();
    }

    // Takes the client, address and headers at this moment: a retry uses the current ones, while
    // an upload under way keeps those it began with.
    void startUpload(const EntryRef& entry)
    {
        const auto& props = view().props();
        runUpload(entry, props.client ? props.client() : nullptr, props.url, props.maxBytes,
                  props.idField, QuorlScopedHttpHeaders::current().headersFor(props.scopeId),
                  anchor(), this);
    }

    static Task<> runUpload(EntryRef entry, std::shared_ptr<QuorlHttpClientInterface> client,
                            QString url, std::int64_t maxBytes, QString idField,
                            QHash<QString, QString> headers, tk::StateAnchor alive,
                            FileUploadState* self)
    {
        std::optional<QString> id;
        try {
            auto sending = send(entry->file, client, url, maxBytes, idField, headers);
            id = co_await std::move(sending);
        } catch (const std::exception&) {
            id.reset();
        }
        if (id) {
            entry->id = *id;
            entry->status = u"done"_qs;
        } else {
            entry->status = u"error"_qs;
        }
        // The entry is co-owned by this coroutine and could be written above without a check; the
        // counter and the outputs belong to the state.
        if (!alive.mounted())
            co_return;
        // Lowered before publishing, so that the last upload to end publishes "pending" as false.
        --self->m_inFlight;
        self->publish(true);
        self->settle();
    }

    // The stored file's id, or nothing when the upload failed.
    static Task<std::optional<QString>> send(QuorlPickedFile file,
                                             std::shared_ptr<QuorlHttpClientInterface> client,
                                             QString url, std::int64_t maxBytes, QString idField,
                                             QHash<QString, QString> headers)
    {
        if (!client || !file.openRead)
            co_return std::nullopt;
        std::shared_ptr<QIODevice> body = file.openRead();
        // The file may have grown since it was picked.
        if (!body || (maxBytes > 0 && body->size() > maxBytes))
            co_return std::nullopt;
        // Inserted after the scoped headers, so these two replace a scoped header spelled the same
        // way.
        headers.insert(u"Content-Type"_qs,
                       file.mimeType.isEmpty() ? u"application/octet-stream"_qs : file.mimeType);
        // Percent-encoding keeps the header plain ASCII: "my photo.png" is sent as
        // "my%20photo.png", and "é" as "%C3%A9".
        headers.insert(u"X-File-Name"_qs,
                       QString::fromLatin1(QUrl::toPercentEncoding(file.name, "-_.!~*'()")));
        QuorlHttpRequestOptions options;
        options.headers = std::move(headers);
        options.bodyStream = std::move(body);
        auto posting = client->send(u"POST"_qs, url, std::move(options));
        const QuorlHttpResponse response = co_await std::move(posting);
        if (response.statusCode < 200 || response.statusCode > 299)
            co_return std::nullopt;
        co_return uploadedId(response.body, idField);
    }

    void makePreview(const EntryRef& entry)
    {
        // Decoding waits for the next turn so that picking publishes at once.
        scheduleMicrotask([this, alive = anchor(), entry] {
            const QString preview = previewOf(entry->file);
            if (preview.isEmpty() || !alive.mounted())
                return;
            entry->preview = preview;
            // An entry removed in the meantime is no longer part of the outputs, so there is
            // nothing new to publish.
            if (std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end())
                publish(true);
        });
    }

    // Calls onUploaded at most once for each arming, when no upload runs any more. Only
    // uploadAll() arms it, so uploads started by picking alone do not lead to the call.
    void settle()
    {
        if (!m_settleArmed || m_inFlight != 0)
            return;
        m_settleArmed = false;
        // One failed, oversized or still waiting file is enough to hold the call back; the upload
        // action has to arm it again.
        const bool allDone = std::all_of(m_entries.begin(), m_entries.end(),
                                         [](const EntryRef& e) { return e->status == u"done"; });
        if (allDone && view().props().onUploaded)
            (void)view().props().onUploaded->call();
    }

    std::vector<EntryRef> m_entries;
    int m_inFlight = 0;
    bool m_settleArmed = false;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlFileUploadWidget::createState() const
{
    return std::make_unique<FileUploadState>();
}

// The client and the picker are passed as getters, so the host hooks are read when an upload or a
// pick starts and not when the element is built.
tk::ViewPtr QuorlFileUploadBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    return tk::make<QuorlFileUploadWidget>(
        {.key = params->getWidgetKey(),
         .url = params->getValue<QString>(Value(u"url"_qs)),
         .accept = params->getValue<QString>(Value(u"accept"_qs)),
         .multiple = params->getValue<bool>(Value(u"multiple"_qs), false),
         .maxBytes = params->getValue<std::int64_t>(Value(u"maxBytes"_qs), 0),
         .idField = params->getValue<QString>(Value(u"idField"_qs), u"id"_qs),
         .autoUpload = params->getValue<bool>(Value(u"autoUpload"_qs), true),
         .files = quorlOutputVariable(*params, u"files"_qs),
         .ids = quorlOutputVariable(*params, u"ids"_qs),
         .pending = quorlOutputVariable(*params, u"pending"_qs),
         .pick = quorlOutputVariable(*params, u"pick"_qs),
         .remove = quorlOutputVariable(*params, u"remove"_qs),
         .upload = quorlOutputVariable(*params, u"upload"_qs),
         .onUploaded = params->getCallbackVariable(Value(u"onUploaded"_qs)),
         .client = [] { return QuorlRegister::hooks().httpClient; },
         .picker = [] { return QuorlRegister::hooks().filePicker; },
         .scopeId = params->scopeId(),
         .child = child});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlFileUploadWidget)
