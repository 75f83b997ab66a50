# A KDE Plasma desktop for the tests that needs no person: KWin on its virtual backend with one
# 1920×1080 output and XWayland, PipeWire and WirePlumber, and the desktop portal with its KDE
# backend alone, on a private session bus in a private runtime folder. KWin lets every client bind
# its fake input here (it otherwise keeps it for the programs whose desktop files name it), through
# which kde-fake-input moves the pointer and presses keys as a person's devices would.
# Tests find it through VEXMARA_TEST_KDE_BUS (the session bus), VEXMARA_TEST_KDE_DISPLAY (the
# Wayland socket's full path), VEXMARA_TEST_KDE_X_DISPLAY and VEXMARA_TEST_KDE_XAUTHORITY (its
# XWayland), VEXMARA_TEST_KDE_RUNTIME (the runtime folder, where PipeWire's socket lies) and
# VEXMARA_TEST_KDE_INPUT (the fake input's program). Where the programs are not installed the
# service is left out and its tests skip; in CI it must start.
# shellcheck source=lib/private-bus.sh
source "$root/scripts/test.d/lib/private-bus.sh"
kde_portal_backend=/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde
kde_missing=()
for program in kwin_wayland Xwayland pipewire wireplumber dbus-daemon gdbus cc /usr/libexec/xdg-desktop-portal \
  "$kde_portal_backend" /usr/libexec/xdg-permission-store; do
  command -v "$program" >/dev/null 2>&1 || kde_missing+=("$program")
done
kde_ready=0
if [ ${#kde_missing[@]} -gt 0 ]; then
  echo "kde: ${kde_missing[*]} not installed (scripts/setup installs them); the KDE tests will be skipped" >&2
else
  kde_dir=$(mktemp -d /tmp/vexmara-kde.XXXXXX)
  chmod 0711 "$kde_dir"
  cleanup_hooks+=("rm -rf '$kde_dir'")
  kde_log="$VEXMARA_TEST_TMP/kde.log"
  mkdir -p "$kde_dir/runtime" "$kde_dir/home" "$kde_dir/portals"
  chmod 0700 "$kde_dir/runtime"
  # The KDE backend alone, whatever other desktops' portals this machine has installed.
  cp /usr/share/xdg-desktop-portal/portals/kde.portal "$kde_dir/portals/"
  # Debian's KWin carries a file capability (to raise its own limits) that a container may refuse
  # to run; a copy without it runs the same.
  kde_kwin=$(command -v kwin_wayland)
  if ! "$kde_kwin" --version >/dev/null 2>&1; then
    cp "$kde_kwin" "$kde_dir/kwin_wayland"
    kde_kwin="$kde_dir/kwin_wayland"
  fi
  # No service folders: nothing is started on demand, so what answers is only what runs here.
  write_private_bus_config "$kde_dir/session.conf" session "$kde_dir"
  # Whether a name is owned on the session bus now.
  kde_has_name() {
    DBUS_SESSION_BUS_ADDRESS="$kde_bus" gdbus call --session --timeout 1 -d org.freedesktop.DBus \
      -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
  }
  if cc -O1 -o "$kde_dir/kde-fake-input" "$root/scripts/test.d/kde-fake-input.c" -l:libwayland-client.so.0 \
    >>"$kde_log" 2>&1 &&
    kde_started=$(dbus-daemon --config-file="$kde_dir/session.conf" --fork --nopidfile --print-address=1 \
      --print-pid=1 2>>"$kde_log"); then
    cleanup_hooks+=("kill $(printf '%s\n' "$kde_started" | sed -n 2p) 2>/dev/null")
    kde_bus=$(printf '%s\n' "$kde_started" | sed -n 1p)
    kde_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u PULSE_SERVER -u XAUTHORITY XDG_RUNTIME_DIR="$kde_dir/runtime"
      HOME="$kde_dir/home" XDG_CONFIG_HOME="$kde_dir/home/.config" XDG_DATA_HOME="$kde_dir/home/.local/share"
      XDG_STATE_HOME="$kde_dir/home/.local/state" XDG_CACHE_HOME="$kde_dir/home/.cache"
      DBUS_SESSION_BUS_ADDRESS="$kde_bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$kde_dir/no-system-bus"
      XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
      XDG_DESKTOP_PORTAL_DIR="$kde_dir/portals" PIPEWIRE_RUNTIME_DIR="$kde_dir/runtime" NO_AT_BRIDGE=1)
    # The waits allow a busy machine 60 s in all.
    kde_deadline=$((SECONDS + 60))
    "${kde_env[@]}" pipewire >>"$kde_log" 2>&1 &
    cleanup_hooks+=("kill $! 2>/dev/null")
    while [ $SECONDS -lt $kde_deadline ] && [ ! -S "$kde_dir/runtime/pipewire-0" ]; do sleep 0.05; done
    "${kde_env[@]}" wireplumber >>"$kde_log" 2>&1 &
    cleanup_hooks+=("kill $! 2>/dev/null")
    if [ ! -d /tmp/.X11-unix ]; then mkdir -m 1777 /tmp/.X11-unix; fi
    # KWin starts the program it is given once XWayland is up, with XWayland's display and cookie
    # in its environment.
    (
      cd "$kde_dir"
      exec "${kde_env[@]}" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$kde_kwin" --virtual --width 1920 --height 1080 \
        --xwayland --socket wayland-kde \
        "sh -c 'printf \"%s\\n%s\\n\" \"\$DISPLAY\" \"\$XAUTHORITY\" >$kde_dir/x-display.part && mv $kde_dir/x-display.part $kde_dir/x-display'"
    ) >>"$kde_log" 2>&1 &
    kde_kwin_pid=$!
    cleanup_hooks+=("kill $kde_kwin_pid 2>/dev/null; wait $kde_kwin_pid 2>/dev/null")
    while [ $SECONDS -lt $kde_deadline ]; do
      if [ -S "$kde_dir/runtime/wayland-kde" ] && [ -s "$kde_dir/x-display" ]; then break; fi
      kill -0 "$kde_kwin_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -S "$kde_dir/runtime/wayland-kde" ] && [ -s "$kde_dir/x-display" ]; then
      "${kde_env[@]}" /usr/libexec/xdg-permission-store --replace >>"$kde_log" 2>&1 &
      cleanup_hooks+=("kill $! 2>/dev/null")
      "${kde_env[@]}" WAYLAND_DISPLAY=wayland-kde QT_QPA_PLATFORM=wayland "$kde_portal_backend" >>"$kde_log" 2>&1 &
      cleanup_hooks+=("kill $! 2>/dev/null")
      # The portal reads its backend's offers once, as it starts: it comes after the backend and the
      # store are on the bus.
      for name in org.freedesktop.impl.portal.desktop.kde org.freedesktop.impl.portal.PermissionStore; do
        while [ $SECONDS -lt $kde_deadline ] && ! kde_has_name "$name"; do sleep 0.05; done
      done
      "${kde_env[@]}" /usr/libexec/xdg-desktop-portal --replace >>"$kde_log" 2>&1 &
      cleanup_hooks+=("kill $! 2>/dev/null")
      # Ready once the portal offers monitors and windows (its backend found KWin's screen cast).
      while [ $SECONDS -lt $kde_deadline ]; do
        if DBUS_SESSION_BUS_ADDRESS="$kde_bus" gdbus call --session --timeout 1 \
          -d org.freedesktop.portal.Desktop -o /org/freedesktop/portal/desktop \
          -m org.freedesktop.DBus.Properties.Get org.freedesktop.portal.ScreenCast AvailableSourceTypes 2>/dev/null |
          grep -q "uint32 3>"; then
          kde_ready=1
          break
        fi
        sleep 0.1
      done
    fi
  fi
  # Once everything here has stopped: KWin writes its settings as it exits.
  cleanup_hooks+=("rm -rf '$kde_dir'")
  if [ $kde_ready -ne 1 ]; then
    echo "kde: KWin and its portal did not start:" >&2
    tail -n 40 "$kde_log" >&2 || true
    if [ -n "${CI:-}" ]; then exit 1; fi
    echo "kde: the KDE tests will be skipped" >&2
  else
    export VEXMARA_TEST_KDE_BUS="$kde_bus"
    export VEXMARA_TEST_KDE_DISPLAY="$kde_dir/runtime/wayland-kde"
    export VEXMARA_TEST_KDE_RUNTIME="$kde_dir/runtime"
    export VEXMARA_TEST_KDE_INPUT="$kde_dir/kde-fake-input"
    export VEXMARA_TEST_KDE_X_DISPLAY=$(sed -n 1p "$kde_dir/x-display")
    export VEXMARA_TEST_KDE_XAUTHORITY=$(sed -n 2p "$kde_dir/x-display")
    echo "kde: KWin on $VEXMARA_TEST_KDE_DISPLAY (XWayland $VEXMARA_TEST_KDE_X_DISPLAY), portal on $VEXMARA_TEST_KDE_BUS"
  fi
fi
