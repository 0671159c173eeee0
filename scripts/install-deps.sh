#!/usr/bin/env bash
# Installs every system package the build, the tests and the benchmarks need, on Debian 12.
# Safe to run again: apt skips what is already there, and the locale is generated only once.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build ccache mold pkg-config git
    # clang: the CI build (with its sanitizer runtimes) and the fuzz targets (libFuzzer lives in
    # clang's runtime)
    clang-14 libclang-rt-14-dev
    # Qt 6 and coroutines over it
    qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-httpserver-dev qt6-svg-dev qcoro-qt6-dev
    # small libraries every package uses
    libexpected-dev nlohmann-json3-dev libsimdjson-dev libdouble-conversion-dev
    # the request parser of the loopback HTTP servers
    libhttp-parser-dev
    # tests and benchmarks (python3: an independent JSON parser for the files we write)
    libgtest-dev libgmock-dev libbenchmark-dev python3
    # the code editor's caret moves: ICU's grapheme clusters, checked against Unicode's own tests
    libicu-dev unicode-data
    # a real HTTP client for the tests of the loopback servers
    curl
    # Node.js checks the syntax of the web pages' embedded scripts and gives the reference of
    # the browser's number printing
    nodejs
    # the browser that opens the web compiler's pages in the tests
    chromium
    # locales for the locale-independence tests
    locales
    # fonts the view toolkit loads by path; a virtual display and a private D-Bus for its
    # window-host and desktop-portal tests
    fonts-inter fonts-dejavu-core fonts-material-design-icons-iconfont xvfb xauth dbus-daemon
    # the captions of the preview's contact sheets and motion strips
    fonts-roboto-unhinted
    # the editor's "quorl:" links through the desktop's link handler; pointer and key events
    # into windows under the virtual display, as a user's would come, and its clipboard read back;
    # libxcb for the close message a window manager sends a window
    xdg-utils xdotool xclip libxcb1-dev
    # the view toolkit sets how Qt's FreeType renders glyphs
    libfreetype-dev
    # the site build cuts fonts with HarfBuzz's subsetter; the page-weight check compresses pages
    # with Debian's brotli and gzip
    libharfbuzz-dev brotli gzip
    # image codecs: PNG through libpng, WebP (and more) for QImageReader, SVG through librsvg,
    # and PIL as the independent decoder the image tests compare pixels with
    libpng-dev qt6-image-formats-plugins librsvg2-dev python3-pil
    # content revisions: OpenSSL 3 (Ed25519, X25519, HKDF, AES-GCM), zlib, SQLite for the record
    # store, and Python's cryptography package as the reference sealer of the tests
    libssl-dev zlib1g-dev libsqlite3-dev python3-cryptography
    # sign-in tokens in the desktop's Secret Service; the tests run a real one (GNOME Keyring)
    # on a private session bus
    libsecret-1-dev gnome-keyring dbus-daemon
    # the git engine embeds libgit2; its tests serve repositories through git's http-backend under
    # lighttpd and through a throwaway sshd, and drive them with the OpenSSH client
    libgit2-dev lighttpd openssh-server openssh-client
    # the preview's screenshots and scene audio checked by independent readers
    pngcheck sox
    # the DSP module and the media plug-in: FFmpeg's libraries, the Pulse client (PipeWire serves
    # it too), Qt Positioning for geolocation; ffmpeg and sox (with its MP3 reader) make and read
    # the sound files of their tests
    libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev libpulse-dev
    qt6-positioning-dev ffmpeg libsox-fmt-mp3
)

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "[install-deps] installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    sudo_if_needed apt-get update -qq
    sudo_if_needed apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "[install-deps] all packages present"
fi

# The number and text tests run again under a Russian locale, whose decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    echo "[install-deps] generating ru_RU.UTF-8"
    sudo_if_needed sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | sudo_if_needed tee -a /etc/locale.gen >/dev/null
    sudo_if_needed locale-gen >/dev/null
fi
if ! locale -a 2>/dev/null | grep -qi '^en_US\.utf-\?8$'; then
    sudo_if_needed sed -i 's/^# *\(en_US.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^en_US.UTF-8 UTF-8' /etc/locale.gen || echo 'en_US.UTF-8 UTF-8' | sudo_if_needed tee -a /etc/locale.gen >/dev/null
    sudo_if_needed locale-gen >/dev/null
fi

# The Lucide icon font comes from npm at a pinned version, into a fixed folder the view toolkit
# loads it from. Debian's npm only when the machine's Node.js does not bring its own.
lucide_version=1.87.0
lucide_dir=/opt/quorl/lucide
if ! grep -qs "\"version\": \"${lucide_version}\"" "$lucide_dir/node_modules/lucide-static/package.json"; then
    if ! command -v npm >/dev/null 2>&1; then
        sudo_if_needed apt-get update -qq
        sudo_if_needed apt-get install -y -qq --no-install-recommends npm
    fi
    echo "[install-deps] installing lucide-static ${lucide_version} into ${lucide_dir}"
    sudo_if_needed mkdir -p "$lucide_dir"
    sudo_if_needed npm install --prefix "$lucide_dir" --no-audit --no-fund --silent "lucide-static@${lucide_version}"
fi

# The "Cupertino Icons" font: the iOS-style glyphs of the MIT-licensed framework7-icons npm package
# at a pinned version, whose ligatures carry the snake_case icon names ("heart_fill"). Its family
# is renamed to "Cupertino Icons" with Debian's fontTools and the file kept, with the licence,
# in a fixed folder the view toolkit loads it from.
cupertino_icons_version=5.0.5
cupertino_icons_dir=/opt/quorl/cupertino-icons
cupertino_icons_stamp="$cupertino_icons_dir/.installed"
if [ "$(cat "$cupertino_icons_stamp" 2>/dev/null)" != "framework7-icons@${cupertino_icons_version}" ]; then
    if ! dpkg-query -W -f='${Status}' python3-fonttools 2>/dev/null | grep -q 'install ok installed'; then
        sudo_if_needed apt-get update -qq
        sudo_if_needed apt-get install -y -qq --no-install-recommends python3-fonttools
    fi
    if ! command -v npm >/dev/null 2>&1; then
        sudo_if_needed apt-get update -qq
        sudo_if_needed apt-get install -y -qq --no-install-recommends npm
    fi
    echo "[install-deps] installing framework7-icons ${cupertino_icons_version} as Cupertino Icons into ${cupertino_icons_dir}"
    sudo_if_needed mkdir -p "$cupertino_icons_dir"
    sudo_if_needed npm install --prefix "$cupertino_icons_dir/npm" --ignore-scripts --no-audit --no-fund --silent "framework7-icons@${cupertino_icons_version}"
    cupertino_icons_package="$cupertino_icons_dir/npm/node_modules/framework7-icons"
    sudo_if_needed /usr/bin/python3 - "$cupertino_icons_package/fonts/Framework7Icons-Regular.ttf" "$cupertino_icons_dir/CupertinoIcons.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
names = {1: "Cupertino Icons", 2: "Regular", 3: "Cupertino Icons Regular", 4: "Cupertino Icons",
         6: "CupertinoIcons-Regular", 16: "Cupertino Icons", 17: "Regular"}
for record in list(font["name"].names):
    if record.nameID in names:
        font["name"].removeNames(nameID=record.nameID)
for name_id, text in names.items():
    font["name"].setName(text, name_id, 3, 1, 0x409)
    font["name"].setName(text, name_id, 1, 0, 0)
font.save(sys.argv[2])
PY
    sudo_if_needed cp "$cupertino_icons_package/LICENSE" "$cupertino_icons_dir/LICENSE"
    # Only the renamed font stays: fontconfig reads the folder recursively.
    sudo_if_needed rm -rf "$cupertino_icons_dir/npm"
    echo "framework7-icons@${cupertino_icons_version}" | sudo_if_needed tee "$cupertino_icons_stamp" >/dev/null
fi

# The Nu HTML checker checks the web compiler's pages in the tests: the jar from npm at a pinned
# version (its install script, which may download a Java runtime, is not run), on Debian's Java 17.
vnu_version=26.10.12
vnu_dir=/opt/quorl/vnu
if ! command -v java >/dev/null 2>&1; then
    sudo_if_needed apt-get update -qq
    sudo_if_needed apt-get install -y -qq --no-install-recommends openjdk-17-jre-headless
fi
if ! grep -qs "\"version\": \"${vnu_version}\"" "$vnu_dir/node_modules/vnu-jar/package.json"; then
    echo "[install-deps] installing vnu-jar ${vnu_version} into ${vnu_dir}"
    sudo_if_needed mkdir -p "$vnu_dir"
    sudo_if_needed npm install --prefix "$vnu_dir" --ignore-scripts --no-audit --no-fund --silent "vnu-jar@${vnu_version}"
fi

# The web page checks: html-validate, css-tree and acorn over every page, stylesheet and script of
# the fixture sites; playwright-core drives Debian's Chromium (never a browser of its own: install
# scripts are not run) and axe-core reports accessibility findings; ESLint, with the browser globals
# of the globals package, holds every page script to no-undef and no-redeclare. Pinned, into one
# fixed folder. html-validate 10 and ESLint 10 need Node.js 20.19 or newer: the machine's Node.js
# 20, not Debian 12's 18.
web_tools=(html-validate@10.9.0 css-tree@3.2.1 acorn@8.19.2 playwright-core@1.66.0 axe-core@4.14.1
    eslint@10.17.0 globals@17.15.0)
web_tools_dir=/opt/quorl/webcheck
web_tools_stamp="$web_tools_dir/.installed"
if [ "$(cat "$web_tools_stamp" 2>/dev/null)" != "${web_tools[*]}" ]; then
    echo "[install-deps] installing ${web_tools[*]} into ${web_tools_dir}"
    sudo_if_needed mkdir -p "$web_tools_dir"
    sudo_if_needed npm install --prefix "$web_tools_dir" --ignore-scripts --no-audit --no-fund --silent "${web_tools[@]}"
    echo "${web_tools[*]}" | sudo_if_needed tee "$web_tools_stamp" >/dev/null
fi

# The official MCP TypeScript SDK client, with the JSON Schema validator its checks use, drives the
# editor's tool server in the tests, and the npm pixelmatch the picture comparison is checked
# against (7.2.0: the last release with the YIQ colour difference the comparison follows). Pinned,
# into one fixed folder; install scripts are not run.
mcp_check_tools=(@modelcontextprotocol/sdk@1.32.3 ajv@8.21.0 pixelmatch@7.2.0)
mcp_check_dir=/opt/quorl/mcpcheck
mcp_check_stamp="$mcp_check_dir/.installed"
if [ "$(cat "$mcp_check_stamp" 2>/dev/null)" != "${mcp_check_tools[*]}" ]; then
    echo "[install-deps] installing ${mcp_check_tools[*]} into ${mcp_check_dir}"
    sudo_if_needed mkdir -p "$mcp_check_dir"
    sudo_if_needed npm install --prefix "$mcp_check_dir" --ignore-scripts --no-audit --no-fund --silent "${mcp_check_tools[@]}"
    echo "${mcp_check_tools[*]}" | sudo_if_needed tee "$mcp_check_stamp" >/dev/null
fi

# The styled Material icon font, generated at build (scripts/fonts/styled_material_icons.py) from
# Debian's regular Material icon font and the outlined, round and sharp fonts of the npm package
# material-icons (Apache-2.0, like Debian's font), pinned, into a fixed folder; fontTools and
# brotli (for WOFF2) read and write the fonts.
material_icon_tools=(python3-fonttools python3-brotli)
missing_icon_tools=()
for p in "${material_icon_tools[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing_icon_tools+=("$p")
    fi
done
if [ ${#missing_icon_tools[@]} -gt 0 ]; then
    echo "[install-deps] installing: ${missing_icon_tools[*]}"
    sudo_if_needed apt-get update -qq
    DEBIAN_FRONTEND=noninteractive sudo_if_needed apt-get install -y -qq --no-install-recommends "${missing_icon_tools[@]}"
fi
material_icons_version=1.13.14
material_icons_dir=/opt/quorl/material-icons
if ! grep -qs "\"version\": \"${material_icons_version}\"" "$material_icons_dir/node_modules/material-icons/package.json"; then
    echo "[install-deps] installing material-icons ${material_icons_version} into ${material_icons_dir}"
    sudo_if_needed mkdir -p "$material_icons_dir"
    sudo_if_needed npm install --prefix "$material_icons_dir" --ignore-scripts --no-audit --no-fund --silent "material-icons@${material_icons_version}"
fi

# The person's own agent CLI, the peer of the CLI-agent tests: the npm package at a pinned version
# (its install script is not run), into one fixed folder; the executable is the linux-x64
# platform package's. A failed install is printed and recorded in the folder's "failed" file, and
# the rest goes on: those tests then skip and say why.
agent_cli_version=2.1.358
agent_cli_dir=/opt/quorl/agent-cli
agent_cli_stamp="$agent_cli_dir/.installed"
if [ "$(cat "$agent_cli_stamp" 2>/dev/null)" != "$agent_cli_version" ]; then
    echo "[install-deps] installing @anthropic-ai/claude-code ${agent_cli_version} into ${agent_cli_dir}"
    sudo_if_needed mkdir -p "$agent_cli_dir"
    if sudo_if_needed npm install --prefix "$agent_cli_dir" --ignore-scripts --no-audit --no-fund --silent \
        "@anthropic-ai/claude-code@${agent_cli_version}" \
        "@anthropic-ai/claude-code-linux-x64@${agent_cli_version}" 2>"$agent_cli_dir/failed.log"; then
        echo "$agent_cli_version" | sudo_if_needed tee "$agent_cli_stamp" >/dev/null
        sudo_if_needed rm -f "$agent_cli_dir/failed" "$agent_cli_dir/failed.log"
    else
        echo "[install-deps] could not install the agent CLI; its tests will skip:"
        cat "$agent_cli_dir/failed.log" || true
        echo "npm install of @anthropic-ai/claude-code@${agent_cli_version} failed" |
            sudo_if_needed tee "$agent_cli_dir/failed" >/dev/null
    fi
fi

# libvterm, the reference terminal the agent CLI's screen model is compared with in its tests.
if ! dpkg-query -W -f='${Status}' libvterm-dev 2>/dev/null | grep -q 'install ok installed'; then
    echo "[install-deps] installing: libvterm-dev"
    sudo_if_needed apt-get update -qq
    DEBIAN_FRONTEND=noninteractive sudo_if_needed apt-get install -y -qq --no-install-recommends libvterm-dev
fi
