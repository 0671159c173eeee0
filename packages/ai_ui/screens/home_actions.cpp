/*
 * Turns the action texts of the home document into calls on the services, and reports whether the
 * text was recognised and whether the lists must be drawn again. The tests run from top to bottom
 * and the first match returns. Services are checked before use, so a recognised action counts as
 * handled even when the service behind it is missing.
 */
#include "ai_ui/screens/home_actions.h"

#include "ai_ui/projects/projects_directory.h"
#include "ai_ui/screens/home_generation.h"
#include "ai_ui/screens/studio_screen_services.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/util/action_text.h"

namespace quorl {

bool submitHomePrompt(const StudioScreenServices& services, const QString& prompt)
{
    // The id stays empty both without a generation service and after a refusal; the conversation
    // still opens on the prompt then, under "home", and the result is false.
    std::optional<QString> id;
    if (services.generation)
        id = services.generation->startHomeGeneration(prompt);
    if (services.shell && services.shell->home)
        services.shell->home->open(id.value_or(u"home"_qs), prompt);
    return id.has_value();
}

HomeActionResult handleHomeAction(const StudioScreenServices& services, const QString& action)
{
    HomeConversationController* conversation =
        services.shell ? services.shell->home.get() : nullptr;
    if (const std::optional<QString> text = textAfter(action, u"submit-prompt:")) {
        const QString prompt = text->trimmed();
        if (!prompt.isEmpty())
            submitHomePrompt(services, prompt);
        return {.handled = true};
    }
    if (const std::optional<QString> path = textAfter(action, u"open-project:")) {
        if (services.shell && services.shell->openProject)
            services.shell->openProject(*path);
        return {.handled = true};
    }
    if (const std::optional<QString> id = textAfter(action, u"agent-backend:")) {
        if (services.selectBackend)
            services.selectBackend(*id);
        return {.handled = true};
    }
    if (const std::optional<QString> path = textAfter(action, u"remove-project:")) {
        if (services.removeRecent)
            services.removeRecent(*path);
        return {.handled = true, .rebuild = true};
    }
    if (const std::optional<QString> id = textAfter(action, u"home-session-remove:")) {
        // The ids are compared so that removing one session leaves a conversation open on another
        // alone; closing comes first, while the session still exists.
        if (conversation && conversation->id() == *id)
            conversation->close();
        if (services.generation)
            services.generation->removeHomeSession(*id);
        return {.handled = true, .rebuild = true};
    }
    if (const std::optional<QString> id = textAfter(action, u"home-session:")) {
        std::optional<QString> text;
        if (services.generation)
            text = services.generation->resumeHomeSession(*id);
        // No text means there is nothing to show here, for instance because the session's project
        // was opened instead, so the current conversation is left as it is.
        if (text && conversation)
            conversation->open(*id, *text);
        return {.handled = true};
    }
    if (action == u"home-session-new") {
        if (conversation)
            conversation->close();
        return {.handled = true};
    }
    if (action == u"storage-access-pick") {
        if (services.projectsDirectory)
            (void)services.projectsDirectory->choose();
        return {.handled = true};
    }
    return {};
}

} // namespace quorl
