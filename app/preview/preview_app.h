#pragma once

// The guest's root view. Its state holds the document the guest shows: it loads and parses it
// (with the editor's unsaved texts as overrides), publishes each good render to the renderer and
// the host, shows load and parse failures in place of the content, and answers the host's
// commands on "guest_view_bridge" (preview_commands.h) from the moment it is initialised: "ready"
// is its first event.
//
// Every load or render takes the next generation number; a request whose number is no longer
// current when it resumes (after the file read, the parse, the warm-up of data) stops without
// changing what is shown or sending "warning" and "error". A render request still answers
// "rendered" after the frame that follows it.
//
// Layers, bottom up: the content (a repaint boundary, inside the design-width scope), and the
// warning banner of the last render's import and macro warnings.
//
// Engine thread only; one per guest.

#include "preview/preview_environment.h"

#include "toolkit/widgets/component.h"

#include <memory>
#include <optional>

namespace quorl {

class PreviewApp final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // The start document from the command line.
        std::optional<QString> document{};
        std::shared_ptr<FileViewFactory> viewFactory{};
    };
    TK_VIEW_CLASS(PreviewApp)
    explicit PreviewApp(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Texts the guest shows, in English and Russian; the guest's editor localisations pick one.
inline constexpr QStringView kWaitingForDocument = u"Waiting for a document…";
inline constexpr QStringView kWaitingForDocumentRu = u"Ожидание документа...";
inline constexpr QStringView kNothingToRender = u"No elements to render";
inline constexpr QStringView kNothingToRenderRu = u"Нет рендерабельных элементов";
inline constexpr QStringView kLoadFailedPrefix = u"Could not load the file: ";
inline constexpr QStringView kLoadFailedPrefixRu = u"Ошибка загрузки файла: ";
inline constexpr QStringView kParseFailedPrefix = u"Parse error: ";
inline constexpr QStringView kParseFailedPrefixRu = u"Ошибка парсинга: ";

} // namespace quorl
