#pragma once

// The chips above the composer: one per part of the gathered editor context, each dismissable
// for the next message. A chip's signature is its identity: when the content changes, the
// signature does and a dismissed chip comes back. Pure functions.

#include "agent_model/agent_message_context.h"
#include "base/value.h"

#include <QString>

#include <array>
#include <map>
#include <optional>

namespace quorl {

// In display order.
enum class ContextChipKind { workspace, previewSelection, codeSelection, activeTab, previewSource };

inline constexpr std::array<ContextChipKind, 5> kContextChipKinds = {
    ContextChipKind::workspace, ContextChipKind::previewSelection, ContextChipKind::codeSelection,
    ContextChipKind::activeTab, ContextChipKind::previewSource};

// "workspace", "previewSelection", ...
[[nodiscard]] QString contextChipKindName(ContextChipKind kind);
[[nodiscard]] std::optional<ContextChipKind> contextChipKindNamed(const QString& name);

using DismissedChips = std::map<ContextChipKind, QString>;

// None when the context has no such part.
[[nodiscard]] std::optional<QString> contextSignature(const AgentMessageContext& context,
                                                      ContextChipKind kind);
[[nodiscard]] std::optional<QString> contextChipLabel(const AgentMessageContext& context,
                                                      ContextChipKind kind);
// The kind has a signature and it is the one dismissed.
[[nodiscard]] bool isEffectivelyDismissed(const AgentMessageContext& context,
                                          const DismissedChips& dismissed, ContextChipKind kind);
// The context without its effectively dismissed parts; attachments, locale, preview errors and
// diagnostics always stay.
[[nodiscard]] AgentMessageContext applyDismissed(const AgentMessageContext& context,
                                                 const DismissedChips& dismissed);

// The composer's chip rows {"kind", "label", "dismissAction"}, skipping dismissed chips.
[[nodiscard]] ValueList contextChipRows(const std::optional<AgentMessageContext>& context,
                                        const DismissedChips& dismissed);

} // namespace quorl
