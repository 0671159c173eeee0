#include "base/shared_texts.h"

#include <QHashFunctions>

#include <mutex>
#include <unordered_set>

namespace quorl {

namespace {

struct TextHash {
    std::size_t operator()(const QString& text) const noexcept { return qHash(text); }
};

// Node-based, so a kept text never moves while others are added.
struct KeptTexts {
    std::mutex mutex;
    std::unordered_set<QString, TextHash> texts;
};

KeptTexts& keptTexts()
{
    // Never destroyed: references handed out must stay valid through static destruction.
    static KeptTexts* kept = new KeptTexts;
    return *kept;
}

} // namespace

const QString& sharedText(const QString& text)
{
    static const QString* const empty = new QString;
    if (text.isEmpty())
        return *empty;
    // A reader asks for the same text many times in a row (every element of one document).
    thread_local const QString* lastKept = nullptr;
    if (lastKept && (lastKept->constData() == text.constData() || *lastKept == text))
        return *lastKept;
    KeptTexts& kept = keptTexts();
    std::lock_guard lock(kept.mutex);
    lastKept = &*kept.texts.insert(text).first;
    return *lastKept;
}

} // namespace quorl
