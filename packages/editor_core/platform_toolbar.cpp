/*
 * Decides what the top bar shows, from two independent inputs. The configuration goes through
 * `hammerActionFor`, and the two header questions are both answered from its result, so exactly
 * one of them is true for a given configuration. The sync state goes through `syncStatusText`,
 * which leaves the wording of failures to `failureText`.
 */
#include "editor_core/platform_toolbar.h"

#include "project/build_configuration.h"

#include "base/number_text.h"

namespace quorl {

HammerAction hammerActionFor(const BuildConfiguration* configuration)
{
    // The null test comes first, so with nothing selected the answer is build and the pointer is
    // not followed.
    return configuration && configuration->kind == u"motion" ? HammerAction::exportFilm
                                                             : HammerAction::build;
}

bool showsHammer(const BuildConfiguration* configuration)
{
    return hammerActionFor(configuration) == HammerAction::build;
}

bool offersHeaderExport(const BuildConfiguration* configuration)
{
    return hammerActionFor(configuration) == HammerAction::exportFilm;
}

namespace {

QString failureText(const PlatformSyncState& state, bool russian)
{
    const QString message = state.message.value_or(QString());
    // A failed state without a kind is worded as a server error.
    switch (state.errorKind.value_or(PlatformSyncErrorKind::server)) {
    case PlatformSyncErrorKind::notLinked:
        return russian ? u"Проект не привязан"_qs : u"Project not linked"_qs;
    case PlatformSyncErrorKind::noRevision:
        return russian ? u"Ещё нет ревизий"_qs : u"No revisions yet"_qs;
    case PlatformSyncErrorKind::rateLimited:
        return russian ? u"Слишком много запросов, попробуйте позже"_qs
                       : u"Too many requests — try later"_qs;
    case PlatformSyncErrorKind::manifestInvalid:
        return u"project.json: "_qs + message;
    case PlatformSyncErrorKind::server:
        // Leaves the switch for the shared ending: the message when there is one, else the general
        // wording.
        break;
    }
    if (!message.isEmpty())
        return message;
    return russian ? u"Ошибка сервера"_qs : u"Server error"_qs;
}

} // namespace

std::optional<SyncStatusText> syncStatusText(const PlatformSyncState& state, bool russian)
{
    switch (state.phase) {
    case PlatformOpPhase::idle:
        return std::nullopt;
    case PlatformOpPhase::running:
        return SyncStatusText{russian ? u"Синхронизация…"_qs : u"Syncing…"_qs};
    case PlatformOpPhase::done: {
        const QString label = state.revisionLabel.value_or(QString());
        // The count is an optional tail: label "12" without a count gives "Revision 12", and in
        // Russian with a count of 7 "Ревизия 12 · 7 файлов".
        QString text = (russian ? u"Ревизия "_qs : u"Revision "_qs) + label;
        // The Russian count always takes the form "файлов"; the English one its number's.
        if (state.fileCount)
            text += u" · "_qs + (russian ? QString::number(*state.fileCount) + u" файлов"_qs
                                         : englishCount(*state.fileCount, u"file"_qs, u"files"_qs));
        return SyncStatusText{text};
    }
    case PlatformOpPhase::error:
        return SyncStatusText{failureText(state, russian), true};
    }
    return std::nullopt;
}

} // namespace quorl
