#pragma once

// ChatImageStore: the bytes behind the chat's image keys, one store per editor window. A key is
// "chat-image/" + an id: "att-" + message id + "-" + index for an attached picture (the message
// id may hold "-"; the index follows the last one), or the id of a tool result that carries an
// image. The chrome asset loader answers "chat-image/..." assets with bytesFor; the chat panel
// opens the gallery with bytesFor and nameFor.
//
// The messages are those of the chat panels registered here (registerMessages), panel after
// panel in registration order. Lookups go through an index of each published message list (ids
// to their first message and first result block), rebuilt only when a panel publishes a new
// list. Found bytes are cached by id (least recently used first out past 64 MiB), so a file
// deleted after its first serve is still shown. An attachment is served only when it is a
// picture by the rows' rule and at most 32 MiB; result images must be strict Base64. Every
// failure is an absent answer, never an error. Engine thread only; file reads run on a worker.

#include "agent_model/agent_chat_message.h"
#include "async/task.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

inline constexpr qint64 kChatImageAttachmentLimit = 32ll * 1024 * 1024;
inline constexpr qint64 kChatImageCacheLimit = 64ll * 1024 * 1024;

class ChatImageStore {
public:
    using MessageSource = std::function<AgentMessageList()>;

    ChatImageStore();
    ~ChatImageStore();
    ChatImageStore(const ChatImageStore&) = delete;
    ChatImageStore& operator=(const ChatImageStore&) = delete;

    // A panel's messages, read at each lookup; answers the handle to unregister with.
    int registerMessages(MessageSource source);
    void unregisterMessages(int handle);

    [[nodiscard]] Task<std::optional<QByteArray>> bytesFor(QString url);
    // The file name of an attached picture's key; none for other keys (no disk access).
    [[nodiscard]] std::optional<QString> nameFor(const QString& url);

    // The cached bytes' total size.
    qint64 cachedBytes() const { return m_cachedBytes; }

private:
    struct Location {
        std::size_t message = 0;
        std::size_t block = 0;
    };
    struct ListIndex {
        AgentMessageList list;
        // Message id -> its first message; result id -> the first block answering to it.
        QHash<QString, std::size_t> messages;
        QHash<QString, Location> results;
    };
    struct Source {
        int handle = 0;
        MessageSource read;
        ListIndex index;
    };

    ListIndex& indexOf(Source& source);
    std::optional<AttachmentRef> attachmentFor(const QString& id);
    std::optional<QByteArray> resultImageFor(const QString& id);
    std::optional<QByteArray> cached(const QString& id);
    void remember(const QString& id, const QByteArray& bytes);

    std::vector<Source> m_sources;
    int m_nextHandle = 1;
    // Most recently used first.
    std::list<std::pair<QString, QByteArray>> m_lru;
    QHash<QString, std::list<std::pair<QString, QByteArray>>::iterator> m_cache;
    qint64 m_cachedBytes = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The id of an image key: the text after "chat-image/", or none.
[[nodiscard]] std::optional<QString> chatImageIdOf(const QString& url);

} // namespace quorl
