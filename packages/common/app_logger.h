#pragma once

// The engine's application logger: one per engine, created by initializeAppLogger() at the start
// of every entry point (the editor window, the preview guest, the owner service) before anything
// logs. It writes one line per event. Its filter lets events through only in debug builds, so no
// behaviour may depend on log output.
//
// Classes log through a LogFacade, which puts the owner's type name in brackets before the
// message: "[ProjectService] manifest reloaded". Used on the engine's thread only.
//
// The libraries below this one log through the log sink of base/log_sink.h; initializeAppLogger()
// points that sink at the logger of the engine that logs (standard error on a thread without
// one), so their lines and failed soft checks reach the same log.

#include "base/log_sink.h"
#include "base/result.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <typeinfo>

namespace quorl {

// The text of the failure when something logs before initializeAppLogger().
inline constexpr char16_t kAppLoggerMissingText[] =
    u"App logger has not been initialized. Call initializeAppLogger() in main() before using the "
    u"logger.";

class AppLogger {
public:
    struct Options {
        // Whether events are written at all; on in debug builds only, unless set.
        std::optional<bool> enabled;
        // Where a finished line goes; standard error when not set.
        std::function<void(LogLevel, const QString& line)> sink;
    };

    explicit AppLogger(Options options);

    void log(LogLevel level, QStringView message) const;
    bool isEnabled() const { return m_enabled; }

private:
    bool m_enabled;
    std::function<void(LogLevel, const QString&)> m_sink;
};

// Creates the current engine's logger, replacing an earlier one, and routes the log sink of the
// libraries below to the logger of whichever engine logs.
void initializeAppLogger(AppLogger::Options options = {});

// The current engine's logger, or the failure kAppLoggerMissingText.
[[nodiscard]] Result<AppLogger*> appLogger();

// Logs on behalf of an owner, tagging each line with the owner's type name. When the engine has
// no logger, each call reports kAppLoggerMissingText on standard error instead.
class LogFacade {
public:
    explicit LogFacade(QString ownerTypeName)
        : m_owner(std::move(ownerTypeName))
    {}

    // A facade named after the object's runtime type, without namespaces.
    template <class T> [[nodiscard]] static LogFacade forObject(const T& owner)
    {
        return LogFacade(displayTypeName(typeid(owner)));
    }
    // The unqualified name of a C++ type: "ProjectService" for quorl::ProjectService.
    [[nodiscard]] static QString displayTypeName(const std::type_info& type);

    void debug(QStringView message) const { write(LogLevel::Debug, message); }
    void info(QStringView message) const { write(LogLevel::Info, message); }
    void warning(QStringView message) const { write(LogLevel::Warning, message); }
    void error(QStringView message) const { write(LogLevel::Error, message); }

    const QString& owner() const { return m_owner; }

private:
    void write(LogLevel level, QStringView message) const;

    QString m_owner;
};

// Gives a class a log() facade named after its runtime type:
//   class HttpClient : private LoggerMixin { ... log().info(u"GET " + url); };
class LoggerMixin {
protected:
    LogFacade log() const { return LogFacade(LogFacade::displayTypeName(typeid(*this))); }
    virtual ~LoggerMixin() = default;
};

} // namespace quorl
