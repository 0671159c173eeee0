#include "editor/studio_platform_stand_ins.h"

#include "editor_ui/l10n/editor_localizations.h"
#include "render/components/toast.h"

namespace quorl {

void SignedOutAccount::signIn(tk::BuildContext& context, bool registering)
{
    const bool russian =
        EditorLocalizations::of(context).language() == EditorLocalizations::Language::ru;
    QString message;
    if (registering)
        message = russian ? u"Регистрация недоступна в этой сборке."_qs
                          : u"Registration is not available in this build."_qs;
    else
        message = russian ? u"Вход недоступен в этой сборке."_qs
                          : u"Sign-in is not available in this build."_qs;
    QuorlToast::show(context, message);
}

} // namespace quorl
