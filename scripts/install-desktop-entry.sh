#!/bin/sh
# Registers Quorl with the desktop for the current user: a desktop entry that opens "quorl:" links
# (x-scheme-handler/quorl, "quorl --link %u") with the menu's static entries as desktop actions,
# made the default handler of the scheme. Idempotent.
#
#   scripts/install-desktop-entry.sh [PATH-TO-QUORL]
#
# The program defaults to the `quorl` on the PATH. The entry goes to
# ${XDG_DATA_HOME:-~/.local/share}/applications/quorl.desktop.
set -eu

program=${1:-$(command -v quorl || true)}
if [ -z "$program" ] || [ ! -x "$program" ]; then
    echo "install-desktop-entry: no quorl program (give its path)" >&2
    exit 2
fi
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
case "$program" in
*[!A-Za-z0-9_./-]*)
    echo "install-desktop-entry: the program's path may hold only A-Z a-z 0-9 _ . / -: $program" >&2
    exit 2
    ;;
esac

applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$applications"
entry=$applications/quorl.desktop
temporary=$(mktemp "$applications/.quorl.desktop.XXXXXX")
cat >"$temporary" <<ENTRY
[Desktop Entry]
Type=Application
Name=Quorl
Comment=Build applications and web sites together with AI agents
Exec=$program --link %u
Terminal=false
Categories=Development;IDE;
MimeType=x-scheme-handler/quorl;
Actions=new-window;new-project;open-project;

[Desktop Action new-window]
Name=New Window
Exec=$program --link quorl://new-window

[Desktop Action new-project]
Name=New Project
Exec=$program --link quorl://new-project

[Desktop Action open-project]
Name=Open project…
Exec=$program --link quorl://open-project
ENTRY
chmod 644 "$temporary"
mv "$temporary" "$entry"

xdg-mime default quorl.desktop x-scheme-handler/quorl
if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database "$applications" >/dev/null 2>&1 || true
fi
echo "install-desktop-entry: $entry handles quorl: links"
