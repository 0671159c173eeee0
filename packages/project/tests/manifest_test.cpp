/*
 * Checks how project.json is read and saved again. Table cases push small texts through
 * ProjectManifest::fromJson and encodeProjectManifest and compare the saved text exactly; a full
 * manifest must come back byte for byte. Rule violations have to yield a fixed error kind and
 * message. The remaining tests cover the value types a manifest is made of: copies that change one
 * field, lookup of a configuration by name, git settings, and matching a linked project to a
 * server address.
 */
#include "project/json_document.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using project_test::compactJson;
using project_test::jsonObject;

// The text the manifest is saved as after reading `input`.
QString roundTrip(const QString& input)
{
    // The input must hold a JSON object, because the result of jsonObject is dereferenced at once.
    // Texts that hold something else are tested through decodeProjectManifest instead.
    const Result<ProjectManifest> manifest = ProjectManifest::fromJson(*jsonObject(input));
    // EXPECT records the failure but does not leave the function, so the explicit return below is
    // what keeps the manifest from being read after an error.
    EXPECT_TRUE(manifest.has_value()) << (manifest ? "" : manifest.error().message.toStdString());
    if (!manifest)
        return {};
    // A failed encode becomes an empty text. Each expected text has content, so the caller's
    // comparison then fails as well.
    return encodeProjectManifest(*manifest).value_or(QString());
}

// Pins down which values count as absent. The configurations key is written even when its list is
// empty and an empty docs list is kept, but an empty domains list is left out. Blank titles, a
// design width of zero or less, and a git value that is not an object disappear without an error.
TEST(ProjectManifest, GoldenRoundTrips)
{
    struct Case {
        const char* name;
        const char16_t* input;
        // The exact file text: two-space indentation, known keys in a fixed order, and a line
        // break after the closing brace.
        const char16_t* saved;
    };
    // Numbers follow different rules by field. A minRuntime of 3.9 becomes 3 and -2.7 becomes -2,
    // so the fraction is cut off and not rounded down. An update interval of 0 and a window of
    // 0.5, which truncates to 0, leave nothing to save, and the whole update object goes; an empty
    // policy text is enough to keep it. A brand kit revision of 2.5 is dropped, not cut to 2. In
    // the git policy "Squash" does not match because of its capital letter, so integration falls
    // back to rebase.
    const Case cases[] = {
        {"empty object", u"{}", u"{\n  \"configurations\": []\n}\n"},
        {"schema version 2 stays", u"{\"schemaVersion\": 2}",
         u"{\n  \"schemaVersion\": 2,\n  \"configurations\": []\n}\n"},
        {"schema version 1 is not written", u"{\"schemaVersion\": 1, \"title\": \"A\"}",
         u"{\n  \"title\": \"A\",\n  \"configurations\": []\n}\n"},
        {"domains normalised, deduplicated, in first-seen order",
         u"{\"domains\": [\"Shop.Example.COM.\", \"  shop.example.com \", \"\", 5, "
         u"\"b.example.org\"]}",
         u"{\n  \"configurations\": [],\n  \"domains\": [\n    \"shop.example.com\",\n"
         u"    \"b.example.org\"\n  ]\n}\n"},
        {"empty domains are not written", u"{\"domains\": []}",
         u"{\n  \"configurations\": []\n}\n"},
        {"design width of 0 is absent", u"{\"designWidth\": 0}",
         u"{\n  \"configurations\": []\n}\n"},
        {"negative design width is absent", u"{\"designWidth\": -3.5}",
         u"{\n  \"configurations\": []\n}\n"},
        {"integer design width is written as a real number", u"{\"designWidth\": 390}",
         u"{\n  \"designWidth\": 390.0,\n  \"configurations\": []\n}\n"},
        {"empty docs stay present", u"{\"docs\": []}",
         u"{\n  \"docs\": [],\n  \"configurations\": []\n}\n"},
        {"docs drop empty texts and numbers",
         u"{\"docs\": [\"README.md\", \"\", 3, \"docs/a.md\"]}",
         u"{\n  \"docs\": [\n    \"README.md\",\n    \"docs/a.md\"\n  ],\n  \"configurations\": "
         u"[]\n}\n"},
        {"blank title is absent", u"{\"title\": \"   \"}", u"{\n  \"configurations\": []\n}\n"},
        {"title trimmed, version and entry kept as written",
         u"{\"entry\": \" quorl/app.quorl\", \"version\": \" 1.0 \", \"title\": \"  Shop  \"}",
         u"{\n  \"title\": \"Shop\",\n  \"version\": \" 1.0 \",\n  \"entry\": \" "
         u"quorl/app.quorl\",\n"
         u"  \"configurations\": []\n}\n"},
        {"mistyped optional texts are absent", u"{\"title\": 5, \"version\": \"\", \"entry\": []}",
         u"{\n  \"configurations\": []\n}\n"},
        {"min runtime is truncated", u"{\"minRuntime\": 3.9}",
         u"{\n  \"configurations\": [],\n  \"minRuntime\": 3\n}\n"},
        {"negative min runtime truncates towards zero", u"{\"minRuntime\": -2.7}",
         u"{\n  \"configurations\": [],\n  \"minRuntime\": -2\n}\n"},
        {"empty git object gets every default", u"{\"git\": {}}",
         u"{\n  \"configurations\": [],\n  \"git\": {\n    \"defaultBranch\": \"main\",\n"
         u"    \"policy\": {\n      \"flow\": \"trunk\",\n      \"integration\": \"rebase\",\n"
         u"      \"featurePrefix\": \"feature/\",\n      \"requireUpToDateBeforePush\": true,\n"
         u"      \"autoCommitOnCloudPublish\": false,\n      \"protectMain\": true,\n"
         u"      \"deleteBranchOnFinish\": true,\n      \"pushOnCommit\": true\n    }\n  }\n}\n"},
        {"git policy values and case-sensitive integration",
         u"{\"git\": {\"remote\": \"git@host:a/b.git\", \"defaultBranch\": \"\", \"policy\": "
         u"{\"flow\": \"gitflow\", \"integration\": \"Squash\", \"featurePrefix\": \"\", "
         u"\"protectMain\": \"no\", \"pushOnCommit\": false}}}",
         u"{\n  \"configurations\": [],\n  \"git\": {\n    \"remote\": \"git@host:a/b.git\",\n"
         u"    \"defaultBranch\": \"main\",\n    \"policy\": {\n      \"flow\": \"gitflow\",\n"
         u"      \"integration\": \"rebase\",\n      \"featurePrefix\": \"\",\n"
         u"      \"requireUpToDateBeforePush\": true,\n      \"autoCommitOnCloudPublish\": false,\n"
         u"      \"protectMain\": true,\n      \"deleteBranchOnFinish\": true,\n"
         u"      \"pushOnCommit\": false\n    }\n  }\n}\n"},
        {"git that is not an object is absent", u"{\"git\": \"main\"}",
         u"{\n  \"configurations\": []\n}\n"},
        {"update with 0 and 0.5 disappears",
         u"{\"update\": {\"intervalMinutes\": 0, \"applyWindowMs\": 0.5}}",
         u"{\n  \"configurations\": []\n}\n"},
        {"update with only an empty policy stays", u"{\"update\": {\"policy\": \"\"}}",
         u"{\n  \"configurations\": [],\n  \"update\": {\n    \"policy\": \"\"\n  }\n}\n"},
        {"update numbers truncated",
         u"{\"update\": {\"intervalMinutes\": 15.9, \"applyWindowMs\": 60000, \"policy\": 3}}",
         u"{\n  \"configurations\": [],\n  \"update\": {\n    \"intervalMinutes\": 15,\n"
         u"    \"applyWindowMs\": 60000\n  }\n}\n"},
        {"brand kit revision with a fraction is dropped",
         u"{\"brandKit\": {\"uid\": \"kit-1\", \"revision\": 2.5, \"host\": "
         u"\"https://p.example\"}}",
         u"{\n  \"configurations\": [],\n  \"brandKit\": {\n    \"uid\": \"kit-1\",\n"
         u"    \"host\": \"https://p.example\"\n  }\n}\n"},
        {"brand kit with an empty uid is absent",
         u"{\"brandKit\": {\"uid\": \"\", \"revision\": 2}}", u"{\n  \"configurations\": []\n}\n"},
        {"remote keeps empty texts, drops nothing it reads",
         u"{\"remote\": {\"contentBaseUrl\": \"https://c.example\", \"projectId\": \"p1\", "
         u"\"name\": \"\", \"orgId\": null}}",
         u"{\n  \"configurations\": [],\n  \"remote\": {\n    \"projectId\": \"p1\",\n"
         u"    \"name\": \"\",\n    \"contentBaseUrl\": \"https://c.example\"\n  }\n}\n"},
        {"remote without project id is absent", u"{\"remote\": {\"projectId\": \"\", \"slug\": 3}}",
         u"{\n  \"configurations\": []\n}\n"},
        {"theme and locales in their written forms",
         u"{\"locales\": \"ru\", \"theme\": {\"light\": \"data/theme/t.json\", \"dark\": "
         u"\"data/theme/t.json\"}}",
         u"{\n  \"theme\": \"data/theme/t.json\",\n  \"locales\": {\n    \"default\": \"ru\"\n  "
         u"},\n"
         u"  \"configurations\": []\n}\n"},
        {"null values read as absent",
         u"{\"schemaVersion\": null, \"configurations\": null, \"designWidth\": null, \"docs\": "
         u"null, "
         u"\"domains\": null, \"minRuntime\": null}",
         u"{\n  \"configurations\": []\n}\n"},
        {"keys of other tools are kept after the known ones",
         u"{\"$schema\": \"https://quorl.dev/project.json\", \"title\": \"A\", \"cloud\": "
         u"{\"region\": \"eu\"}}",
         u"{\n  \"title\": \"A\",\n  \"configurations\": [],\n"
         u"  \"$schema\": \"https://quorl.dev/project.json\",\n  \"cloud\": {\n"
         u"    \"region\": \"eu\"\n  }\n}\n"},
    };
    // Converting both sides to std::string lets gtest print a readable difference when texts of
    // several lines do not match.
    for (const Case& c : cases)
        EXPECT_EQ(roundTrip(QString::fromUtf16(c.input)).toStdString(),
                  QString::fromUtf16(c.saved).toStdString())
            << c.name;
}

// Fills the optional parts of a manifest together, which the small cases above do one at a time,
// so that their order relative to each other is checked too.
TEST(ProjectManifest, FullManifestReadsBackToTheSameBytes)
{
    // The raw string starts at the opening brace and ends with one line break, just like a saved
    // file, so edits must keep the key order and indentation. The five git policy switches are
    // each the opposite of their default; a switch that was not read would come back with its
    // default and break the comparison. The nested list mixes 1, 2.5, null and true to show that
    // settings keep their number forms and nulls.
    const QString golden = QStringLiteral(R"({
  "schemaVersion": 3,
  "title": "Кофейня «Зерно»",
  "version": "2.1.0",
  "entry": "quorl/main.quorl",
  "docs": [
    "docs/readme.md"
  ],
  "theme": {
    "light": "data/theme/light.json",
    "dark": "data/theme/dark.json"
  },
  "locales": {
    "default": "ru"
  },
  "designWidth": 390.5,
  "configurations": [
    {
      "name": "shop_android",
      "target": "android",
      "artifact": "aab",
      "plugins": [
        "camera"
      ],
      "permissions": [
        "INTERNET"
      ],
      "settings": {
        "appName": "Зерно",
        "nested": {
          "list": [
            1,
            2.5,
            null,
            true
          ]
        }
      }
    },
    {
      "name": "shop_web",
      "target": "web",
      "kind": "website",
      "entry": "quorl/site.quorl",
      "theme": {
        "dark": "data/theme/site-dark.json"
      },
      "locales": {
        "default": "en"
      },
      "pages": {
        "index": "quorl/site.quorl",
        "about": "quorl/about.quorl"
      },
      "settings": {
        "origin": "https://zerno.example/"
      }
    }
  ],
  "domains": [
    "zerno.example"
  ],
  "remote": {
    "projectId": "p-42",
    "orgId": "org-7",
    "host": "https://platform.quorl.dev",
    "name": "Зерно",
    "slug": "zerno",
    "contentBaseUrl": "https://content.quorl.dev/p-42"
  },
  "brandKit": {
    "uid": "kit-9",
    "revision": 4,
    "projectId": "p-kits",
    "host": "https://platform.quorl.dev"
  },
  "minRuntime": 12,
  "update": {
    "policy": "background",
    "intervalMinutes": 30,
    "applyWindowMs": 5000
  },
  "git": {
    "remote": "https://git.example/zerno.git",
    "defaultBranch": "trunk",
    "policy": {
      "flow": "trunk",
      "integration": "squash",
      "featurePrefix": "feat/",
      "requireUpToDateBeforePush": false,
      "autoCommitOnCloudPublish": true,
      "protectMain": false,
      "deleteBranchOnFinish": false,
      "pushOnCommit": false
    }
  }
}
)");
    // The comparison is on UTF-8 bytes, so the Cyrillic texts must be saved as they are and not as
    // escape sequences.
    EXPECT_EQ(roundTrip(golden).toStdString(), golden.toStdString());
    project_test::expectIndependentJsonRoundTrip(golden, QStringLiteral("the full manifest"));
}

// Covers the values that must stop the read, in contrast to the mistyped optional values that the
// round trips above let disappear.
TEST(ProjectManifest, BrokenRulesFailWithTheKeyInTheMessage)
{
    struct Case {
        const char* name;
        const char16_t* input;
        // In these cases project.format goes with broken top-level shapes and incomplete
        // configurations, while project.type goes with mistyped texts inside remote and brandKit
        // and with a bad minRuntime.
        const char* kind;
        // Compared word for word, so rewording an error in the reader means updating this table as
        // well.
        const char16_t* message;
    };
    // A schema version of 2.0 is refused although its value is whole: the number has to be written
    // as an integer. A minRuntime of 1e300 is a number but too large to convert, so it gets its
    // own message. In the last case three keys are wrong and domains comes first in the text, yet
    // schemaVersion is reported, so the reader's own order of checks decides and not the order in
    // the file.
    const Case cases[] = {
        {"schema version as text", u"{\"schemaVersion\": \"2\"}", "project.format",
         u"project.json: \"schemaVersion\" must be an integer."},
        {"schema version with a fraction part", u"{\"schemaVersion\": 2.0}", "project.format",
         u"project.json: \"schemaVersion\" must be an integer."},
        {"configurations as an object", u"{\"configurations\": {}}", "project.format",
         u"project.json: \"configurations\" must be a list."},
        {"second configuration is a text",
         u"{\"configurations\": [{\"name\": \"a\", \"target\": \"web\"}, \"b\"]}", "project.format",
         u"project.json: each configuration must be an object."},
        {"configuration without name", u"{\"configurations\": [{\"target\": \"web\"}]}",
         "project.format", u"Configuration is missing a non-empty \"name\"."},
        {"configuration with an empty target",
         u"{\"configurations\": [{\"name\": \"shop_web\", \"target\": \"\"}]}", "project.format",
         u"Configuration \"shop_web\" is missing a non-empty \"target\"."},
        {"design width as text", u"{\"designWidth\": \"390\"}", "project.format",
         u"project.json: \"designWidth\" must be a number."},
        {"docs as text", u"{\"docs\": \"README.md\"}", "project.format",
         u"project.json: \"docs\" must be a list of paths."},
        {"domains as a single text", u"{\"domains\": \"a.example\"}", "project.format",
         u"project.json: \"domains\" must be a list of host names."},
        {"remote slug as a number", u"{\"remote\": {\"projectId\": \"p\", \"slug\": 5}}",
         "project.type", u"project.json: \"slug\" must be a string, got int."},
        {"brand kit host as a list", u"{\"brandKit\": {\"uid\": \"k\", \"host\": []}}",
         "project.type", u"project.json: \"host\" must be a string, got List."},
        {"min runtime as text", u"{\"minRuntime\": \"3\"}", "project.type",
         u"project.json: \"minRuntime\" must be a number, got String."},
        {"min runtime out of range", u"{\"minRuntime\": 1e300}", "project.type",
         u"project.json: \"minRuntime\" is out of range."},
        {"the first broken rule wins",
         u"{\"domains\": \"x\", \"schemaVersion\": \"1\", \"designWidth\": \"w\"}",
         "project.format", u"project.json: \"schemaVersion\" must be an integer."},
    };
    for (const Case& c : cases) {
        const Result<ProjectManifest> manifest =
            ProjectManifest::fromJson(*jsonObject(QString::fromUtf16(c.input)));
        // The next two lines read the error, which exists only after a failure, so the test has to
        // stop here if the input was accepted.
        ASSERT_FALSE(manifest.has_value()) << c.name;
        EXPECT_EQ(manifest.error().kind, QString::fromLatin1(c.kind)) << c.name;
        EXPECT_EQ(manifest.error().message, QString::fromUtf16(c.message)) << c.name;
    }
}

TEST(ProjectManifest, DecodingATextThatIsNotAnObjectFails)
{
    // An empty list is valid JSON, so the refusal comes from the manifest reader, which wants an
    // object at the top. The text below breaks off after a key and is refused earlier, as a syntax
    // error.
    const Result<ProjectManifest> list = decodeProjectManifest(u"[]");
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error().message, QStringLiteral("project.json must hold a JSON object."));
    EXPECT_EQ(decodeProjectManifest(u"{\"title\": ").error().kind, QStringLiteral("json.syntax"));
}

TEST(ProjectManifest, CopiesReplaceOneFieldAndKeepTheRest)
{
    // The input is built for the checks below: two configurations share the name "a" to test
    // lookup, "extra" is a key the manifest does not know, and the empty git object must come out
    // filled with defaults.
    const Result<ProjectManifest> manifest = decodeProjectManifest(
        u"{\"title\": \"Shop\", \"remote\": {\"projectId\": \"p\"}, \"minRuntime\": 2, "
        u"\"brandKit\": {\"uid\": \"k\"}, \"git\": {}, \"extra\": 1, "
        u"\"configurations\": [{\"name\": \"a\", \"target\": \"web\"}, "
        u"{\"name\": \"a\", \"target\": \"ios\"}]}");
    // The manifest is dereferenced from here on, so a failed decode must end the test.
    ASSERT_TRUE(manifest.has_value());

    // An empty optional passed here means "remove the link", not "leave it as it is".
    const ProjectManifest unlinked = manifest->withRemote(std::nullopt);
    EXPECT_FALSE(unlinked.remote.has_value());
    EXPECT_EQ(unlinked.title, QStringLiteral("Shop"));
    // Comparing the whole JSON shows that remote is the one thing gone. The unknown key survives
    // the copy and still comes last, after the known ones.
    EXPECT_EQ(
        compactJson(unlinked.toJson()),
        QStringLiteral("{\"title\":\"Shop\",\"configurations\":[{\"name\":\"a\",\"target\":"
                       "\"web\"},{\"name\":\"a\",\"target\":\"ios\"}],\"brandKit\":{\"uid\":"
                       "\"k\"},\"minRuntime\":2,\"git\":{\"defaultBranch\":\"main\",\"policy\":"
                       "{\"flow\":\"trunk\",\"integration\":\"rebase\",\"featurePrefix\":"
                       "\"feature/\",\"requireUpToDateBeforePush\":true,"
                       "\"autoCommitOnCloudPublish\":false,\"protectMain\":true,"
                       "\"deleteBranchOnFinish\":true,\"pushOnCommit\":true}},\"extra\":1}"));

    EXPECT_FALSE(manifest->withBrandKit(std::nullopt).brandKit.has_value());
    EXPECT_FALSE(manifest->withGit(std::nullopt).git.has_value());
    EXPECT_EQ(manifest->withMinRuntime(7).minRuntime, 7);
    // Changing the minimum runtime must leave the link to the remote project equal to what it was.
    EXPECT_EQ(manifest->withMinRuntime(7).remote, manifest->remote);
    // Configurations behave differently from the title when copyWith gets no fields: the list
    // comes back empty while the title is carried over. Code that copies a manifest and wants to
    // keep its configurations must pass them in.
    EXPECT_TRUE(manifest->copyWith({}).configurations.empty());
    EXPECT_EQ(manifest->copyWith({}).title, QStringLiteral("Shop"));

    const BuildConfiguration* first = manifest->configurationByName(u"a");
    // A null pointer stands for "no such configuration", so it has to be ruled out before the
    // target is read.
    ASSERT_NE(first, nullptr);
    // Names need not be unique in a manifest. The lookup returns the earlier entry, the web one,
    // and the ios entry of the same name cannot be reached this way.
    EXPECT_EQ(first->target, QStringLiteral("web")) << "the first of two with the same name";
    // The lookup is case-sensitive: "A" does not find "a".
    EXPECT_EQ(manifest->configurationByName(u"A"), nullptr);
}

TEST(ProjectGit, CopiesAndRemote)
{
    ProjectGit git;
    git.remote = QStringLiteral("git@host:a.git");
    // A field left unset in the argument means "keep the old value", so an absent remote cannot
    // ask for removal. That is what withoutRemote is for.
    const ProjectGit renamed = git.copyWith({.defaultBranch = QStringLiteral("trunk")});
    EXPECT_EQ(renamed.remote, git.remote) << "copyWith cannot clear the remote";
    EXPECT_EQ(renamed.defaultBranch, QStringLiteral("trunk"));
    EXPECT_TRUE(renamed.hasRemote());
    EXPECT_FALSE(renamed.withoutRemote().hasRemote());
    EXPECT_NE(renamed, git);
    // Taking the remote away and putting the same one back gives an equal value, so neither step
    // disturbs the changed branch name.
    EXPECT_EQ(renamed.withoutRemote().copyWith({.remote = git.remote}), renamed);

    // Only flow is given, so the other fields take their defaults. The text "x" is kept as read
    // and not replaced by the default "trunk".
    const GitPolicy policy = GitPolicy::fromJson(jsonObject(QStringLiteral("{\"flow\": \"x\"}")));
    const GitPolicy changed = policy.copyWith({.integration = GitIntegration::merge});
    EXPECT_EQ(changed.flow, QStringLiteral("x")) << "flow is always carried over";
    EXPECT_EQ(changed.integration, GitIntegration::merge);
    // The two sides are built by separate calls, which checks the rule that hash containers depend
    // on: equal values must have equal hashes.
    EXPECT_EQ(qHash(changed), qHash(policy.copyWith({.integration = GitIntegration::merge})));
    EXPECT_NE(changed, policy);
}

// Checks that two addresses match when scheme, host and port agree, whatever the letter case,
// surrounding spaces or path.
TEST(ProjectRemote, IsOnComparesTheServerPartOfAddresses)
{
    ProjectRemote remote;
    remote.projectId = QStringLiteral("p");
    remote.host = QStringLiteral("https://platform.quorl.dev");
    struct Case {
        std::optional<QString> server;
        // The expected answer for the remote set up above, whose host uses https and names no
        // port.
        bool on;
    };
    // The first address matches because letter case is ignored, 443 is the default port of https
    // and the path does not count. Port 8443 and plain http each name a different server. An
    // address without a scheme does not match even though the host name is the same.
    const Case cases[] = {
        {QStringLiteral("HTTPS://Platform.Quorl.DEV:443/"), true},
        {QStringLiteral("  https://platform.quorl.dev/api  "), true},
        {QStringLiteral("https://platform.quorl.dev:8443"), false},
        {QStringLiteral("http://platform.quorl.dev"), false},
        {QStringLiteral("platform.quorl.dev"), false},
        {std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(remote.isOn(c.server), c.on)
            << c.server.value_or(QStringLiteral("(absent)")).toStdString();

    ProjectRemote local = remote;
    local.host = QStringLiteral("http://localhost:8080");
    EXPECT_TRUE(local.isOn(QStringLiteral("http://LOCALHOST:8080/")));
    // Plain http without a port means port 80, which is not the 8080 stored in the remote.
    EXPECT_FALSE(local.isOn(QStringLiteral("http://localhost")));

    // A remote without a host matches only a server value that yields no address either. An absent
    // value and a text that is not an address both count as that, while a real address does not.
    ProjectRemote hostless = remote;
    hostless.host.reset();
    EXPECT_TRUE(hostless.isOn(std::nullopt));
    EXPECT_TRUE(hostless.isOn(QStringLiteral("not an address")));
    EXPECT_FALSE(hostless.isOn(QStringLiteral("https://platform.quorl.dev")));
    // The two remotes differ only in their host, so different hashes show that the host takes part
    // in the hash.
    EXPECT_NE(qHash(hostless), qHash(remote));
}

} // namespace
} // namespace quorl
