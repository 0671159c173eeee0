#pragma once

// The interfaces of the program's plug-ins: the large feature packages (agent back-ends, the
// editor, the media and system-information bridges, element-builder packages) that register with
// their engine's PluginManager when the engine starts. A plug-in implements
// PluginManagerInterface and, where it does more, QuorlInterface, InfoInterface or AgentInterface
// (agent_interface.h).

#include "async/task.h"

#include "base/result.h"

#include <QString>

#include <optional>

namespace quorl {

class PluginManagerInterface {
public:
    virtual ~PluginManagerInterface();

    // Completes when the plug-in is ready. May be called more than once. The interface's own
    // completes at once.
    [[nodiscard]] virtual Task<Result<void>> initialize();

    // The plug-in's type name, as start-up marks show it: "InfoPlugin".
    [[nodiscard]] QString typeName() const;
    // How reports name the plug-in; its type name unless it says more.
    [[nodiscard]] virtual QString description() const { return typeName(); }
    // How the person is told what the plug-in is ("Media: sound, video, ..."); its description
    // unless it says it in words of its own.
    [[nodiscard]] virtual QString displayName() const { return description(); }
};

// A plug-in that contributes markup elements.
class QuorlInterface {
public:
    virtual ~QuorlInterface();
    // Adds the plug-in's element builders to the engine's element register.
    [[nodiscard]] virtual Result<void> registerQuorlBuilders() = 0;
};

// The system facts the information plug-in gathers.
struct SystemInfo {
    QString deviceId;
    QString osName;
    QString osDisplayVersion;
    QString productName;
    QString manufacturer;
};

class InfoInterface {
public:
    virtual ~InfoInterface();
    // Present once the plug-in's initialize() has completed.
    [[nodiscard]] virtual std::optional<SystemInfo> systemInfo() const = 0;
};

} // namespace quorl
