#pragma once

// A fixture for tests that drive "quorl view" with real X key events: an X server of its own
// (Xvfb), the page written into a project folder and shown at 420 x 640, and a marker on the page
// (a box of kViewMarkerWaiting) whose colour the page changes when the keys did their work; the
// test reads the marker's colour back from the screen.

#include "async/event_waits.h"
#include "engine/engine_context.h"
#include "xvfb_screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quorl::testing {

// The marker's colour before anything happened (magenta).
constexpr QRgb kViewMarkerWaiting = qRgb(255, 0, 255);

inline std::optional<QPoint> findPixel(const QImage& screen, QRgb color)
{
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) == color)
                return QPoint(x, y);
    return std::nullopt;
}

class ViewMarkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(screen.start({500, 700})) << "Xvfb did not start";
    }

    void TearDown() override { endProcessGroup(viewer); }

    // Shows `page` until its marker is on screen, then rests the pointer `pointer` away from the
    // marker's corner: keys go to the window under the pointer (there is no window manager), and
    // a test chooses a place where no hover changes anything.
    void view(const char* page, QPoint pointer)
    {
        QFile file(project.filePath(QStringLiteral("page.quorl")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(page);
        file.close();
        viewer.setProcessEnvironment(environment());
        startInOwnProcessGroup(viewer, QStringLiteral(QUORL_PROGRAM),
                               {QStringLiteral("view"),
                                project.filePath(QStringLiteral("page.quorl")),
                                QStringLiteral("--size"), QStringLiteral("420x640")});
        ASSERT_TRUE(viewer.waitForStarted(5'000));
        std::optional<QPoint> marker;
        ASSERT_TRUE(waitForScreen([&](const QImage& image) {
            marker = findPixel(image, kViewMarkerWaiting);
            return marker.has_value();
        })) << "the page did not show: "
            << errors().toStdString();
        xdotool({QStringLiteral("mousemove"), QString::number(marker->x() + pointer.x()),
                 QString::number(marker->y() + pointer.y())});
        m_marker = *marker;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = windowProgramEnvironment(screen);
        environment.insert(QStringLiteral("HOME"), home.path());
        return environment;
    }

    std::optional<QImage> waitForScreen(const std::function<bool(const QImage&)>& shows,
                                        int milliseconds = 30'000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired() && viewer.state() == QProcess::Running) {
            processEventsOrWait(50);
            const std::optional<QImage> captured = screen.capture();
            if (captured && shows(*captured))
                return captured;
        }
        return std::nullopt;
    }

    // The marker's colour once `done` holds for it, or the last one seen on time-out.
    QRgb markerOnce(const std::function<bool(QRgb)>& done)
    {
        QRgb seen = kViewMarkerWaiting;
        waitForScreen([&](const QImage& image) {
            seen = image.pixel(m_marker);
            return done(seen);
        });
        return seen;
    }

    void xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(tool.waitForFinished(20'000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    // What the viewer wrote to standard error so far.
    QString errors()
    {
        standardError += QString::fromUtf8(viewer.readAllStandardError());
        return standardError;
    }

    XvfbScreen screen;
    QTemporaryDir project;
    QTemporaryDir home;
    QProcess viewer;
    QString standardError;
    QPoint m_marker;
    EngineContext engine{{{}, QStringLiteral("view-marker-test")}};
    EngineContext::Scope scope{engine};
};

} // namespace quorl::testing
