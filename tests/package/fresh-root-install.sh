#!/usr/bin/env bash
# The road a user takes: the package scripts/package made (in the folder given first), installed with apt into a fresh
# minimal Debian root (mmdebstrap, from the mirrors this machine's apt uses) without recommends,
# with its debug symbols beside it, and run there: `vexmara --version`, gdb on the installed
# application, `man vexmara`, the desktop's choice of program for a project, a 3 s recording on an X server of its own, an export through the
# installed vexmara-mcp driven by a small JSON-RPC client in the root, then `apt-get remove`
# (nothing left in the "rc" state) and, installed once more, `apt-get purge`, after which nothing of
# the package is left. Exits 77 (skipped) without root, mmdebstrap or mount namespaces, unless CI
# is set.
#   fresh-root-install.sh <package folder>
# The minimal root is kept as a tarball under $VEXMARA_CACHE_DIR (default ~/.cache/vexmara) for a
# week, and the packages apt fetches into it beside it, so that later runs only install.
set -euo pipefail
packages=$(cd "$1" && pwd)

skip() {
  echo "skipped: $1"
  if [ -n "${CI:-}" ]; then exit 1; fi
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "making and entering a root needs root"
for tool in mmdebstrap unshare nsenter chroot dpkg-deb Xvfb; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (scripts/setup installs it)"
done

work=$(mktemp -d "${VEXMARA_TEST_TMP:-/tmp}/fresh-root.XXXXXX")
root="$work/root"
started=()
# Processes that run inside the root (the application, the bridge it was asked through).
stop_root_processes() {
  for process in /proc/[0-9]*; do
    if [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ]; then kill "${process#/proc/}" 2>/dev/null || true; fi
  done
}
cleanup() {
  stop_root_processes
  for pid in "${started[@]+"${started[@]}"}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]+"${started[@]}"}"; do wait "$pid" 2>/dev/null || true; done
  # The namespace (and its mounts in the root) goes with its last process; only then is the root
  # removed, and never while the namespace is still held here.
  if [ -e "$work/namespace" ]; then umount "$work/namespace" 2>/dev/null || true; fi
  # Never past a mount of its own, should one outlive the namespace.
  if ! grep -qF " $work/" /proc/self/mounts; then rm -rf --one-file-system "$work"; fi
}
trap cleanup EXIT
fail() {
  echo "FAILED: $1" >&2
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log"):" >&2; tail -n 40 "$log" >&2; }
  done
  exit 1
}

deb=$(ls "$packages"/vexmara_*_"$(dpkg --print-architecture)".deb | head -n1)
[ -f "$deb" ] || fail "no package in $packages"
dbgsym=$(ls "$packages"/vexmara-dbgsym_*_"$(dpkg --print-architecture)".deb | head -n1)
[ -f "$dbgsym" ] || fail "no debug symbols package in $packages"

# The mirrors this machine's apt reads, as mmdebstrap takes them: each sources file by its path.
mirrors=()
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$list" ] && mirrors+=("$list")
done
[ ${#mirrors[@]} -gt 0 ] || fail "this machine's apt names no mirror"
cache=${VEXMARA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vexmara}
key=$(cat "${mirrors[@]}" | sha256sum | cut -c1-12)
tarball="$cache/bookworm-minbase-$key.tar"
archives="$cache/bookworm-archives"
mkdir -p "$cache" "$archives/partial"
if [ -z "$(find "$tarball" -mtime -7 2>/dev/null)" ]; then
  # Made in a folder of its own in the cache, which nothing else there can hold: only that file
  # and that folder are ever removed.
  fresh=$(mktemp -d "$cache/.bookworm-minbase.XXXXXX")
  if ! mmdebstrap --variant=minbase --format=tar bookworm "$fresh/root.tar" "${mirrors[@]}" \
    >"$work/mmdebstrap.log" 2>&1; then
    rm -f -- "$fresh/root.tar"
    rmdir -- "$fresh"
    fail "mmdebstrap"
  fi
  mv -- "$fresh/root.tar" "$tarball"
  rmdir -- "$fresh"
fi
mkdir "$root"
tar -xf "$tarball" -C "$root" || fail "unpacking $tarball"
cp "$deb" "$dbgsym" "$root/tmp/"

# Everything run in the root shares one mount namespace of its own, where /proc, /dev and the
# package cache are mounted into the root (the application then sees its clients' programs at the
# paths they have there); this machine's own mounts never change.
touch "$work/namespace"
unshare --mount="$work/namespace" --propagation private true || skip "no mount namespace could be made"
nsenter --mount="$work/namespace" sh -c \
  'mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" && mount --bind "$2" "$1/var/cache/apt/archives"' \
  mounts "$root" "$archives" || fail "mounting /proc, /dev and the package cache in the root"
in_root() {
  nsenter --mount="$work/namespace" chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

in_root apt-get update >"$work/apt.log" 2>&1 || fail "apt-get update in the root"
# The package with its debug symbols beside it, and man, which a minimal root lacks, to read its
# manual page.
in_root apt-get install -y --no-install-recommends "/tmp/$(basename "$deb")" "/tmp/$(basename "$dbgsym")" man-db \
  >>"$work/apt.log" 2>&1 || fail "apt-get install of the package and its debug symbols"
version=$(dpkg-deb -f "$deb" Version)
in_root vexmara --version | grep -q "^vexmara $version" || fail "vexmara --version in the root"
in_root vexmara --version | grep -q "^Licence GPL-3.0-or-later: " || fail "vexmara --version names no licence"
# gdb reads the installed application's symbols and lines from the debug symbols package, which
# it finds by the build id the stripped program keeps.
command -v gdb >/dev/null 2>&1 || skip "gdb is missing (scripts/setup installs it)"
gdb -batch -nx -iex "set debug-file-directory $root/usr/lib/debug" -ex 'info line vx::CommandLines::versionText' \
  "$root/usr/lib/vexmara/vexmara-app" >"$work/gdb.log" 2>&1 || fail "gdb on the installed vexmara-app"
grep -q '^Line [0-9]* of ".*app/Shell/CommandLine\.cpp"' "$work/gdb.log" || fail "gdb finds no symbols of vexmara-app"
# The manual page, as man shows it.
in_root env MANWIDTH=80 man -P cat vexmara >"$work/man.txt" 2>"$work/man.log" || fail "man vexmara"
grep -q '^EXIT STATUS' "$work/man.txt" || fail "man vexmara shows no page: $(head -n5 "$work/man.txt")"
# A project opens with Vexmara: the root's MIME database (rebuilt by its trigger) knows *.recproj,
# and xdg-mime takes Vexmara's desktop entry for that type.
grep -qx '[0-9]*:application/x-vexmara-project:\*\.recproj' "$root/usr/share/mime/globs2" ||
  fail "the root's MIME database has no *.recproj"
[ "$(in_root xdg-mime query default application/x-vexmara-project)" = com.vexmara.app.desktop ] ||
  fail "xdg-mime opens a project with '$(in_root xdg-mime query default application/x-vexmara-project)'"

# An X server of its own, which the root reaches through its abstract socket.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
started+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(tr -dc '0-9' <"$work/display")"

# A person's session in the root: a home, a runtime folder and the agent's consent, given as
# Settings → MCP would remember it for the client below, a shell script.
client_name=vexmara-fresh-root
mkdir -p "$root/home/user/.config/Vexmara" "$root/run/user/1000"
chmod 0700 "$root/run/user/1000"
printf '[General]\ncom.vexmara.mcp.allowed=%s\\n/usr/bin/bash\n' "$client_name" >"$root/home/user/.config/Vexmara/Vexmara.ini"
session=(/usr/bin/env HOME=/home/user XDG_RUNTIME_DIR=/run/user/1000 DISPLAY="$display" QT_QPA_PLATFORM=xcb)

# A 3 s recording; the application stays open with it, and the export below goes to that instance.
in_root "${session[@]}" vexmara --pick display --autostart --autostop 3 >"$work/vexmara.log" 2>&1 &
app=$!
started+=($app)


# The agent's road: initialize, the project of that recording (open in the editor), its export, answered through the
# installed bridge, which reaches the running application.
cat >"$root/tmp/agent.sh" <<'EOF'
#!/usr/bin/bash
# A JSON-RPC client of vexmara-mcp, one message per line: prints each answer it waits for.
set -euo pipefail
coproc bridge { vexmara-mcp 2>/tmp/bridge.log; }
send() { printf '%s\n' "$1" >&"${bridge[1]}"; }
# The answer to request $1 (notifications and progress on the way are skipped).
answer() {
  local line
  while IFS= read -r -t 300 line <&"${bridge[0]}"; do
    if [[ "$line" == "{\"id\":$1,"* ]]; then printf '%s\n' "$line"; return 0; fi
  done
  return 1
}
send '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"'"$1"'","version":"1"}}}'
answer 1
send '{"jsonrpc":"2.0","method":"notifications/initialized"}'
# The recording, once stopped, is the project open in the editor.
id=""
for request in $(seq 100 160); do
  send '{"jsonrpc":"2.0","id":'"$request"',"method":"tools/call","params":{"name":"status","arguments":{}}}'
  status=$(answer "$request")
  id=$(grep -oE '"open_project":"[0-9A-F-]{36}"' <<<"$status" | head -n1 | cut -d'"' -f4 || true)
  [ -n "$id" ] && break
  sleep 1
done
[ -n "$id" ] || { echo "no open project: $status"; exit 1; }
send '{"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"export","arguments":{"project_id":"'"$id"'","width":320,"height":180,"fps":15,"codec":"h264","container":"mp4"}}}'
answer 3
EOF
chmod +x "$root/tmp/agent.sh"
in_root "${session[@]}" /tmp/agent.sh "$client_name" >"$work/agent.log" 2>&1 || fail "the agent's export through vexmara-mcp"
tail -n1 "$work/agent.log" | grep -q '"isError":false' || fail "the export answered an error"
exported=$(find "$root/home/user/Videos/Vexmara/Exports" -name '*.mp4' -size +1k 2>/dev/null | head -n1)
[ -n "$exported" ] || fail "no exported movie in ~/Videos/Vexmara/Exports"
if command -v ffprobe >/dev/null 2>&1; then
  [ "$(ffprobe -v error -select_streams v:0 -show_entries stream=width -of csv=p=0 "$exported")" = 320 ] ||
    fail "the exported movie is not 320 wide"
fi

# The application ends with its session; then removal leaves no trace and no "rc" state.
stop_root_processes
wait "$app" 2>/dev/null || true
package_files() { dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$'; }
left_over() { package_files | while read -r file; do [ -e "$root$file" ] && echo "$file"; done; true; }
state() { in_root dpkg-query -W -f='${db:Status-Abbrev}' vexmara 2>/dev/null || true; }
in_root apt-get remove -y vexmara >>"$work/apt.log" 2>&1 || fail "apt-get remove"
[ -z "$(state | tr -d ' ')" ] || [ "$(state | cut -c1-2)" = "un" ] || fail "after apt-get remove the package is '$(state)'"
[ -z "$(left_over)" ] || fail "apt-get remove left $(left_over | head -n5)"
in_root apt-get install -y --no-install-recommends "/tmp/$(basename "$deb")" >>"$work/apt.log" 2>&1 || fail "reinstall"
in_root apt-get purge -y vexmara >>"$work/apt.log" 2>&1 || fail "apt-get purge"
[ -z "$(state | tr -d ' ')" ] || [ "$(state | cut -c1-2)" = "un" ] || fail "after apt-get purge the package is '$(state)'"
[ -z "$(left_over)" ] || fail "apt-get purge left $(left_over | head -n5)"
[ -z "$(find "$root/usr/lib/vexmara" "$root/usr/share/doc/vexmara" 2>/dev/null)" ] || fail "the package's folders are left"
echo "the package installs with apt on a fresh Debian root, records, exports and leaves nothing behind"
