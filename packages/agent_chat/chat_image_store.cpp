/*
 * Turns chat image URLs into picture bytes. bytesFor strips the prefix and asks the cache first;
 * on a miss, an "att-" id leads to an attachment file read on a worker thread, and any other id to
 * a tool result whose base64 is decoded in place. Both lookups go through the registered message
 * sources in order, each with an index that is rebuilt when its list changes. Pictures found this
 * way enter a least-recently-used cache bounded by total bytes.
 */
#include "agent_chat/chat_image_store.h"

#include "agent_chat/chat_message_rows.h"
#include "async/worker.h"

#include <QFile>
#include <QFileInfo>

namespace quorl {

namespace {

struct AttachmentKey {
    QString messageId;
    qsizetype index = 0;
};

// "att-" + message id + "-" + index, split at the last "-".
std::optional<AttachmentKey> attachmentKeyOf(const QString& id)
{
    static const QString prefix = u"att-"_qs;
    if (!id.startsWith(prefix))
        return std::nullopt;
    const QString rest = id.mid(prefix.size());
    // Message ids may contain dashes themselves: "att-m-12-3" gives message "m-12" and index 3.
    const qsizetype dash = rest.lastIndexOf(u'-');
    // Refuses both a missing dash (-1) and an empty message id (0).
    if (dash <= 0)
        return std::nullopt;
    const QString indexText = rest.mid(dash + 1);
    bool ok = false;
    const int index = indexText.toInt(&ok);
    // toInt would accept a sign, so the first character must be a digit; "+3" is refused.
    if (!ok || indexText.isEmpty() || !indexText.front().isDigit())
        return std::nullopt;
    return AttachmentKey{rest.left(dash), index};
}

std::optional<QByteArray> readPicture(const QString& path)
{
    const QFileInfo info(path);
    // Refuses an oversized file before opening it; a file of exactly the limit passes.
    if (!info.isFile() || info.size() > kChatImageAttachmentLimit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than allowed, so a file that grew after the size check is noticed
    // without reading all of it.
    QByteArray bytes = file.read(kChatImageAttachmentLimit + 1);
    if (bytes.size() > kChatImageAttachmentLimit)
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QString> chatImageIdOf(const QString& url)
{
    static const QString prefix = QString::fromUtf16(kChatImagePrefix);
    if (!url.startsWith(prefix))
        return std::nullopt;
    return url.mid(prefix.size());
}

ChatImageStore::ChatImageStore() = default;

// A bytesFor still waiting for its worker holds a copy of this flag and sees the store is gone.
ChatImageStore::~ChatImageStore()
{
    *m_alive = false;
}

int ChatImageStore::registerMessages(MessageSource source)
{
    m_sources.push_back(Source{.handle = m_nextHandle, .read = std::move(source), .index = {}});
    return m_nextHandle++;
}

void ChatImageStore::unregisterMessages(int handle)
{
    std::erase_if(m_sources, [handle](const Source& source) { return source.handle == handle; });
}

ChatImageStore::ListIndex& ChatImageStore::indexOf(Source& source)
{
    AgentMessageList now = source.read ? source.read() : AgentMessageList();
    ListIndex& index = source.index;
    // The same root and length mean the list is taken as unchanged, which spares a walk over every
    // block on each lookup.
    if (index.list.sharesRootWith(now) && index.list.size() == now.size())
        return index;
    // The index keeps the list it was built from, so the stored positions always refer to that
    // very list.
    index = ListIndex{.list = std::move(now), .messages = {}, .results = {}};
    for (std::size_t m = 0; m < index.list.size(); ++m) {
        const AgentChatMessage& message = index.list[m];
        // The first message wins when an id occurs twice; results below follow the same rule.
        if (!index.messages.contains(message.id))
            index.messages.insert(message.id, m);
        for (std::size_t b = 0; b < message.blocks.size(); ++b) {
            const AgentMessageBlock& block = message.blocks[b];
            QString resultId;
            if (const auto* result = std::get_if<AgentToolResultBlock>(&block))
                resultId = result->id;
            else if (const auto* use = std::get_if<AgentToolUseBlock>(&block); use && use->result)
                resultId = use->result->id;
            else
                continue;
            if (!index.results.contains(resultId))
                index.results.insert(resultId, Location{m, b});
        }
    }
    return index;
}

std::optional<AttachmentRef> ChatImageStore::attachmentFor(const QString& id)
{
    const std::optional<AttachmentKey> key = attachmentKeyOf(id);
    if (!key)
        return std::nullopt;
    for (Source& source : m_sources) {
        ListIndex& index = indexOf(source);
        const auto found = index.messages.constFind(key->messageId);
        if (found == index.messages.constEnd())
            continue;
        const AgentChatMessage& message = index.list[*found];
        // Once the message is found the search ends, so a bad index does not fall through to later
        // sources.
        if (key->index < 0 || std::size_t(key->index) >= message.attachments.size())
            return std::nullopt;
        return message.attachments[std::size_t(key->index)];
    }
    return std::nullopt;
}

std::optional<QByteArray> ChatImageStore::resultImageFor(const QString& id)
{
    for (Source& source : m_sources) {
        ListIndex& index = indexOf(source);
        const auto found = index.results.constFind(id);
        if (found == index.results.constEnd())
            continue;
        const AgentMessageBlock& block = index.list[found->message].blocks[found->block];
        const AgentToolResultBlock* result = std::get_if<AgentToolResultBlock>(&block);
        // The result can be dereferenced unchecked, because indexOf records a tool use only when
        // it has one.
        if (const auto* use = std::get_if<AgentToolUseBlock>(&block))
            result = &*use->result;
        if (!result->imageBase64)
            return std::nullopt;
        // Malformed base64 fails as a whole here instead of yielding a damaged picture.
        QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            result->imageBase64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return std::move(decoded.decoded);
    }
    return std::nullopt;
}

std::optional<QByteArray> ChatImageStore::cached(const QString& id)
{
    const auto found = m_cache.constFind(id);
    if (found == m_cache.constEnd())
        return std::nullopt;
    // splice moves the node without invalidating iterators, so those stored in m_cache stay
    // correct.
    m_lru.splice(m_lru.begin(), m_lru, *found);
    return m_lru.front().second;
}

void ChatImageStore::remember(const QString& id, const QByteArray& bytes)
{
    // Two overlapping reads of one attachment can both arrive here; dropping the old entry first
    // keeps its bytes from being counted twice.
    if (const auto found = m_cache.find(id); found != m_cache.end()) {
        m_cachedBytes -= (*found)->second.size();
        m_lru.erase(*found);
        m_cache.erase(found);
    }
    // A picture larger than the whole cache is not kept, though bytesFor still returns it.
    if (bytes.size() > kChatImageCacheLimit)
        return;
    m_lru.emplace_front(id, bytes);
    m_cache.insert(id, m_lru.begin());
    m_cachedBytes += bytes.size();
    // Evicts from the least recently used end. With a limit of 100, adding 30 to 90 makes 120;
    // dropping an oldest entry of 25 leaves 95 and stops. The new entry sits in front and fits by
    // itself, so it survives.
    while (m_cachedBytes > kChatImageCacheLimit && !m_lru.empty()) {
        m_cachedBytes -= m_lru.back().second.size();
        m_cache.remove(m_lru.back().first);
        m_lru.pop_back();
    }
}

Task<std::optional<QByteArray>> ChatImageStore::bytesFor(QString url)
{
    const std::optional<QString> id = chatImageIdOf(url);
    if (!id)
        co_return std::nullopt;
    if (std::optional<QByteArray> bytes = cached(*id))
        co_return bytes;
    if (id->startsWith(u"att-")) {
        const std::optional<AttachmentRef> attachment = attachmentFor(*id);
        if (!attachment || !attachment->isImage())
            co_return std::nullopt;
        // Copied before the wait, because the store, and m_alive with it, may be destroyed
        // meanwhile.
        const std::shared_ptr<bool> alive = m_alive;
        // The worker gets only its own copy of the path and does not touch the store.
        auto reading = runOnWorker(*QThreadPool::globalInstance(),
                                   [path = attachment->path] { return readPicture(path); });
        std::optional<QByteArray> bytes = co_await std::move(reading);
        // The flag must be tested before remember, which writes to members.
        if (!*alive || !bytes)
            co_return std::nullopt;
        remember(*id, *bytes);
        co_return bytes;
    }
    std::optional<QByteArray> bytes = resultImageFor(*id);
    if (bytes)
        remember(*id, *bytes);
    co_return bytes;
}

std::optional<QString> ChatImageStore::nameFor(const QString& url)
{
    const std::optional<QString> id = chatImageIdOf(url);
    if (!id)
        return std::nullopt;
    const std::optional<AttachmentRef> attachment = attachmentFor(*id);
    if (!attachment)
        return std::nullopt;
    // Works on a copy, treating both slash kinds alike: "C:\pics\a.png" gives "a.png". Without a
    // slash, lastIndexOf returns -1 and the whole path is the name.
    QString path = attachment->path;
    path.replace(u'\\', u'/');
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace quorl
