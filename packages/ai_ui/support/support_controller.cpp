/*
 * Keeps the state of a support form and runs its three asynchronous steps: picking files,
 * uploading them and submitting the ticket. Picked files join one ordered list; send walks it,
 * uploads what is not done yet and submits only when nothing is left over. Listeners are told of
 * changes and can read the whole state back as one map from toMarkup. The form can be reset or
 * destroyed while a coroutine waits, so each resumed step first checks a shared alive flag, and
 * send also compares generation numbers.
 */
#include "ai_ui/support/support_controller.h"

#include "base/value_map.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <memory>

namespace quorl {

namespace {

bool isPreviewedImage(const QString& mimeType)
{
    static const std::array<QStringView, 5> kImages = {u"image/png", u"image/jpeg", u"image/gif",
                                                       u"image/webp", u"image/bmp"};
    // Only the case is evened out: "image/PNG" matches, while a type with parameters after it does
    // not.
    const QString lower = mimeType.toLower();
    return std::any_of(kImages.begin(), kImages.end(),
                       [&](QStringView image) { return lower == image; });
}

Value map(std::initializer_list<std::pair<const char16_t*, Value>> entries)
{
    auto out = std::make_shared<ValueMap>();
    for (const auto& [key, value] : entries)
        out->insert(QString::fromUtf16(key), value);
    return Value(out);
}

} // namespace

// toMarkup publishes these strings as an attachment's status, so renaming one changes what a
// document has to compare with.
QString supportUploadStatusName(SupportUploadStatus status)
{
    switch (status) {
    case SupportUploadStatus::ready:
        return u"ready"_qs;
    case SupportUploadStatus::uploading:
        return u"uploading"_qs;
    case SupportUploadStatus::done:
        return u"done"_qs;
    case SupportUploadStatus::failed:
        return u"failed"_qs;
    case SupportUploadStatus::tooLarge:
        return u"tooLarge"_qs;
    }
    return u"ready"_qs;
}

QString supportFailureKindName(SupportFailureKind kind)
{
    switch (kind) {
    case SupportFailureKind::signedOut:
        return u"signedOut"_qs;
    case SupportFailureKind::rateLimited:
        return u"rateLimited"_qs;
    case SupportFailureKind::unavailable:
        return u"unavailable"_qs;
    case SupportFailureKind::rejected:
        return u"rejected"_qs;
    case SupportFailureKind::network:
        return u"network"_qs;
    }
    return u"network"_qs;
}

QString supportSizeLabel(std::int64_t bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + u" B"_qs;
    // The bound is exact in bytes, not in rounded units: 1,048,575 still takes the KB line and
    // reads "1024 KB", and 1,048,576 reads "1.0 MB".
    if (bytes > 1024 * 1024 - 1)
        return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + u" MB"_qs;
    // Halves round up: 1536 / 1024 is 1.5 and gives "2 KB".
    return QString::number(qRound64(double(bytes) / 1024.0)) + u" KB"_qs;
}

// m_desk is declared before m_requestId and so is set first; the id must come from m_desk, since
// `desk` has been moved from by then.
SupportController::SupportController(SupportDesk desk)
    : m_desk(std::move(desk))
    , m_requestId(m_desk.newRequestId ? m_desk.newRequestId() : QString())
{}

// A waiting coroutine holds its own pointer to the flag, so it can read it after the controller's
// members are gone.
SupportController::~SupportController()
{
    *m_alive = false;
}

SupportIdentity SupportController::identity() const
{
    return m_desk.identity ? m_desk.identity() : SupportIdentity{};
}

Value SupportController::toMarkup() const
{
    const SupportIdentity who = identity();
    ValueList attachments;
    ValueList images;
    bool uploading = false;
    for (const Attachment& a : m_attachments) {
        const bool hasPreview = !a.previewKey.isEmpty();
        attachments.push_back(map({
            {u"name", Value(a.file.name)},
            {u"size", Value(std::int64_t(a.file.size))},
            {u"sizeLabel", Value(supportSizeLabel(a.file.size))},
            {u"status", Value(supportUploadStatusName(a.status))},
            {u"previewKey", Value(a.previewKey)},
            {u"imageIndex", Value(std::int64_t(hasPreview ? images.size() : -1))},
        }));
        // imageIndex was taken before this append, so it is the image's position in `images`: with
        // previews on the first and third of three files, the indexes are 0, -1 and 1.
        if (hasPreview)
            images.push_back(map({{u"key", Value(a.previewKey)}, {u"name", Value(a.file.name)}}));
        uploading = uploading || a.status == SupportUploadStatus::uploading;
    }
    const auto count = std::int64_t(m_attachments.size());
    return map({
        {u"offered", Value(m_desk.offered ? m_desk.offered() : true)},
        {u"signedIn", Value(who.signedIn)},
        {u"email", Value(who.email.value_or(QString()))},
        {u"attachments", Value(std::make_shared<ValueList>(std::move(attachments)))},
        {u"images", Value(std::make_shared<ValueList>(std::move(images)))},
        {u"attachmentCount", Value(count)},
        {u"canAttach", Value(!m_pending && count < kSupportMaxAttachments)},
        {u"uploading", Value(uploading)},
        {u"pending", Value(m_pending)},
        {u"sentTicketId", Value(m_sentTicketId)},
        {u"failure", Value(m_failure ? supportFailureKindName(m_failure->kind) : QString())},
    });
}

Task<> SupportController::attach()
{
    if (m_pending || !m_desk.pickFiles)
        co_return;
    // Copied before the wait, because m_alive itself cannot be read once the controller is
    // destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    auto picking = m_desk.pickFiles();
    std::vector<QuorlPickedFile> picked = co_await std::move(picking);
    // A send may have started while the picker was open; its loop runs over this list, so the
    // picked files are dropped instead of growing it.
    if (!*alive || m_pending)
        co_return;
    // Computed signed and held at zero before the conversion, since a negative number would turn
    // into a huge size. With 8 files held and 7 picked, room is 2 and the first two picked are
    // kept.
    const auto room =
        std::size_t(std::max<std::int64_t>(0, kSupportMaxAttachments - std::int64_t(m_attachments.size())));
    if (picked.size() > room)
        picked.resize(room);
    if (picked.empty())
        co_return;
    const std::size_t first = m_attachments.size();
    for (QuorlPickedFile& file : picked) {
        Attachment a;
        a.file = std::move(file);
        // A file of exactly 26,214,400 bytes is still accepted. A larger one stays in the list so
        // that the form can show it with its status.
        if (a.file.size > kSupportMaxFileBytes)
            a.status = SupportUploadStatus::tooLarge;
        m_attachments.push_back(std::move(a));
    }
    m_failure.reset();
    // The new rows are announced before the previews are read; the second notification brings
    // their preview keys.
    notifyListeners();
    for (std::size_t i = first; i < m_attachments.size(); ++i)
        readPreview(m_attachments[i]);
    notifyListeners();
}

// Each early return leaves the key empty, which toMarkup reads as no preview; the file can still
// be uploaded.
void SupportController::readPreview(Attachment& a)
{
    if (a.status == SupportUploadStatus::tooLarge || !isPreviewedImage(a.file.mimeType) ||
        !a.file.openRead)
        return;
    const std::unique_ptr<QIODevice> in = a.file.openRead();
    if (!in || (!in->isOpen() && !in->open(QIODevice::ReadOnly)))
        return;
    // One byte more than the limit is asked for, so content longer than the file's stated size is
    // noticed without reading all of it.
    QByteArray bytes = in->read(kSupportMaxFileBytes + 1);
    if (bytes.isEmpty() || bytes.size() > kSupportMaxFileBytes)
        return;
    a.previewBytes = std::move(bytes);
    // The counter is not reset by startOver, so a key from a removed file does not come to mean
    // another image.
    a.previewKey = u"support:"_qs + QString::number(m_previewCounter++);
}

void SupportController::startOver()
{
    m_sentTicketId.clear();
    m_failure.reset();
    m_attachments.clear();
    // Tells a send that is waiting for an upload that its positions in the list no longer hold.
    ++m_generation;
    if (m_desk.newRequestId)
        m_requestId = m_desk.newRequestId();
    notifyListeners();
}

void SupportController::remove(int index)
{
    // Refused during a send, which keeps positions in this list across its waits.
    if (m_pending || index < 0 || std::size_t(index) >= m_attachments.size())
        return;
    m_attachments.erase(m_attachments.begin() + index);
    notifyListeners();
}

SupportFailure SupportController::failureOf(const Error& error)
{
    static const std::array<std::pair<QStringView, SupportFailureKind>, 5> kKinds = {{
        {u"support.signedOut", SupportFailureKind::signedOut},
        {u"support.rateLimited", SupportFailureKind::rateLimited},
        {u"support.unavailable", SupportFailureKind::unavailable},
        {u"support.rejected", SupportFailureKind::rejected},
        {u"support.network", SupportFailureKind::network},
    }};
    for (const auto& [kind, failure] : kKinds) {
        if (error.kind == kind)
            return {failure, error.message};
    }
    // An unlisted kind keeps its message and is reported as a network failure.
    return {SupportFailureKind::network, error.message};
}

// Can be called again after a failure: files already done are skipped, failed ones are tried once
// more, and the request id stays the same until startOver.
Task<std::optional<QString>> SupportController::send(QString locale, QStringList marks,
                                                     QString message, QString topic)
{
    message = message.trimmed();
    if (message.isEmpty() || m_pending)
        co_return std::nullopt;
    // Set before the first wait, so a second send, an attach or a remove is turned away while this
    // one runs.
    m_pending = true;
    m_failure.reset();
    notifyListeners();
    const std::uint64_t generation = m_generation;
    const std::shared_ptr<bool> alive = m_alive;
    bool allUploaded = true;
    // Works by index, not by reference, because startOver can empty the vector during a wait.
    for (std::size_t i = 0; i < m_attachments.size(); ++i) {
        if (m_attachments[i].status == SupportUploadStatus::done)
            continue;
        if (m_attachments[i].status == SupportUploadStatus::tooLarge || !m_desk.upload) {
            allUploaded = false;
            // The remaining files are still uploaded, which leaves less to do for the next send.
            continue;
        }
        m_attachments[i].status = SupportUploadStatus::uploading;
        notifyListeners();
        auto uploading = m_desk.upload(m_attachments[i].file);
        Result<QString> id = co_await std::move(uploading);
        // Comes before the generation check, which already reads a member.
        if (!*alive)
            co_return std::nullopt;
        // Started over meanwhile: these attachments are gone.
        if (generation != m_generation) {
            allUploaded = false;
            break;
        }
        if (id) {
            m_attachments[i].status = SupportUploadStatus::done;
            m_attachments[i].attachmentId = *id;
        } else {
            m_attachments[i].status = SupportUploadStatus::failed;
            // When several uploads fail, the last one's error is the one shown.
            m_failure = failureOf(id.error());
            allUploaded = false;
        }
        notifyListeners();
    }
    if (!allUploaded || !m_desk.submit) {
        // A file skipped as tooLarge leaves no error of its own, so one is supplied here; an error
        // from an upload is kept.
        if (!m_failure)
            m_failure = SupportFailure{SupportFailureKind::rejected, u"a file did not upload"_qs};
        m_pending = false;
        notifyListeners();
        co_return std::nullopt;
    }
    QStringList ids;
    for (const Attachment& a : m_attachments) {
        if (a.status == SupportUploadStatus::done)
            ids << a.attachmentId;
    }
    Value context = m_desk.context ? m_desk.context() : Value(std::make_shared<ValueMap>());
    if (!marks.isEmpty()) {
        // The marks go into a copy, since the desk may still hold the map it returned. A context
        // that is not a map is replaced by an empty one.
        auto copy = std::make_shared<ValueMap>(context.isMap() ? *context.toMap() : ValueMap());
        ValueList markList;
        for (const QString& mark : marks)
            markList.push_back(Value(mark));
        copy->insert(u"marks"_qs, Value(std::make_shared<ValueList>(std::move(markList))));
        context = Value(copy);
    }
    auto submitting = m_desk.submit({.requestId = m_requestId,
                                     .topic = topic.trimmed(),
                                     .message = message,
                                     .attachmentIds = ids,
                                     .locale = locale,
                                     .context = context});
    Result<QString> ticket = co_await std::move(submitting);
    if (!*alive)
        co_return std::nullopt;
    m_pending = false;
    // After a refused submit the files stay in the list as done, so a retry goes straight to the
    // submit.
    if (!ticket) {
        m_failure = failureOf(ticket.error());
        notifyListeners();
        co_return std::nullopt;
    }
    m_sentTicketId = *ticket;
    if (generation == m_generation)
        m_attachments.clear();
    notifyListeners();
    co_return *ticket;
}

std::optional<QByteArray> SupportController::previewBytes(const QString& key) const
{
    if (!key.startsWith(u"support:"))
        return std::nullopt;
    // Only files still in the list are searched, so a key stops resolving once its file is removed
    // or the list is cleared.
    for (const Attachment& a : m_attachments) {
        if (a.previewKey == key)
            return a.previewBytes;
    }
    return std::nullopt;
}

} // namespace quorl
