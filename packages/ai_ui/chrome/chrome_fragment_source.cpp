/*
 * Keeps the last usable markup text and notifies listeners when a read brings a different one.
 * Starting subscribes to markup changes and reads once; each change schedules a further read after
 * a frame. Disposal and destruction are checked when a read resumes, so a late answer is dropped.
 */
#include "ai_ui/chrome/chrome_fragment_source.h"

#include "render/content_changes.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include "base/log_sink.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include <exception>

namespace quorl {

ChromeFragmentSource::ChromeFragmentSource(Loader loader)
    : m_loader(std::move(loader))
{}

ChromeFragmentSource::~ChromeFragmentSource() = default;

void ChromeFragmentSource::start()
{
    if (const std::shared_ptr<QuorlMarkupChanges>& changes =
            QuorlRegister::hooks().devMarkupChanges) {
        m_markupChanges = changes->addListener(m_lifetime.bind([this] {
            tk::Scheduler& scheduler = tk::Binding::current().scheduler();
            scheduler.addPostFrameCallback([watch = m_lifetime.watch(), this](Duration) {
                if (watch.alive() && !m_disposed)
                    (void)read();
            });
            // A post-frame callback runs only after a frame, so one is requested; otherwise an
            // idle interface could leave the read waiting.
            scheduler.scheduleFrame();
        }));
    }
    (void)read();
}

void ChromeFragmentSource::dispose()
{
    m_disposed = true;
    m_markupChanges.cancel();
}

Task<> ChromeFragmentSource::read()
{
    if (!m_loader)
        co_return;
    const LifetimeWatch watch = m_lifetime.watch();
    std::optional<QString> text;
    QString failure;
    bool failed = false;
    try {
        auto reading = m_loader();
        text = co_await std::move(reading);
    } catch (const std::exception& error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failed = true;
        failure = u"unknown error"_qs;
    }
    // The watch is tested first because m_disposed is a member and must not be touched once the
    // object is gone.
    if (!watch.alive() || m_disposed)
        co_return;
    if (failed) {
        const QString line = u"фрагмент не перечитался: "_qs + failure;
        logEvent(LogLevel::Debug, u"chrome", line);
        co_return;
    }
    if (!text || text->trimmed().isEmpty() || *text == m_text)
        co_return;
    // Stored before notifying, so listeners that call text() get the new text.
    m_text = *text;
    notifyListeners();
}

} // namespace quorl
