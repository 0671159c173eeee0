/*
 * Keeps what one question was served as two lookup sets and a list of source texts, with both
 * record calls ending in one shared upsert.
 */
#include "knowledge_engine/served_ledger.h"

namespace quorl {

namespace {

QString sectionKey(const QString& path, const QString& title)
{
    // The NUL parts the two strings, so "a" with "bc" and "ab" with "c" give different keys.
    return path + QChar(u'\0') + title;
}

} // namespace

void ServedLedger::recordDocument(const QString& path, const QString& text)
{
    m_documents.insert(path);
    remember(KnowledgeSource{path, std::nullopt, text});
}

void ServedLedger::recordSection(const QString& path, const QString& title, const QString& text)
{
    m_sections.insert(sectionKey(path, title));
    remember(KnowledgeSource{path, title, text});
}

bool ServedLedger::wasServed(const QString& path, const QString& title) const
{
    return m_documents.contains(path) || m_sections.contains(sectionKey(path, title));
}

void ServedLedger::remember(KnowledgeSource source)
{
    for (KnowledgeSource& known : m_sources) {
        if (known.path == source.path && known.section == source.section) {
            // On equal length the earlier text stays, and a replacement keeps its place in the
            // order.
            if (source.text.size() > known.text.size())
                known = std::move(source);
            return;
        }
    }
    m_sources.push_back(std::move(source));
}

} // namespace quorl
