/*
 * Sets up the link that joins the two ends of an engine's channels. connectEngineChannels() fills
 * in the id and both mailboxes before either end sees the link, attaches the platform end at once
 * and leaves the engine end to a job in the engine's mailbox.
 */
#include "engine_host/platform_messenger.h"

#include "engine_host/channel_link.h"
#include "engine_host/engine_messenger.h"

#include "engine/engine_mailbox.h"

namespace quorl {

PlatformMessenger::PlatformMessenger(std::shared_ptr<ChannelLink> link)
    : ChannelEndpoint(Side::Platform)
{
    attach(std::move(link));
}

PlatformMessenger::~PlatformMessenger() = default;

std::shared_ptr<EngineMailbox> PlatformMessenger::engineMailbox() const
{
    return link() ? link()->engineMailbox : nullptr;
}

std::unique_ptr<PlatformMessenger>
connectEngineChannels(EngineId engine, std::shared_ptr<EngineMailbox> engineMailbox,
                      std::shared_ptr<EngineMailbox> platformMailbox)
{
    auto link = std::make_shared<ChannelLink>();
    link->engineId = engine;
    link->engineMailbox = std::move(engineMailbox);
    link->platformMailbox = std::move(platformMailbox);
    auto platform = std::make_unique<PlatformMessenger>(link);
    // Posted because EngineMessenger::current() must be asked on the engine's own thread. The job
    // holds a share of the link, which therefore lives until it has run.
    link->engineMailbox->post([link] { EngineMessenger::current().connect(link); });
    return platform;
}

} // namespace quorl
