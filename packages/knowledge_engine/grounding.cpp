/*
 * Decides whether the claims of an answer may stand, and words the refusal when one may not.
 * checkClaim takes a claim through the cited document, its section, the ledger of served sections
 * and last the quote, and stops at the first step that fails. Both sides of the quote comparison
 * pass through flattenWhitespace, so line breaks and indentation do not count. CitedDocuments
 * keeps the parsed sections and flattened bodies that several claims share. Once a quote has
 * failed, divergenceNote and closeLines add hints to the refusal. canonicaliseCitations works
 * apart from the check and rewrites section names to their titles.
 */
#include "knowledge_engine/grounding.h"

#include "knowledge_engine/knowledge_text.h"

#include <QSet>

#include <algorithm>

namespace quorl {

namespace {

// Shorter matches say too little about where the quote went wrong.
constexpr int kMinDivergence = 24;
constexpr int kShownTail = 30;
constexpr int kContinuation = 60;
constexpr int kMostCloseLines = 3;

// Leading white space is skipped before the length is measured, so the 60 characters all go to
// visible text; a cut is marked with an ellipsis, which makes 61.
QString cutContinuation(const QString& text)
{
    QString rest = text;
    qsizetype start = 0;
    while (start < rest.size() && rest[start].isSpace())
        ++start;
    rest = rest.mid(start);
    return rest.size() > kContinuation ? rest.left(kContinuation) + u'…' : rest;
}

// ASCII letters, digits, the underscore and the Cyrillic block count. Any other letter ends a
// word: "café" gives "caf".
bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || (u >= 0x0400 && u <= 0x04FF);
}

// The distinct lower-cased words of the text longer than two characters.
QSet<QString> wordsOf(const QString& text)
{
    QSet<QString> words;
    const QString lower = text.toLower();
    qsizetype start = -1;
    // The index runs one past the end, where inWord is false, so a word that ends with the text is
    // closed like the others.
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        const bool inWord = i < lower.size() && isWordCharacter(lower[i]);
        if (inWord && start < 0)
            start = i;
        if (!inWord && start >= 0) {
            if (i - start > 2)
                words.insert(lower.mid(start, i - start));
            start = -1;
        }
    }
    return words;
}

} // namespace

QString flattenWhitespace(const QString& text)
{
    // The result never outgrows the input, because each blank written stands for at least one
    // white-space character read. The buffer can therefore be sized once, left unfilled and cut to
    // length at the end.
    QString flat(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(flat.data());
    qsizetype length = 0;
    bool pendingBlank = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Printable ASCII first: most of any text, and never white space.
        const bool space = !(u > 0x20 && u < 0x7F) && QChar::isSpace(u);
        if (space) {
            // A blank is only noted here and written before the next visible character. Leading
            // white space is dropped by length > 0, trailing white space because nothing follows
            // it: "  a \n b " becomes "a b".
            pendingBlank = length > 0;
            continue;
        }
        if (pendingBlank) {
            out[length++] = u' ';
            pendingBlank = false;
        }
        out[length++] = u;
    }
    flat.truncate(length);
    return flat;
}

CitedDocuments::CitedDocuments(const DocCorpus& corpus)
    : m_corpus(corpus)
{}

// A document that cannot be read is remembered too, as an empty optional, so further claims citing
// it do not ask the corpus again. Map nodes do not move, so the pointer stays valid while other
// documents are added.
const std::vector<DocSection>* CitedDocuments::sectionsOf(const QString& document)
{
    auto found = m_documents.find(document);
    if (found == m_documents.end()) {
        std::optional<std::vector<DocSection>> sections;
        if (const std::optional<QString> text = m_corpus.read(document))
            sections = parseSections(*text);
        found = m_documents.emplace(document, std::move(sections)).first;
    }
    return found->second ? &*found->second : nullptr;
}

// The key is the section's address, so pass only sections that came from sectionsOf of this same
// object; a temporary copy could leave its address to another section, which would then get the
// wrong body.
const QString& CitedDocuments::flatBody(const DocSection& section)
{
    auto found = m_flatBodies.find(&section);
    if (found == m_flatBodies.end())
        found = m_flatBodies.emplace(&section, flattenWhitespace(section.body)).first;
    return found->second;
}

std::optional<QString> checkClaim(const Claim& claim, CitedDocuments& documents,
                                  const ServedLedger& ledger)
{
    const QString prefix = u"Claim "_qs + inQuotes(claim.text);
    const QString& document = claim.citation.document;
    const QString& asked = claim.citation.section;
    const std::vector<DocSection>* sections = documents.sectionsOf(document);
    if (!sections)
        return prefix + u" cites " + document + u", which is not a document in the corpus.";
    const std::vector<const DocSection*> found = findSections(*sections, asked);
    if (found.empty())
        return prefix + u" cites section " + inQuotes(asked) + u", which is not in " + document +
               u".";
    if (found.size() > 1) {
        QStringList paths;
        for (const DocSection* section : found)
            paths.append(section->path.join(u'/'));
        return prefix + u" cites " + inQuotes(asked) + u", which names more than one section in " +
               document + u". Use one of: " + paths.join(u", ") + u".";
    }
    const DocSection& section = *found.front();
    // The ledger is asked by the title of the section found, not by the spelling in the claim,
    // because KnowledgeOps records under the title.
    if (!ledger.wasServed(document, section.title))
        return prefix + u" cites " + inQuotes(asked) + u" in " + document +
               u", which was not read in this session. Read a section before citing it.";
    const QString quote = flattenWhitespace(claim.quote);
    // An empty string is contained in every text, so without this step a blank quote would pass
    // the check below.
    if (quote.isEmpty())
        return prefix + u" has an empty quote. Quote the sentence in " + inQuotes(asked) +
               u" that carries it.";
    const QString& body = documents.flatBody(section);
    if (body.contains(quote))
        return std::nullopt;
    QString refusal = prefix + u" quotes text that does not appear in " + inQuotes(asked) +
                      u" of " + document +
                      u". The quote must be copied from the section, not paraphrased." +
                      divergenceNote(body, quote);
    // The lines come from the raw body; the flattened one has no line breaks left.
    const QString close = closeLines(section.body, quote);
    if (!close.isEmpty())
        refusal += u" Lines from that section you can copy:\n" + close;
    return refusal;
}

std::optional<QString> checkClaim(const Claim& claim, const DocCorpus& corpus,
                                  const ServedLedger& ledger)
{
    CitedDocuments documents(corpus);
    return checkClaim(claim, documents, ledger);
}

// Finds the longest prefix of the quote that occurs in the body by halving. That works because
// when a prefix occurs, each shorter one does too. With 30 of 40 characters matching, the lengths
// tried are 20, 30, 35, 32 and 31, and low ends at 30.
QString divergenceNote(const QString& body, const QString& quote)
{
    qsizetype low = 0;
    qsizetype high = quote.size();
    while (low < high) {
        // Rounding up keeps the loop moving: with low 30 and high 31, rounding down would try 30
        // again without end.
        const qsizetype mid = (low + high + 1) / 2;
        if (body.contains(QStringView(quote).left(mid)))
            low = mid;
        else
            high = mid - 1;
    }
    QString matched = quote.left(low);
    while (!matched.isEmpty() && matched.back().isSpace())
        matched.chop(1);
    if (matched.size() < kMinDivergence)
        return {};
    QString shown = matched;
    if (matched.size() > kShownTail) {
        // Starts the shown tail at a word. For a match of 50 characters the search begins at index
        // 20; a blank at 22 leaves the 27 characters after it. Without a blank there, the whole
        // match is shown.
        const qsizetype blank = matched.indexOf(u' ', matched.size() - kShownTail);
        if (blank >= 0)
            shown = matched.mid(blank + 1);
    }
    // If the matched text occurs several times in the section, the first occurrence supplies the
    // continuation.
    const QString sectionGoesOn = cutContinuation(body.mid(body.indexOf(matched) + matched.size()));
    const QString quoteGoesOn = cutContinuation(quote.mid(matched.size()));
    return u" Your quote matches the section up to \"…"_qs + shown +
           u"\" — there the section goes on " + inQuotes(sectionGoesOn) + u", your quote goes on " +
           inQuotes(quoteGoesOn) + u".";
}

QString closeLines(const QString& body, const QString& quote)
{
    const QSet<QString> quoteWords = wordsOf(quote);
    if (quoteWords.isEmpty())
        return {};
    struct Scored {
        QString line;
        int score = 0;
    };
    std::vector<Scored> lines;
    for (const QString& raw : documentLines(body)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        int score = 0;
        // Both sides are sets, so a word repeated in the line scores once.
        for (const QString& word : wordsOf(line))
            score += quoteWords.contains(word) ? 1 : 0;
        lines.push_back(Scored{line, score});
    }
    // Equal scores keep the section's order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Scored& a, const Scored& b) { return a.score > b.score; });
    QStringList shown;
    for (std::size_t i = 0; i < lines.size() && i < std::size_t(kMostCloseLines); ++i)
        shown.append(u"  " + lines[i].line);
    return shown.join(u'\n');
}

std::optional<QString> checkAnswerShape(const KnowledgeAnswer& answer, KnowledgeMode mode)
{
    // An inference of white space alone counts as none.
    if (mode == KnowledgeMode::search && !answer.inference.trimmed().isEmpty())
        return u"This is a search answer: it may carry only statements quoted from the "
               u"documentation. Drop the reasoning, or ask for solve mode."_qs;
    return std::nullopt;
}

KnowledgeAnswer canonicaliseCitations(KnowledgeAnswer answer, CitedDocuments& documents)
{
    for (Claim& claim : answer.claims) {
        const std::vector<DocSection>* sections = documents.sectionsOf(claim.citation.document);
        if (!sections)
            continue;
        const std::vector<const DocSection*> found =
            findSections(*sections, claim.citation.section);
        // A citation that matches no section, or several, keeps the name it came with.
        if (found.size() == 1)
            claim.citation.section = found.front()->title;
    }
    return answer;
}

KnowledgeAnswer canonicaliseCitations(KnowledgeAnswer answer, const DocCorpus& corpus)
{
    CitedDocuments documents(corpus);
    return canonicaliseCitations(std::move(answer), documents);
}

} // namespace quorl
