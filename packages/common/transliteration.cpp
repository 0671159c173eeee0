/*
 * Turns text into slugs in steps that depend on their order: lower-casing, replacing letters by
 * the table, joining everything else into single dashes and trimming the ends. Cutting is a
 * separate step that trims again, since a cut can leave a dash at the new end.
 */
#include "common/transliteration.h"

#include <algorithm>
#include <array>

namespace quorl {

namespace {

struct LatinForm {
    char16_t letter;
    // Points to a string literal, so views of it stay valid for the whole program.
    const char16_t* latin;
};

// 38 entries, looked up after lower-casing.
constexpr std::array<LatinForm, 38> kLatinForms{{
    {u'а', u"a"},  {u'б', u"b"},  {u'в', u"v"},   {u'г', u"g"}, {u'д', u"d"},  {u'е', u"e"},
    {u'ё', u"e"},  {u'ж', u"zh"}, {u'з', u"z"},   {u'и', u"i"}, {u'й', u"y"},  {u'к', u"k"},
    {u'л', u"l"},  {u'м', u"m"},  {u'н', u"n"},   {u'о', u"o"}, {u'п', u"p"},  {u'р', u"r"},
    {u'с', u"s"},  {u'т', u"t"},  {u'у', u"u"},   {u'ф', u"f"}, {u'х', u"h"},  {u'ц', u"ts"},
    {u'ч', u"ch"}, {u'ш', u"sh"}, {u'щ', u"sch"}, {u'ъ', u""},  {u'ы', u"y"},  {u'ь', u""},
    {u'э', u"e"},  {u'ю', u"yu"}, {u'я', u"ya"},  {u'і', u"i"}, {u'ї', u"yi"}, {u'є', u"ye"},
    {u'ґ', u"g"},  {u'ў', u"u"},
}};

bool isSlugCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII counts here; an accented letter is a separator.
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

QString trimDashes(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u'-')
        ++begin;
    while (end > begin && text[end - 1] == u'-')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::optional<QStringView> slugLatinFormOf(char16_t letter)
{
    for (const LatinForm& form : kLatinForms) {
        if (form.letter == letter)
            return QStringView(form.latin);
    }
    return std::nullopt;
}

QString transliterateToSlug(QStringView text)
{
    const QString lower = text.toString().toLower();
    QString latin;
    latin.reserve(lower.size());
    for (const QChar c : lower) {
        // Tests for an entry, not for a non-empty form: "ъ" has to vanish, while an unknown
        // character is kept and becomes a dash below.
        if (const std::optional<QStringView> form = slugLatinFormOf(c.unicode()))
            latin += *form;
        else
            latin += c;
    }

    QString slug;
    slug.reserve(latin.size());
    // True while the last unit written stands for a run of separators, so ", " gives one dash.
    // Dashes of the text itself join such runs too.
    bool inRun = false;
    for (const QChar c : latin) {
        if (isSlugCharacter(c)) {
            slug += c;
            inRun = false;
        } else if (!inRun) {
            slug += u'-';
            inRun = true;
        }
    }
    return trimDashes(slug);
}

QString cutSlug(QStringView slug, qsizetype length)
{
    // The clamp turns a negative length into 0 and a too large one into the whole slug, as first()
    // requires a length within the view.
    QStringView cut = slug.first(std::clamp<qsizetype>(length, 0, slug.size()));
    while (cut.endsWith(u'-'))
        cut.chop(1);
    return cut.toString();
}

} // namespace quorl
