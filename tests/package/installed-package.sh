#!/usr/bin/env bash
# The Debian package end to end: the package scripts/package made of the build given first (in the
# folder given third), its control fields and lintian, the package unpacked into a fresh root (dpkg -x), how its programs and modules
# are linked and hardened, the validators on the desktop entry and the AppStream data it installs,
# then the installed programs on an X server of their own: vexmara maps its recorder bar with the
# window class the desktop entry names, and the official MCP client starts the installed
# vexmara-mcp, which starts the installed vexmara beside it and answers status. Exits 77 (skipped)
# when a tool or the MCP SDK is missing, unless CI is set.
#   installed-package.sh <build folder> <source folder> <package folder>
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
packages=$(cd "$3" && pwd)

skip() {
  echo "skipped: $1"
  if [ -n "${CI:-}" ]; then exit 1; fi
  exit 77
}
for tool in lintian hardening-check readelf desktop-file-validate appstreamcli dpkg-deb Xvfb xdotool xprop node ninja man lexgrog \
  update-mime-database xdg-mime; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (scripts/setup installs it)"
done
[ -d "$source/tests/bridge/sdk/node_modules/@modelcontextprotocol/sdk" ] ||
  skip "the MCP SDK is not installed (scripts/test.d/mcp-sdk.sh)"

work=$(mktemp -d "${VEXMARA_TEST_TMP:-/tmp}/package-test.XXXXXX")
root="$work/root"
started=()
installed_apps() {
  for process in /proc/[0-9]*; do
    # The launcher becomes the application's image, which the process then runs.
    if [ "$(readlink "$process/exe" 2>/dev/null)" = "$root/usr/lib/vexmara/vexmara-app" ]; then echo "${process#/proc/}"; fi
  done
}
cleanup() {
  for pid in $(installed_apps) "${started[@]+"${started[@]}"}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]+"${started[@]}"}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $1" >&2
  if [ -s "$work/vexmara.log" ]; then echo "--- the installed vexmara's output:" >&2; cat "$work/vexmara.log" >&2; fi
  exit 1
}

# The package, and what its control file promises.
version=$(sed -n 's/^VEXMARA_VERSION:STRING=//p' "$build/CMakeCache.txt")
deb="$packages/vexmara_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in $packages: $(ls "$packages")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for wanted in tesseract-ocr-eng pocketsphinx-en-us espeak-ng xdg-utils qt6-qpa-plugins libqt6widgets6; do
  [[ ", $depends," == *", $wanted"[\ ,]* ]] || fail "Depends lacks $wanted: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "pavucontrol, xdg-desktop-portal" ] || fail "Recommends is not pavucontrol and the portal: $recommends"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
# Every tag lintian knows, to the pedantic ones and its spelling checks, over the package and its
# debug symbols together (they are of one source), other than the package's own overrides, each
# with its reason; an override that matches nothing is a tag of its own, and fails too. They are
# written for the optimised build, whose package people get; the sanitizer build's instrumented
# programs hold other pieces of texts and other calls, so there an override of the spelling and
# fortification checks (which depend on the code the compiler makes) may go unused.
dbgsym="$packages/vexmara-dbgsym_${version}_$(dpkg --print-architecture).deb"
[ -f "$dbgsym" ] || fail "no $(basename "$dbgsym") beside the package"
lintian -I --pedantic "$deb" "$dbgsym" >"$work/lintian.all" 2>"$work/lintian.err" || fail "lintian: $(cat "$work/lintian.all" "$work/lintian.err")"
if grep -q '^VEXMARA_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt"; then
  grep -vE ': (unused|mismatched)-override (spelling-error-in-binary|hardening-no-fortify-functions) |^N: [0-9]+ hints? overridden' \
    "$work/lintian.all" >"$work/lintian.log" || true
else
  # The one override written for the sanitizer build's package alone (the JSON library's misspelt
  # message that a build at -Og keeps; spelt loosely here, where codespell reads) goes unused here.
  grep -vE ': unused-override spelling-error-in-binary dimen.ional dimensional ' "$work/lintian.all" >"$work/lintian.log" || true
fi
[ ! -s "$work/lintian.log" ] || fail "lintian: $(cat "$work/lintian.log")"
# Every override has its reason: a comment above it.
awk '/^#/ { reason = 1; next } /^$/ { reason = 0; next } !reason { print; exit 1 }' "$source/app/Desktop/lintian-overrides" >"$work/unreasoned" ||
  fail "a lintian override without its reason: $(cat "$work/unreasoned")"
[ "$(dpkg-deb -f "$dbgsym" Depends)" = "vexmara (= $version)" ] || fail "the debug symbols depend on $(dpkg-deb -f "$dbgsym" Depends)"

# Installed into a root of its own, where the validators read what the package put there.
dpkg -x "$deb" "$root"
# The licence, the same wherever it is said: the copyright file's paragraph of Vexmara's own code
# (GPL-3+, Debian's name of GPL-3.0-or-later), the AppStream data, each program's --version, and
# the source's LICENSE, which is the GPL's text as the system ships it (the copyright file and
# Help → Licence Terms point to that copy).
copyright="$root/usr/share/doc/vexmara/copyright"
metainfo="$root/usr/share/metainfo/com.vexmara.app.metainfo.xml"
[ "$(head -n1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable format"
own=$(awk '$0 == "Files: *" { own = 1; next } own && /^License:/ { print $2; exit }' "$copyright")
[ "$own" = "GPL-3+" ] || fail "the copyright file licenses Vexmara's own code as '$own'"
appstream_licence=$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' "$metainfo")
[ "$appstream_licence" = "GPL-3.0-or-later" ] || fail "AppStream's project_license is '$appstream_licence'"
holder=$(awk '$0 == "Files: *" { own = 1; next } own && /^Copyright:/ { sub(/^Copyright: */, ""); print; exit }' "$copyright")
for program in vexmara vexmara-mcp; do
  notice=$("$root/usr/bin/$program" --version)
  grep -q "^Licence $appstream_licence: GNU GPL version 3 or later " <<<"$notice" ||
    fail "$program --version does not name the licence: $notice"
  grep -qxF "Copyright (C) $holder" <<<"$notice" || fail "$program --version does not name the copyright file's holder, $holder: $notice"
done
cmp -s "$source/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GNU GPL version 3"
grep -qF '"/usr/share/common-licenses/GPL-3"' "$copyright" || fail "the copyright file does not point to the GPL's text"
# Each licence a paragraph names is one the file gives the text of.
used=$(awk '/^Files:/ { files = 1 } /^$/ { files = 0 } files && /^License:/ { sub(/^License: */, ""); print }' "$copyright" | sort -u)
given=$(awk 'previous == "" && /^License:/ { sub(/^License: */, ""); print } { previous = $0 }' "$copyright" | sort -u)
missing=$(comm -23 <(echo "$used") <(echo "$given"))
[ -z "$missing" ] || fail "the copyright file names licences it does not give: $missing"
# Every piece of outside code the programs and modules carry is in the copyright file: what their
# links took in from outside the build (each link's map names the archives and objects), and the
# headers of the header-only libraries (packages that ship no shared library) their objects
# included. The paragraphs name that code by its path on the build system.
mapfile -t patterns < <(awk '/^Files:/ { files = 1; sub(/^Files: */, ""); print; next }
                               files && /^[ \t]/ { sub(/^[ \t]+/, ""); print; next } { files = 0 }' "$copyright" | grep -vxF '*')
covered() {
  local path=${1#/} pattern
  for pattern in "${patterns[@]}"; do
    # shellcheck disable=SC2053 # the pattern is a glob, as the copyright format's are
    [[ "$path" == $pattern ]] && return 0
  done
  return 1
}
maps=("$build"/linkmaps/*.map)
[ ${#maps[@]} -ge 3 ] || fail "no link maps in $build/linkmaps"
# (The sanitizer build's links also take in the sanitizers' start-up object, which no package
# people get carries.)
carried=$(grep -ohE '/usr/[^ 	():]+\.(a|o)\b' "${maps[@]}" | grep -vE '/lib(asan|ubsan)[^/]*$' | sort -u)
grep -q '/libimagequant\.a$' <<<"$carried" || fail "the link maps name no libimagequant: $carried"
objects=$(grep -ohE '[^ 	():/][^ 	():]*/CMakeFiles/[^ 	():]+\.o\b' "${maps[@]}" | sort -u)
# shellcheck disable=SC2086 # one object a word
headers=$(ninja -C "$build" -t deps $objects | sed -n 's|^    \(/usr/.*\)$|\1|p' | sort -u)
header_only=$(xargs dpkg -S <<<"$headers" 2>/dev/null | cut -d: -f1 | tr ',' '\n' | tr -d ' ' | sort -u |
  while read -r package; do [ -n "$(dpkg -L "$package" | grep '\.so$')" ] || echo "$package"; done)
for package in $header_only; do
  carried+=$'\n'$(dpkg -L "$package" | grep -xF "$headers" || true)
done
for path in $carried; do covered "$path" || fail "$path is carried but the copyright file does not name it"; done
# Built-Using names the source package of each archive linked in (the toolchain's own aside).
built_using=$(dpkg-deb -f "$deb" Built-Using)
for archive in $(grep '\.a$' <<<"$carried" | grep -v '^/usr/lib/gcc/'); do
  source_package=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "$(dpkg -S "$archive" | cut -d: -f1)")
  [[ ", $built_using," == *", $source_package,"* ]] || fail "Built-Using lacks $source_package ($archive): $built_using"
done

# Hardened as Debian's own programs are, each program and module; linked against the system's
# shared libraries, so that their security updates reach it: the launcher a dynamic program, the
# bridge with nothing but the C and C++ runtimes and the formatting library (no copy of ICU or
# OpenSSL inside either).
elves=()
for file in "$root"/usr/bin/* "$root"/usr/lib/vexmara/*; do
  [ "$(head -c4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && elves+=("$file")
done
[ ${#elves[@]} -ge 3 ] || fail "only ${#elves[@]} programs and modules in the package"
# Two of hardening-check's checks are left to where they can hold: control-flow protection, which
# Debian 12's dpkg-buildflags does not ask for and its toolchain does not mark (Debian's own
# /usr/bin/ls fails it, and so does a program built here with -fcf-protection); and fortification,
# for the modules the package's lintian overrides name, with their reason.
unfortified=$(sed -n 's|^vexmara: hardening-no-fortify-functions \[\(.*\)\]$|\1|p' "$root/usr/share/lintian/overrides/vexmara")
for elf in "${elves[@]}"; do
  options=(--quiet --nocfprotection)
  if grep -qxF "${elf#"$root"/}" <<<"$unfortified"; then options+=(--nofortify); fi
  hardening-check "${options[@]}" "$elf" >>"$work/hardening.log" 2>&1 || fail "hardening-check: $(cat "$work/hardening.log")"
done
# None of the tests' doubles is shipped (fake drivers and desktops, the clock, queue and timers moved
# by hand, the test-pattern camera and tone, the privacy scan's synthetic recording): a program or
# module that held one would name its type among its run-time type names.
for elf in "${elves[@]}"; do
  double=$(grep -aoE 'N2vx[0-9]+(Fake|Manual|TestPattern|TestTone|RedactionFixture)[A-Za-z0-9]*' "$elf" | sort -u | tr '\n' ' ' || true)
  [ -z "$double" ] || fail "${elf#"$root"/} holds test doubles: $double"
done
for program in vexmara vexmara-mcp; do
  readelf -l "$root/usr/bin/$program" | grep -q 'program interpreter' || fail "$program is not a dynamic program"
  ! grep -qaE 'icudt[0-9]+l|OpenSSL [0-9]' "$root/usr/bin/$program" || fail "$program holds a copy of ICU or OpenSSL"
done
# (The sanitizer build's programs also link the sanitizers' runtimes.)
bridge_libraries=$(readelf -d "$root/usr/bin/vexmara-mcp" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
  grep -vE '^lib(asan|ubsan)\.so\.' | sort | tr '\n' ' ')
[ "$bridge_libraries" = "libc.so.6 libfmt.so.9 libgcc_s.so.1 libm.so.6 libstdc++.so.6 " ] ||
  fail "vexmara-mcp links $bridge_libraries"
desktop="$root/usr/share/applications/com.vexmara.app.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.vexmara.app.metainfo.xml" || fail "appstreamcli validate"
icons="$root/usr/share/icons/hicolor"
[ -s "$icons/scalable/apps/com.vexmara.app.svg" ] || fail "no scalable icon"
for side in 16 22 24 32 48 64 128 256 512; do
  png="$icons/${side}x${side}/apps/com.vexmara.app.png"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [ "$size" = "${side}x${side}" ] || fail "$png is $size"
done
# What a user reads, with the picture the README shows; the developers' documents stay in the source.
for page in README.md docs/MCP.md docs/WAYLAND.md docs/editor.png; do
  [ -s "$root/usr/share/doc/vexmara/$page" ] || fail "no $page in /usr/share/doc/vexmara"
done
for page in ARCHITECTURE.md CONTRIBUTING.md PERFORMANCE.md; do
  [ ! -e "$root/usr/share/doc/vexmara/docs/$page" ] || fail "the package carries the developers' $page"
done
# The manual pages: every section a reader looks for, no warning from groff, and the name line
# that man's index (lexgrog) reads.
for program in vexmara vexmara-mcp; do
  page="$root/usr/share/man/man1/$program.1.gz"
  [ -s "$page" ] || fail "no manual page for $program"
  "$root/usr/bin/$program" --version | grep -q "^$program $version" || fail "$program --version"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    zgrep -qx "\.SH \"\?$section\"\?" "$page" || fail "the manual page of $program has no $section"
  done
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings on $program.1: $warnings"
  lexgrog "$page" | grep -q ": \"$program - " || fail "lexgrog reads no name from $program.1: $(lexgrog "$page")"
done
# shellcheck disable=SC2088 # the page's own words, a tilde and all
for folder in '~/Videos/Vexmara' '~/.local/share/Vexmara' '~/.config/Vexmara/Vexmara.ini'; do
  zgrep -qF ".I $folder" "$root/usr/share/man/man1/vexmara.1.gz" || fail "vexmara(1) names no $folder under FILES"
done
# Projects are a type of their own, which the desktop entry opens and AppStream announces: the
# shared MIME database made from the package's XML names it for a "*.recproj", and xdg-mime
# takes the desktop entry for it.
project_type=application/x-vexmara-project
grep -qx "MimeType=$project_type;" "$desktop" || fail "the desktop entry opens no $project_type"
grep -qF "<mediatype>$project_type</mediatype>" "$metainfo" || fail "AppStream provides no $project_type"
mkdir -p "$work/mime"
cp -r "$root/usr/share/mime/packages" "$work/mime/"
update-mime-database "$work/mime" >/dev/null || fail "update-mime-database on the package's MIME type"
grep -qx "[0-9]*:$project_type:\*\.recproj" "$work/mime/globs2" || fail "the MIME database has no *.recproj: $(cat "$work/mime/globs2")"
default=$(XDG_DATA_HOME="$work/nowhere" XDG_DATA_DIRS="$root/usr/share" XDG_CONFIG_HOME="$work/nowhere" XDG_CONFIG_DIRS="$work/nowhere" \
  XDG_CURRENT_DESKTOP='' xdg-mime query default "$project_type")
[ "$default" = com.vexmara.app.desktop ] || fail "xdg-mime opens a project with '$default'"
# AppStream's screenshot and this release.
grep -q '<screenshot type="default">' "$metainfo" || fail "AppStream shows no screenshot"
grep -q "<release version=\"$version\" " "$metainfo" || fail "AppStream lists no release $version"

# The installed programs with a home, a session and an X server of their own.
for folder in home config/Vexmara data run; do mkdir -p "$work/$folder"; done
chmod 0700 "$work/run"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
started+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(tr -dc '0-9' <"$work/display")" QT_QPA_PLATFORM=xcb
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
# The unpacked root's share folder first, as /usr/share is for an installed package: the icon theme
# is looked up there.
export XDG_DATA_DIRS="$root/usr/share:/usr/local/share:/usr/share"
unset VEXMARA_ALLOW_CAPTURE

"$root/usr/bin/vexmara" >"$work/vexmara.log" 2>&1 &
app=$!
started+=($app)
bar=""
for _ in $(seq 300); do
  bar=$(xdotool search --onlyvisible --pid "$app" --name '^Vexmara Recorder$' 2>/dev/null | head -n1 || true)
  [ -n "$bar" ] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.2
done
[ -n "$bar" ] || fail "the installed vexmara mapped no recorder bar: $(cat "$work/vexmara.log")"
wm_class=$(xprop -id "$bar" WM_CLASS)
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[[ "$wm_class" == *", \"$startup_class\"" ]] || fail "the bar's $wm_class is not the desktop entry's $startup_class"
# The first words only (the whole property is megabytes of text, which a reader that stops early
# would cut off with a broken pipe).
# The windows' icon is set once the bar has been drawn, a moment after it maps.
for _ in $(seq 50); do
  icon=$(xprop -id "$bar" -len 16 _NET_WM_ICON)
  [[ "$icon" == "_NET_WM_ICON(CARDINAL) = "* ]] && break
  sleep 0.2
done
[[ "$icon" == "_NET_WM_ICON(CARDINAL) = "* ]] || fail "the bar has no icon from the installed theme: $icon"
kill -TERM "$app"
wait "$app" || true

# The official client, allowed for this client and program as Settings → MCP would remember it.
node=$(readlink -f "$(command -v node)")
printf '[General]\ncom.vexmara.mcp.allowed=vexmara-package-test\\n%s\n' "$node" >"$work/config/Vexmara/Vexmara.ini"
node "$source/tests/bridge/sdk/installed-status.mjs" "$root/usr/bin/vexmara-mcp" "$version" ||
  fail "the MCP client through the installed bridge"
[ -n "$(installed_apps)" ] || fail "the bridge did not start the installed vexmara beside it"
echo "the package installs, validates and runs from its installed paths"
