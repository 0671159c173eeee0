// The editor's own documents take their colours from the interface theme by name: a name the
// theme lacks gives no colour at all, so a focus mark drawn with it never shows. Every colour a
// sealed document names is in both the dark and the light theme.

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace quorl {
namespace {

QString editorUiPath(const QString& relative)
{
    return QStringLiteral(QUORL_EDITOR_UI_DIR "/") + relative;
}

QJsonObject themeColours(const QString& name)
{
    QFile file(editorUiPath(u"data/theme/"_qs + name + u".json"_qs));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object().value(u"colors"_qs).toObject();
}

// Each colour name the documents use, with the first document that uses it.
std::map<QString, QString> namedColours()
{
    static const QRegularExpression reference(u"theme\\.colors\\.(\\w+)"_qs);
    std::map<QString, QString> names;
    QDirIterator documents(editorUiPath(u"quorl"_qs), {u"*.quorl"_qs}, QDir::Files,
                           QDirIterator::Subdirectories);
    while (documents.hasNext()) {
        const QString path = documents.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = reference.globalMatch(text); match.hasNext();)
            names.emplace(match.next().captured(1), path);
    }
    return names;
}

TEST(InterfaceThemeTest, EveryColourTheDocumentsNameIsInBothThemes)
{
    const std::map<QString, QString> names = namedColours();
    ASSERT_GT(names.size(), 10u) << "the documents were not found";
    for (const QString& theme : {u"dark"_qs, u"light"_qs}) {
        const QJsonObject colours = themeColours(theme);
        QStringList missing;
        for (const auto& [name, firstUse] : names) {
            if (!colours.contains(name))
                missing << name + u" (" + firstUse.section(u'/', -2) + u')';
        }
        EXPECT_TRUE(missing.isEmpty())
            << theme.toStdString() << " lacks " << missing.join(u", "_qs).toStdString();
    }
}

} // namespace
} // namespace quorl
