/*
 * Pins down the access rules of the loopback servers: which request headers are admitted, how long
 * tokens are, how request paths are logged and who can read the token file. The header and path
 * tests run tables of cases, and a failure prints the name of its case. The file test points
 * XDG_RUNTIME_DIR at a temporary directory, which changes the environment of the whole process
 * while the token is written.
 */
#include "http/access_token_file.h"
#include "http/loopback_access.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

HttpRequest requestWith(QList<std::pair<QByteArray, QByteArray>> headers)
{
    HttpRequest request;
    request.headers = std::move(headers);
    return request;
}

TEST(LoopbackAccess, ChecksHostThenOriginThenToken)
{
    const QByteArray token = QByteArrayLiteral("0123abcd");
    const QByteArray bearer = QByteArrayLiteral("Bearer 0123abcd");
    struct Case {
        const char* name;
        QList<std::pair<QByteArray, QByteArray>> headers;
        LoopbackRefusal expected;
    };
    // Each refused case has a single header wrong or missing, so the expected refusal names the
    // check that must catch it. The wrong token differs from the right one in its last character
    // only, and the prefix case stops after four of eight characters.
    const Case cases[] = {
        {"own address",
         {{"host", "127.0.0.1:8080"}, {"authorization", bearer}},
         LoopbackRefusal::None},
        {"localhost in any case",
         {{"host", "LocalHost:8080"}, {"authorization", bearer}},
         LoopbackRefusal::None},
        {"no host", {{"authorization", bearer}}, LoopbackRefusal::Host},
        {"no port", {{"host", "127.0.0.1"}, {"authorization", bearer}}, LoopbackRefusal::Host},
        {"other port",
         {{"host", "127.0.0.1:8081"}, {"authorization", bearer}},
         LoopbackRefusal::Host},
        {"rebound name",
         {{"host", "evil.example:8080"}, {"authorization", bearer}},
         LoopbackRefusal::Host},
        {"web page",
         {{"host", "127.0.0.1:8080"}, {"origin", "null"}, {"authorization", bearer}},
         LoopbackRefusal::Origin},
        {"no token", {{"host", "127.0.0.1:8080"}}, LoopbackRefusal::Token},
        {"wrong token",
         {{"host", "127.0.0.1:8080"}, {"authorization", "Bearer 0123abce"}},
         LoopbackRefusal::Token},
        {"token prefix",
         {{"host", "127.0.0.1:8080"}, {"authorization", "Bearer 0123"}},
         LoopbackRefusal::Token},
        {"other scheme",
         {{"host", "127.0.0.1:8080"}, {"authorization", "Basic 0123abcd"}},
         LoopbackRefusal::Token},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkLoopbackAccess(requestWith(c.headers), 8080, token), c.expected) << c.name;
    // Neither side has a token here, so a bare comparison of two empty values could match; the
    // request must still be refused.
    EXPECT_EQ(checkLoopbackAccess(requestWith({{"host", "127.0.0.1:8080"}}), 8080, QByteArray()),
              LoopbackRefusal::Token)
        << "an empty token admits nobody";
}

TEST(LoopbackAccess, TokensAreLongAndFresh)
{
    const QByteArray a = newAccessToken();
    EXPECT_EQ(a.size(), 64);
    EXPECT_NE(a, newAccessToken());
    EXPECT_TRUE(equalInConstantTime(a, a));
    // The first 63 characters agree, so only the difference in length can make this false.
    EXPECT_FALSE(equalInConstantTime(a, a.left(63)));
}

TEST(LoopbackAccess, LoggedPathsShowTheServersOwnRoutesAndOnlyTheShapeOfOthers)
{
    const QString token = QString::fromLatin1(newAccessToken());
    QString tokenInPieces;
    // Cuts the 64 characters at 0, 15, 30, 45 and 60, giving four pieces of 15 and one of 4. With
    // a slash before each, the path has 5 segments and 64 + 5 = 69 characters.
    for (qsizetype at = 0; at < token.size(); at += 15)
        tokenInPieces += u'/' + token.mid(at, 15);
    const QStringList routes{QStringLiteral("/screenshot"), QStringLiteral("/tap")};
    struct Case {
        const char* name;
        QString path;
        QString logged;
    };
    // Only a path equal to a route is logged as it stands: "/tap/x" begins with one and is still
    // reduced to counts. Slashes count as characters but not as segments, so "/tap/Bearer " plus
    // the token gives 12 + 64 = 76 characters in 2 segments. The escape and line breaks count as
    // one character each.
    const Case cases[] = {
        {"a route", QStringLiteral("/screenshot"), QStringLiteral("/screenshot")},
        {"a route with more after it", QStringLiteral("/tap/x"),
         QStringLiteral("a path of 2 segments and 6 characters")},
        {"a token as the path", u'/' + token,
         QStringLiteral("a path of 1 segment and 65 characters")},
        {"a token in pieces shorter than any run", tokenInPieces,
         QStringLiteral("a path of 5 segments and 69 characters")},
        {"a token after a route", QStringLiteral("/tap/Bearer ") + token,
         QStringLiteral("a path of 2 segments and 76 characters")},
        {"escape and line breaks", QStringLiteral("/a\x1b[2J\r\nfake line"),
         QStringLiteral("a path of 1 segment and 17 characters")},
        {"the root", QStringLiteral("/"), QStringLiteral("a path of 0 segments and 1 character")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loggablePath(c.path, routes), c.logged) << c.name;
}

TEST(AccessTokenFile, IsReadableByTheUserAlone)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const Result<QString> path = writeAccessTokenFile(QStringLiteral("test.token"), "secret");
    // The second text is one character shorter than the first, so a write that left the old tail
    // in place would read back as "fresht".
    const Result<QString> again = writeAccessTokenFile(QStringLiteral("test.token"), "fresh");
    // Put back ahead of the assertions, because a failing ASSERT leaves the test at once and later
    // tests would see a directory that QTemporaryDir has removed.
    qputenv("XDG_RUNTIME_DIR", previous);
    ASSERT_TRUE(path.has_value()) << path.error().message.toStdString();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*path, runtime.path() + QStringLiteral("/quorl/test.token"));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("fresh"));
    // Owner, group and other bits; Qt's "user" bits repeat the owner's for the running user.
    const QFileDevice::Permissions modeBits = QFileDevice::Permissions::fromInt(0x7077);
    // The file must have mode 0600 and its directory 0700, where the owner needs the execute bit
    // to reach the entries.
    EXPECT_EQ(QFileInfo(*path).permissions() & modeBits,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QFile::permissions(runtime.path() + QStringLiteral("/quorl")) & modeBits,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    removeAccessTokenFile(*path);
    EXPECT_FALSE(QFile::exists(*path));
}

} // namespace
} // namespace quorl
