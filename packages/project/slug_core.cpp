/*
 * Holds the slug rules that do not depend on the kind of slug: checking a given one, making one
 * from free text, and forming a follow-up candidate. The caller supplies the length limit and the
 * reserved names for the check.
 */
#include "project/slug_core.h"

#include "common/transliteration.h"

namespace quorl {

namespace {

bool isSlugCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII is accepted, and capitals are refused rather than lowered.
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-';
}

} // namespace

std::optional<SlugIssue> validateSlug(QStringView slug, qsizetype maxLength,
                                      const QStringList& reserved)
{
    // The order of the tests decides which issue is reported: "-A" is tooShort, and "-Ab" is
    // badEdges although it also has a capital.
    if (slug.isEmpty())
        return SlugIssue::empty;
    if (slug.size() < 3)
        return SlugIssue::tooShort;
    if (slug.size() > maxLength)
        return SlugIssue::tooLong;
    if (slug.startsWith(u'-') || slug.endsWith(u'-'))
        return SlugIssue::badEdges;
    // With the length between 3 and maxLength and letters or digits at both ends, the pattern
    // ^[a-z0-9](?:[a-z0-9-]{1,maxLength-2}[a-z0-9])?$ reduces to this character test.
    for (const QChar c : slug) {
        if (!isSlugCharacter(c))
            return SlugIssue::badCharacters;
    }
    if (reserved.contains(slug))
        return SlugIssue::reserved;
    return std::nullopt;
}

QString slugify(QStringView text, qsizetype maxLength)
{
    return trimToLimit(transliterateToSlug(text), maxLength);
}

QString trimToLimit(QStringView slug, qsizetype maxLength)
{
    // A slug within the limit is returned untouched; cutSlug is used only for longer ones.
    if (slug.size() <= maxLength)
        return slug.toString();
    return cutSlug(slug, maxLength);
}

QString nextSlug(QStringView slug)
{
    // Cutting to 38 leaves room for the two characters of "-2", so the result has at most 40.
    QStringView base = slug.size() > 38 ? slug.first(38) : slug;
    // Dashes at the end are dropped first, so "shop-" gives "shop-2" and not "shop--2". A number
    // already there is not raised: "shop-2" gives "shop-2-2".
    while (base.endsWith(u'-'))
        base.chop(1);
    return base.toString() + QStringLiteral("-2");
}

} // namespace quorl
