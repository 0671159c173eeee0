#pragma once

// The one entry point of in-process agents into the editor's tools: "quorl_" tools go to the
// embedded tool service, and a few host tools run here — reading, editing and writing the
// project's text files, listing a folder, running an approved shell command in the project and
// capturing the live preview. A write to a markup source answers with that file's findings.
//
// Every path an agent gives is resolved inside the agents' working root (links and ".." that lead
// out are refused). Made by the editor plug-in, handed to the agent as its tool invoker; engine
// thread only.

#include "editor/host_shell.h"

#include "agent_model/agent_types.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class EditorAgentToolInvoker {
public:
    struct Functions {
        // PNG bytes of the live preview; none when nothing is rendered.
        std::function<Task<std::optional<QByteArray>>(double pixelRatio)> capturePreview;
        // A tool result map; none when no tool knows the name.
        std::function<Task<std::optional<Value>>(QString name, Value args)> callTool;
        // The agents' working root; none without a project or home session.
        std::function<std::optional<QString>()> projectRoot;
        // Stores a captured PNG and answers its path.
        std::function<Result<QString>(QByteArray png)> writePng;
        // Writes a file of the project (through the code editor when it holds it).
        std::function<Task<Result<void>>(QString path, QString text)> writeFile;
        // The editor's text of the file (unsaved text first); none when it cannot be read.
        std::function<std::optional<QString>(QString path)> readFile;
        // The file's errors and warnings, one line each; the path is project-relative with "/".
        std::function<Task<QStringList>(QString relativePath)> findingsFor;
        // Asks the person whether the agent may run the tool with this input: "allow" or
        // anything else.
        std::function<Task<QString>(QString tool, Value input)> approve;
    };
    struct Options {
        ShellLimits shell;
        // The environment commands start from (secrets are dropped from it).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    };

    explicit EditorAgentToolInvoker(Functions functions);
    EditorAgentToolInvoker(Functions functions, Options options);

    [[nodiscard]] Task<AgentToolInvocationResult> invoke(QString name, Value args);

private:
    Functions m_functions;
    Options m_options;
};

// The host tools' function schemas, {"type": "function", "function": {...}}: read_file,
// edit_file, write_file, list_directory, run_shell, capture_preview.
[[nodiscard]] ValueList editorHostToolSchemas();

// The text of a tool result map: its text items joined, images as "[image <type>]".
[[nodiscard]] AgentToolInvocationResult flattenToolResult(const Value& result);

// Where captured previews go: a folder of this process only (0700, unpredictable name), made at
// the first capture and removed with the object.
class PreviewCaptureFolder {
public:
    [[nodiscard]] Result<QString> writePng(const QByteArray& png);

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    int m_sequence = 0;
};

} // namespace quorl
