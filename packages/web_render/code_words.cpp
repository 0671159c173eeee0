/*
 * Holds two fixed word tables and picks one by the language part of a locale. Each table is a
 * function-local static, built on first use and then shared by reference. Both list the same note
 * keys in the same order; a key added to one has to be added to the other, or that note is absent
 * in one language.
 */
#include "web_render/code_words.h"

namespace quorl {

namespace {

const WebCodeWords& english()
{
    // Filled by position: the three button labels, the result title, then the notes. The first
    // four have the same type, so reordering the struct's fields would swap words without a
    // compile error.
    static const WebCodeWords words{
        QStringLiteral("Copy"),
        QStringLiteral("Copied"),
        QStringLiteral("Run"),
        QStringLiteral("Result"),
        {
            {QStringLiteral("consent"),
             QStringLiteral("Running an example needs your consent to cookies.")},
            {QStringLiteral("tooLong"), QStringLiteral("The example is too long to run here.")},
            {QStringLiteral("tooWide"),
             QStringLiteral("The example unfolds into too many elements to run here.")},
            {QStringLiteral("tooBig"), QStringLiteral("The result is too large to show.")},
            {QStringLiteral("timedOut"), QStringLiteral("The example took too long to build.")},
            {QStringLiteral("tooMany"), QStringLiteral("Too many runs — try again in a minute.")},
            {QStringLiteral("busy"), QStringLiteral("The server is busy — try again in a moment.")},
            {QStringLiteral("failed"), QStringLiteral("Could not run the example.")},
        }};
    return words;
}

const WebCodeWords& russian()
{
    static const WebCodeWords words{
        QStringLiteral("Скопировать"),
        QStringLiteral("Скопировано"),
        QStringLiteral("Запустить"),
        QStringLiteral("Результат"),
        {
            {QStringLiteral("consent"),
             QStringLiteral("Чтобы запустить пример, нужно согласие на cookies.")},
            {QStringLiteral("tooLong"),
             QStringLiteral("Пример слишком длинный, чтобы запустить его здесь.")},
            {QStringLiteral("tooWide"),
             QStringLiteral("Пример разворачивается в слишком много элементов, чтобы запустить "
                            "его здесь.")},
            {QStringLiteral("tooBig"),
             QStringLiteral("Результат слишком большой, чтобы его показать.")},
            {QStringLiteral("timedOut"), QStringLiteral("Пример собирался слишком долго.")},
            {QStringLiteral("tooMany"),
             QStringLiteral("Слишком много запусков — попробуйте через минуту.")},
            {QStringLiteral("busy"), QStringLiteral("Сервер занят — попробуйте чуть позже.")},
            {QStringLiteral("failed"), QStringLiteral("Не удалось запустить пример.")},
        }};
    return words;
}

} // namespace

const WebCodeWords& WebCodeWords::of(const std::optional<QString>& locale)
{
    // An absent locale becomes the empty text, which is not "ru" and so ends in English.
    const QString text = locale.value_or(QString());
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'-' || text.at(i) == u'_') {
            end = i;
            break;
        }
    }
    // The comparison is exact: "ru-RU" and "ru_RU" are cut at index 2 and give Russian, while "RU"
    // and "rus" give English.
    return text.left(end) == u"ru" ? russian() : english();
}

} // namespace quorl
