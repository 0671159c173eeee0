#pragma once

// The "Video" element: plays a network video through one session of the media host, shows the
// picture, a poster until playback has begun, the control strip and the document's "loading",
// "error" and "ready" children, and publishes "supported", "status", "position" and "duration"
// with the "play", "pause" and "seek" callbacks.
//
// Nothing opens until playback is asked for (autoplay, play, the play button or a first seek).
// Only a network address plays; anything else is an error. Every open and close advances the
// open generation, so the late result of an open that was overtaken is closed at once. When the
// host ends the session's status stream (another player opened a session), the element drops
// its session, reports "paused" and can reopen where it was. It pauses itself while its view is
// hidden (offstage, under another route), unless "background" is on, and resumes on return only
// with "autoplay".
//
// QuorlVideoScope carries the open session and the status to the views below.
//
// Engine thread only.

#include "render/builder_kinds.h"
#include "render/media_host.h"

#include "toolkit/widgets/inherited.h"

#include <memory>

namespace quorl {

class QuorlVideoBuilder final : public QuorlMultiWidgetBuilder, public QuorlVariantContainerMixin {
public:
    // `host` is the media host the plug-in installed, or null.
    explicit QuorlVideoBuilder(std::shared_ptr<QuorlMediaInterface> host)
        : m_host(std::move(host))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;

private:
    std::shared_ptr<QuorlMediaInterface> m_host;
};

class QuorlVideoScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        QuorlMediaSessionRef session{};
        QuorlMediaStatus status = QuorlMediaStatus::unavailable;
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlVideoScope)
    TK_VIEW_FACTORY(QuorlVideoScope)
    explicit QuorlVideoScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_session(std::move(props.session))
        , m_status(props.status)
    {}
    const QuorlMediaSessionRef& session() const { return m_session; }
    QuorlMediaStatus status() const { return m_status; }
    bool updateShouldNotify(const tk::InheritedView& old) const override
    {
        const auto& previous = static_cast<const QuorlVideoScope&>(old);
        return previous.m_session != m_session || previous.m_status != m_status;
    }

private:
    QuorlMediaSessionRef m_session;
    QuorlMediaStatus m_status;
};

// The seconds a "seek" argument names: a number as it is, anything else read as a decimal text
// (0 when it does not read), as whole microseconds rounded to the nearest.
[[nodiscard]] Duration quorlVideoSeekPosition(const Value& position);

// The video builder with the hooks' media host, for "Video"; null for any other name.
[[nodiscard]] QuorlElementBuilderRef makeVideoBuilder(const QString& name);

} // namespace quorl
