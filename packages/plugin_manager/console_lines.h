#pragma once

// Where the start-up lines ("[startup]", "[plugin_manager]") go: the process's standard output,
// one whole line at a time, in every build. Per engine, so a test can catch one engine's lines.

#include <QString>

#include <functional>

namespace quorl {

class ConsoleLines {
public:
    // Prints one line for the current engine.
    static void print(const QString& line);
    // Sends the current engine's lines to `printer` instead (empty: standard output again).
    static void setPrinter(std::function<void(const QString& line)> printer);
};

} // namespace quorl
