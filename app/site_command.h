#pragma once

// "quorl site build PROJECT --out DIR [--config NAME]": renders every page of the project's web
// site, for every locale, into DIR as static files (pages as index.html per address, hashed
// stylesheets under _css/, the data/ assets), printing one line per page, the warnings with their
// file and line, and a last line that counts pages, warnings and errors. DIR is replaced whole
// when the site is built and left as it was when it is not.
//
// Exit code: 0 when the site was built, 1 when a page failed or a file could not be written, 2
// for a usage error.

#include <QStringList>

namespace quorl {

// Runs the command with the arguments after "site"; needs an application object and a current
// engine.
[[nodiscard]] int runSiteCommand(const QStringList& arguments);

} // namespace quorl
