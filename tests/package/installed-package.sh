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
for tool in lintian hardening-check readelf desktop-file-validate appstreamcli dpkg-deb Xvfb xdotool xprop node; do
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
# Every tag lintian knows, to the pedantic ones and its spelling checks, other than the package's
# own overrides (each with its reason). They are written for the optimised build, whose package
# people get; the sanitizer build's instrumented programs hold other pieces of texts and other
# calls, so there an override may go unused (which lintian reports as a tag of its own).
if grep -q '^VEXMARA_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt"; then
  lintian -I --pedantic --fail-on error "$deb" >"$work/lintian.all" || fail "lintian: $(cat "$work/lintian.all")"
  grep -vE ': (unused|mismatched)-override |^N: [0-9]+ hints? overridden' "$work/lintian.all" >"$work/lintian.log" || true
else
  lintian -I --pedantic --fail-on error,warning,info,pedantic "$deb" >"$work/lintian.log" ||
    fail "lintian: $(cat "$work/lintian.log")"
fi
[ ! -s "$work/lintian.log" ] || fail "lintian: $(cat "$work/lintian.log")"

# Installed into a root of its own, where the validators read what the package put there.
dpkg -x "$deb" "$root"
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
# The guides, with the picture the README shows beside them.
for page in README.md docs/ARCHITECTURE.md docs/CONTRIBUTING.md docs/MCP.md docs/PERFORMANCE.md docs/WAYLAND.md docs/editor.png; do
  [ -s "$root/usr/share/doc/vexmara/$page" ] || fail "no $page in /usr/share/doc/vexmara"
done
for program in vexmara vexmara-mcp; do
  [ -s "$root/usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
  "$root/usr/bin/$program" --version | grep -q "^$program $version" || fail "$program --version"
done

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
