# A GNOME desktop for the tests that needs no person: gnome-shell headless with one virtual monitor
# of 1920×1080 (mutter, XWayland on demand), PipeWire and WirePlumber, and the desktop portal with
# its GNOME backend alone, on a private session bus and a private system bus in a private runtime
# folder. The portal's dialog and the pointer are driven through mutter's own RemoteDesktop
# interface by the tests (tests/support/GnomeRemoteInput.h), so no person answers anything.
# Tests find it through VEXMARA_TEST_GNOME_BUS (the session bus), VEXMARA_TEST_GNOME_DISPLAY (the
# Wayland socket's full path), VEXMARA_TEST_GNOME_X_DISPLAY and VEXMARA_TEST_GNOME_XAUTHORITY (its
# XWayland), VEXMARA_TEST_GNOME_RUNTIME (the runtime folder, where PipeWire's socket lies). Where
# the programs are not installed the service is left out and its tests skip; in CI it must start.
# shellcheck source=lib/private-bus.sh
source "$root/scripts/test.d/lib/private-bus.sh"
gnome_missing=()
for program in gnome-shell pipewire wireplumber dbus-daemon gdbus /usr/libexec/xdg-desktop-portal \
  /usr/libexec/xdg-desktop-portal-gnome /usr/libexec/xdg-permission-store; do
  command -v "$program" >/dev/null 2>&1 || gnome_missing+=("$program")
done
gnome_ready=0
if [ ${#gnome_missing[@]} -gt 0 ]; then
  echo "gnome: ${gnome_missing[*]} not installed (scripts/setup installs them); the GNOME tests will be skipped" >&2
else
  gnome_dir=$(mktemp -d /tmp/vexmara-gnome.XXXXXX)
  chmod 0711 "$gnome_dir"
  cleanup_hooks+=("rm -rf '$gnome_dir'")
  gnome_log="$VEXMARA_TEST_TMP/gnome.log"
  mkdir -p "$gnome_dir/runtime" "$gnome_dir/home" "$gnome_dir/portals"
  chmod 0700 "$gnome_dir/runtime"
  # The GNOME backend alone, whatever other desktops' portals this machine has installed.
  cp /usr/share/xdg-desktop-portal/portals/gnome.portal "$gnome_dir/portals/"
  # No service folders: nothing is started on demand, so what answers is only what runs here.
  for bus_type in session system; do
    write_private_bus_config "$gnome_dir/$bus_type.conf" "$bus_type" "$gnome_dir"
  done
  # Starts the bus of type $1 and sets gnome_<type>_bus to its address; its stop is a cleanup hook.
  gnome_start_bus() {
    local started
    started=$(dbus-daemon --config-file="$gnome_dir/$1.conf" --fork --nopidfile --print-address=1 --print-pid=1 \
      2>>"$gnome_log") || return 1
    cleanup_hooks+=("kill $(printf '%s\n' "$started" | sed -n 2p) 2>/dev/null")
    printf -v "gnome_$1_bus" '%s' "$(printf '%s\n' "$started" | sed -n 1p)"
  }
  # Whether a name is owned on the session bus now.
  gnome_has_name() {
    DBUS_SESSION_BUS_ADDRESS="$gnome_session_bus" gdbus call --session --timeout 1 -d org.freedesktop.DBus \
      -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
  }
  if gnome_start_bus session && gnome_start_bus system; then
    gnome_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u PULSE_SERVER XDG_RUNTIME_DIR="$gnome_dir/runtime"
      HOME="$gnome_dir/home" XDG_CONFIG_HOME="$gnome_dir/home/.config" XDG_DATA_HOME="$gnome_dir/home/.local/share"
      XDG_STATE_HOME="$gnome_dir/home/.local/state" XDG_CACHE_HOME="$gnome_dir/home/.cache"
      DBUS_SESSION_BUS_ADDRESS="$gnome_session_bus" DBUS_SYSTEM_BUS_ADDRESS="$gnome_system_bus"
      GSETTINGS_BACKEND=memory XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
      XDG_DESKTOP_PORTAL_DIR="$gnome_dir/portals" PIPEWIRE_RUNTIME_DIR="$gnome_dir/runtime"
      NO_AT_BRIDGE=1 GTK_A11Y=none)
    # The waits allow a busy machine 60 s in all.
    gnome_deadline=$((SECONDS + 60))
    "${gnome_env[@]}" pipewire >>"$gnome_log" 2>&1 &
    cleanup_hooks+=("kill $! 2>/dev/null")
    while [ $SECONDS -lt $gnome_deadline ] && [ ! -S "$gnome_dir/runtime/pipewire-0" ]; do sleep 0.05; done
    "${gnome_env[@]}" wireplumber >>"$gnome_log" 2>&1 &
    cleanup_hooks+=("kill $! 2>/dev/null")
    if [ ! -d /tmp/.X11-unix ]; then mkdir -m 1777 /tmp/.X11-unix; fi
    (
      cd "$gnome_dir"
      exec "${gnome_env[@]}" gnome-shell --headless --wayland --virtual-monitor 1920x1080 --wayland-display wayland-0
    ) >>"$gnome_log" 2>&1 &
    gnome_shell_pid=$!
    cleanup_hooks+=("kill $gnome_shell_pid 2>/dev/null; wait $gnome_shell_pid 2>/dev/null")
    while [ $SECONDS -lt $gnome_deadline ]; do
      if [ -S "$gnome_dir/runtime/wayland-0" ] && gnome_has_name org.gnome.Mutter.RemoteDesktop &&
        gnome_has_name org.gnome.Mutter.ScreenCast; then break; fi
      kill -0 "$gnome_shell_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -S "$gnome_dir/runtime/wayland-0" ] && gnome_has_name org.gnome.Mutter.RemoteDesktop; then
      "${gnome_env[@]}" /usr/libexec/xdg-permission-store --replace >>"$gnome_log" 2>&1 &
      cleanup_hooks+=("kill $! 2>/dev/null")
      "${gnome_env[@]}" WAYLAND_DISPLAY=wayland-0 /usr/libexec/xdg-desktop-portal-gnome --replace >>"$gnome_log" 2>&1 &
      cleanup_hooks+=("kill $! 2>/dev/null")
      # The portal reads its backend's offers once, as it starts: it comes after the backend and the
      # store are on the bus.
      for name in org.freedesktop.impl.portal.desktop.gnome org.freedesktop.impl.portal.PermissionStore; do
        while [ $SECONDS -lt $gnome_deadline ] && ! gnome_has_name "$name"; do sleep 0.05; done
      done
      "${gnome_env[@]}" /usr/libexec/xdg-desktop-portal --replace >>"$gnome_log" 2>&1 &
      cleanup_hooks+=("kill $! 2>/dev/null")
      # Ready once the portal offers monitors and windows and XWayland's display and cookie are
      # known. The overview GNOME opens as it starts (where the portal's dialog would be a
      # thumbnail) is closed when seen; the tests' input closes it too.
      gnome_shell_call() {
        DBUS_SESSION_BUS_ADDRESS="$gnome_session_bus" gdbus call --session --timeout 2 -d org.gnome.Shell \
          -o /org/gnome/Shell -m org.freedesktop.DBus.Properties."$@" 2>/dev/null
      }
      while [ $SECONDS -lt $gnome_deadline ]; do
        if gnome_shell_call Get org.gnome.Shell OverviewActive | grep -q true; then
          gnome_shell_call Set org.gnome.Shell OverviewActive "<false>" >/dev/null || true
        fi
        if DBUS_SESSION_BUS_ADDRESS="$gnome_session_bus" gdbus call --session --timeout 1 \
          -d org.freedesktop.portal.Desktop -o /org/freedesktop/portal/desktop \
          -m org.freedesktop.DBus.Properties.Get org.freedesktop.portal.ScreenCast AvailableSourceTypes 2>/dev/null |
          grep -q "uint32 3>" && grep -q "Using public X11 display" "$gnome_log" &&
          ls "$gnome_dir"/runtime/.mutter-Xwaylandauth.* >/dev/null 2>&1; then
          gnome_ready=1
          break
        fi
        sleep 0.1
      done
    fi
  fi
  # Once everything here has stopped: the desktop's programs write into the folder as they exit,
  # and a folder removed before them was left behind.
  cleanup_hooks+=("rm -rf '$gnome_dir'")
  if [ $gnome_ready -ne 1 ]; then
    echo "gnome: the headless gnome-shell and its portal did not start:" >&2
    tail -n 40 "$gnome_log" >&2 || true
    if [ -n "${CI:-}" ]; then exit 1; fi
    echo "gnome: the GNOME tests will be skipped" >&2
  else
    export VEXMARA_TEST_GNOME_BUS="$gnome_session_bus"
    export VEXMARA_TEST_GNOME_DISPLAY="$gnome_dir/runtime/wayland-0"
    export VEXMARA_TEST_GNOME_RUNTIME="$gnome_dir/runtime"
    # mutter starts XWayland when its first X client comes; its display and cookie are known now.
    export VEXMARA_TEST_GNOME_X_DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$gnome_log" | tail -n 1)
    export VEXMARA_TEST_GNOME_XAUTHORITY=$(ls "$gnome_dir"/runtime/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    echo "gnome: gnome-shell on $VEXMARA_TEST_GNOME_DISPLAY (XWayland $VEXMARA_TEST_GNOME_X_DISPLAY), portal on $VEXMARA_TEST_GNOME_BUS"
  fi
fi
