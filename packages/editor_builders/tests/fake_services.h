/*
 * Gives the tests in-memory versions of the project source, the chat panel and the search panel,
 * plus two helpers for looking into Values. The getters answer from public fields that a test may
 * write directly, but such a write announces nothing. Methods such as open, select, setDraft and
 * highlightRow change the state first and notify afterwards, so a listener reads the new values.
 * After a direct write the test has to notify by itself.
 */
#pragma once

// Fakes of the services the editor data elements read, changed by the tests.

#include "editor_builders/services/chat_panel.h"
#include "editor_builders/services/project_source.h"
#include "editor_builders/services/search_panel.h"

#include "project/project_manifest.h"

#include "base/json.h"
#include "base/value_map.h"

#include <memory>

namespace quorl::testing {

// A value that can't be encoded becomes a readable marker, so a comparison fails with a clear text
// instead of ending the test early.
inline QString jsonOf(const Value& value)
{
    return encodeJson(value).value_or(u"<not JSON>"_qs);
}

// A map row's entry, or null.
inline Value field(const Value& row, const char16_t* key)
{
    const MapRef map = row.toMap();
    return map ? map->value(Value(QString::fromUtf16(key))) : Value();
}

// The manifest and the selection have separate notifiers, so a test can check that an element
// listens to the right one.
class FakeProjectSource final : public EditorProjectSource {
public:
    const ProjectManifest* manifest() const override { return current.get(); }
    const BuildConfiguration* selectedConfiguration() const override
    {
        // Null means either that no project is open or that it has no configurations. Any other
        // result points into the current manifest, so it is valid only while that manifest is
        // alive.
        if (!current || current->configurations.empty())
            return nullptr;
        for (const BuildConfiguration& configuration : current->configurations) {
            if (configuration.name == selected)
                return &configuration;
        }
        // An unknown or empty selection falls back to the first configuration. With debug and
        // release in the manifest and "profile" selected, the answer is debug.
        return &current->configurations.front();
    }
    std::optional<QString> projectName() const override { return name; }
    ChangeNotifier& manifestChanges() override { return manifestNotifier; }
    ChangeNotifier& selectionChanges() override { return selectionNotifier; }

    // Opens a project with configurations of these names, kinds and targets.
    void open(QString projectName,
              std::vector<std::tuple<QString, QString, QString>> configurations)
    {
        // Each call builds a new manifest and leaves the old one untouched, so a reader that still
        // shares the old one keeps a consistent view.
        auto manifest = std::make_shared<ProjectManifest>();
        for (auto& [configurationName, kind, target] : configurations) {
            BuildConfiguration configuration;
            configuration.name = configurationName;
            configuration.kind = kind;
            configuration.target = target;
            manifest->configurations.push_back(std::move(configuration));
        }
        // The manifest and the name are both in place before the notification. The selected name
        // survives from the previous project and takes effect again if the new one has a
        // configuration with that name.
        current = std::move(manifest);
        name = std::move(projectName);
        manifestNotifier.notifyListeners();
    }
    void select(QString configurationName)
    {
        // The name is not checked against the manifest, so a test can also select a configuration
        // that doesn't exist.
        selected = std::move(configurationName);
        selectionNotifier.notifyListeners();
    }

    std::shared_ptr<const ProjectManifest> current;
    std::optional<QString> name;
    QString selected;
    ChangeNotifier manifestNotifier;
    ChangeNotifier selectionNotifier;
};

// Most getters return a field as it is; the send state is derived from two of them. Of its methods
// only setDraft notifies, so a test that changes another field calls notifyListeners itself.
class FakeChatPanel final : public ChatPanelController {
public:
    QString draft() const override { return draftText; }
    void setDraft(const QString& text) override
    {
        // Every write is counted, even one that changes nothing, which lets a test notice needless
        // writes.
        ++draftWrites;
        // Equal text ends here without a notification. Otherwise a listener that writes the draft
        // back would trigger itself again and again.
        if (text == draftText)
            return;
        draftText = text;
        notifyListeners();
    }
    const std::vector<QueuedChatMessage>& queued() const override { return queue; }
    QString sendState() const override
    {
        // A running phase wins over a billing issue: with both set the state is cancel, and only
        // without a phase does the issue block sending.
        if (phaseText)
            return u"cancel"_qs;
        return billing ? u"blocked"_qs : u"send"_qs;
    }
    std::optional<AgentBillingIssue> billingIssue() const override { return billing; }
    QStringList models() const override { return modelIds; }
    QString selectedModel() const override { return selected; }
    QString respondingModel() const override { return responding; }
    QStringList permissionModes() const override { return modes; }
    std::optional<QString> permissionMode() const override { return mode; }
    QStringList slashCommands() const override { return commands; }
    QStringList mentionFiles() const override { return files; }
    ListRef contextChips() const override { return chips; }
    ListRef attachments() const override { return attached; }
    bool canAttach() const override { return attachable; }
    bool hasTerminal() const override { return terminal; }
    bool showsTerminal() const override { return terminalShown; }
    bool spendsCredits() const override { return credits; }
    bool showsConversation() const override { return conversation; }
    std::optional<QString> phase() const override { return phaseText; }
    AgentModelStatus modelStatus() const override { return status; }
    const std::vector<AgentPermissionRequest>& permissionRequests() const override
    {
        return requests;
    }
    std::optional<AgentLimitsSnapshot> limits() const override { return snapshot; }
    bool handleAction(const QString& action) override
    {
        // The action is recorded before the answer is decided, so refused ones appear in the list
        // too. For example, "chat:stop" gives true and "git:log" gives false, and both are kept.
        handled << action;
        return action.startsWith(u"chat:");
    }

    QString draftText;
    int draftWrites = 0;
    std::vector<QueuedChatMessage> queue;
    std::optional<AgentBillingIssue> billing;
    QStringList modelIds;
    QString selected;
    QString responding;
    QStringList modes;
    std::optional<QString> mode;
    QStringList commands;
    QStringList files;
    // The two lists start empty and not null, so readers can go through them without a check.
    ListRef chips = std::make_shared<ValueList>();
    ListRef attached = std::make_shared<ValueList>();
    bool attachable = false;
    bool terminal = false;
    bool terminalShown = false;
    bool credits = false;
    bool conversation = true;
    std::optional<QString> phaseText;
    AgentModelStatus status = AgentModelStatus::notLoaded;
    std::vector<AgentPermissionRequest> requests;
    std::optional<AgentLimitsSnapshot> snapshot;
    QStringList handled;
};

// Answers queries from a table; records every search.
class FakeSearchPanel final : public SearchPanelController {
public:
    void search(const QString& query) override
    {
        searches << query;
        // A query without an entry in the table gives no rows.
        std::vector<SearchPanelRow> next = answers.value(query);
        // Going from no rows to no rows is not announced. An empty answer after a filled one does
        // go on, clears the rows and notifies.
        if (next.empty() && current.empty())
            return;
        current = std::move(next);
        notifyListeners();
    }
    const std::vector<SearchPanelRow>& rows() const override { return current; }
    bool offersCommands() const override { return commands; }
    int highlighted() const override { return highlight; }
    // Moves the highlight as the keys do, and tells the listeners.
    void highlightRow(int row)
    {
        // The row is stored without a range check, and a search does not reset it, so the
        // highlight may lie beyond the current rows.
        highlight = row;
        notifyListeners();
    }

    // Fill this before the search: the rows are copied out at that moment, and later changes to
    // the table show only after another search.
    QHash<QString, std::vector<SearchPanelRow>> answers;
    int highlight = 0;
    std::vector<SearchPanelRow> current;
    QStringList searches;
    bool commands = true;
};

} // namespace quorl::testing
