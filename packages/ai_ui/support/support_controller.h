#pragma once

// SupportController: the support request form of one editor window: the attached files in
// order with their upload states and image previews, whether a send runs, the last ticket
// number, the last failure and the request id. The help screen republishes its view (toMarkup)
// to the "chrome/help" document under the variable "support" and turns the document's
// "support." actions into calls on it.
//
// Limits: at most kSupportMaxAttachments files; one larger than kSupportMaxFileBytes is kept as
// tooLarge and never uploaded (while it stays, no ticket is sent). Images (png, jpeg, gif, webp,
// bmp) are read whole for a preview under the key "support:" + a counter.
//
// Upload and submit errors carry the kinds "support.signedOut", "support.rateLimited",
// "support.rejected", "support.unavailable"; any other error counts as "network".
//
// One per window, shared with the help screen; engine thread only. Every change notifies.

#include "editor_core/file_picker.h"

#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

inline constexpr int kSupportMaxAttachments = 10;
inline constexpr std::int64_t kSupportMaxFileBytes = 25 * 1024 * 1024;

enum class SupportUploadStatus { ready, uploading, done, failed, tooLarge };
enum class SupportFailureKind { signedOut, rateLimited, unavailable, rejected, network };

[[nodiscard]] QString supportUploadStatusName(SupportUploadStatus status);
[[nodiscard]] QString supportFailureKindName(SupportFailureKind kind);
// "12 B", "3 KB", "1.5 MB".
[[nodiscard]] QString supportSizeLabel(std::int64_t bytes);

struct SupportFailure {
    SupportFailureKind kind = SupportFailureKind::network;
    QString message;
};

struct SupportIdentity {
    std::optional<QString> email{};
    bool signedIn = false;
};

struct SupportTicket {
    QString requestId;
    QString topic;
    QString message;
    QStringList attachmentIds;
    QString locale;
    Value context;
};

struct SupportDesk {
    std::function<SupportIdentity()> identity{};
    // Whether the platform offers support to the account (true when it says nothing).
    std::function<bool()> offered{};
    // The facts that travel with every ticket (a map).
    std::function<Value()> context{};
    // Several files; an empty list when the person cancels.
    std::function<Task<std::vector<QuorlPickedFile>>()> pickFiles{};
    // The attachment id.
    std::function<Task<Result<QString>>(QuorlPickedFile file)> upload{};
    // The ticket number.
    std::function<Task<Result<QString>>(SupportTicket ticket)> submit{};
    // A new request id (16 lower-case hexadecimal digits).
    std::function<QString()> newRequestId{};
};

class SupportController final : public ChangeNotifier {
public:
    struct Attachment {
        QuorlPickedFile file;
        SupportUploadStatus status = SupportUploadStatus::ready;
        QString attachmentId;
        QByteArray previewBytes;
        QString previewKey;
    };

    explicit SupportController(SupportDesk desk);
    ~SupportController() override;

    [[nodiscard]] Value toMarkup() const;
    [[nodiscard]] SupportIdentity identity() const;
    [[nodiscard]] const std::vector<Attachment>& attachments() const { return m_attachments; }
    [[nodiscard]] bool pending() const { return m_pending; }
    [[nodiscard]] const QString& requestId() const { return m_requestId; }
    [[nodiscard]] const std::optional<SupportFailure>& failure() const { return m_failure; }
    [[nodiscard]] const QString& sentTicketId() const { return m_sentTicketId; }

    [[nodiscard]] Task<> attach();
    void startOver();
    void remove(int index);
    // The ticket number, or none when nothing was sent.
    [[nodiscard]] Task<std::optional<QString>> send(QString locale, QStringList marks,
                                                    QString message, QString topic);
    // The preview of the attachment with that key ("support:" + n), or none.
    [[nodiscard]] std::optional<QByteArray> previewBytes(const QString& key) const;

private:
    void readPreview(Attachment& attachment);
    [[nodiscard]] static SupportFailure failureOf(const Error& error);

    SupportDesk m_desk;
    std::vector<Attachment> m_attachments;
    bool m_pending = false;
    QString m_sentTicketId;
    std::optional<SupportFailure> m_failure;
    QString m_requestId;
    int m_previewCounter = 0;
    // Grows with each startOver: an upload answer for attachments cleared since is dropped.
    std::uint64_t m_generation = 0;
    // Cleared when the controller goes: an answer that arrives later is dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl
