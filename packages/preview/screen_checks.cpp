#include "preview/screen_checks.h"

namespace quorl {

const std::vector<QString>& screenCheckNames()
{
    static const std::vector<QString> names{u"empty_text"_qs,   u"raw_expression_text"_qs,
                                            u"not_laid_out"_qs, u"zero_size"_qs,
                                            u"overflow"_qs,     u"layout_loop"_qs,
                                            u"render_shake"_qs, u"web_script_error"_qs,
                                            u"truncated"_qs,    u"contrast"_qs,
                                            u"offscreen"_qs,    u"tap_target"_qs,
                                            u"border_gap"_qs,   u"radius_parallel"_qs,
                                            u"overlap"_qs};
    return names;
}

} // namespace quorl
