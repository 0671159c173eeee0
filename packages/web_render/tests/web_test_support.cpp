/*
 * Gives the web renderer's tests their common set-up: markup turned into mounted elements,
 * ready-made ambient inputs and a check of a script against ES2020. parse() keeps the root in
 * m_root, from which top() reads, so parse() has to run before top(); object() does both in that
 * order. The syntax check uses none of this state and works through a Node.js process.
 */
#include "web_test_support.h"

#include "element_parser/functions/builtin_functions.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "fs/files.h"
#include "web_render/element_read.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quorl::testing {

std::optional<QString> es2020SyntaxProblem(const QString& script)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.js"));
    if (!writeTextFileAtomically(path, script))
        return QStringLiteral("cannot write ") + path;
    // The environment variable replaces the default tools folder.
    const QString tools =
        qEnvironmentVariable("QUORL_WEB_TOOLS", QStringLiteral("/opt/quorl/webcheck"));
    QProcess node;
    // With -e there is no script file among the arguments, so argv[1] is the tools folder and
    // argv[2] the script. Resolving from that folder's package.json finds acorn whatever the
    // working directory is. A syntax error is thrown uncaught, which gives a non-zero exit code
    // and the message on standard error.
    node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
               {QStringLiteral("-e"),
                QStringLiteral("const acorn = require(require('module').createRequire("
                               "process.argv[1] + '/package.json').resolve('acorn')); "
                               "acorn.parse(require('fs').readFileSync(process.argv[2], 'utf8'), "
                               "{ecmaVersion: 2020});"),
                tools, path});
    if (!node.waitForFinished(30000) || node.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("node did not finish");
    if (node.exitCode() != 0)
        return QString::fromUtf8(node.readAllStandardError());
    return std::nullopt;
}

WebTest::WebTest()
{
    registerBuiltinExpressionFunctions();
}

QuorlWebAmbientInputs WebTest::inputsWithPrimaryColour()
{
    QuorlWebAmbientInputs inputs;
    Value light = Value::map();
    Value colours = Value::map();
    // Each inner map is filled before it goes into the outer one, so the result does not depend on
    // whether inserting copies it.
    colours.toMap()->insert(Value(u"primary"), Value(u"#6750A4"));
    light.toMap()->insert(Value(u"colors"), colours);
    inputs.light = light;
    return inputs;
}

std::shared_ptr<QuorlRootElement> WebTest::parse(const QString& markup)
{
    m_root = QuorlElementParser::fromString(markup);
    // A failed mount marks the test as failed but does not stop it; the root is still returned.
    EXPECT_TRUE(mountSubtree(m_root).has_value());
    return m_root;
}

QuorlElementRef WebTest::top(std::size_t index) const
{
    const std::vector<QuorlElementRef> children = m_root->childElements();
    // An index past the end gives null, so callers that dereference the result need the element to
    // exist.
    return index < children.size() ? children[index] : nullptr;
}

QuorlElementRef WebTest::object(const QString& markup, const QString& name)
{
    // This replaces the root of an earlier parse(), and the markup must hold at least one
    // top-level element.
    parse(markup);
    return ElementRead::objAt(*top(), name);
}

} // namespace quorl::testing
