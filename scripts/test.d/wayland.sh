# A Wayland desktop for the tests that needs no person: sway on its headless backend (one 1280×720
# output, XWayland for the windows the tests draw), PipeWire and WirePlumber, and the desktop portal
# with its wlroots backend, all on a session bus of their own in a private runtime folder.
# The portal's output chooser is a script that picks the one output, counts how often it was asked
# (the restore token's test) and declines while a file "refuse" lies beside it (the refusal's test).
# Tests find it through VEXMARA_TEST_WAYLAND_DISPLAY (the socket's full path),
# VEXMARA_TEST_WAYLAND_BUS (the bus address), VEXMARA_TEST_WAYLAND_X_DISPLAY (its XWayland),
# VEXMARA_TEST_PIPEWIRE_REMOTE (PipeWire's socket) and VEXMARA_TEST_WAYLAND_CHOOSER (the chooser's
# folder). Where the programs are not installed the service is left out and its tests skip.
# shellcheck source=lib/private-bus.sh
source "$root/scripts/test.d/lib/private-bus.sh"
wayland_missing=()
for program in sway Xwayland xhost pipewire wireplumber dbus-daemon /usr/libexec/xdg-desktop-portal \
  /usr/libexec/xdg-desktop-portal-wlr /usr/libexec/xdg-permission-store cc; do
  command -v "$program" >/dev/null 2>&1 || wayland_missing+=("$program")
done
if [ ${#wayland_missing[@]} -gt 0 ]; then
  echo "wayland: ${wayland_missing[*]} not installed (scripts/setup installs them); the Wayland tests will be skipped" >&2
else
  # A folder of its own outside the tests' private one, which the compositor could not reach as nobody.
  wayland_dir=$(mktemp -d /tmp/vexmara-wayland.XXXXXX)
  chmod 0711 "$wayland_dir"
  cleanup_hooks+=("rm -rf '$wayland_dir'")
  wayland_log="$VEXMARA_TEST_TMP/wayland.log"
  mkdir -p "$wayland_dir/runtime" "$wayland_dir/home" "$wayland_dir/config/xdg-desktop-portal-wlr" "$wayland_dir/chooser" \
    "$wayland_dir/portals"
  # The wlroots backend alone: the portal takes an interface the desktop's own backend lacks from any
  # other backend installed (KDE's GlobalShortcuts), which this machine's tests must not depend on.
  cp /usr/share/xdg-desktop-portal/portals/wlr.portal "$wayland_dir/portals/"
  chmod 0700 "$wayland_dir/runtime"
  # sway refuses to run as root (it could not give root up), so as root it runs as nobody. Its
  # sockets are made in the runtime folder, where root's clients reach them all the same.
  wayland_as=()
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$wayland_dir/runtime" "$wayland_dir/home"
    wayland_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    # XWayland (as nobody) would otherwise make the X sockets' folder itself, owned by nobody.
    if [ ! -d /tmp/.X11-unix ]; then mkdir -m 1777 /tmp/.X11-unix; fi
  fi
  cat >"$wayland_dir/sway.config" <<EOF
output HEADLESS-1 resolution 1280x720 position 0 0
default_border none
xwayland enable
exec sh -c 'xhost +si:localuser:$(id -un) >/dev/null; printf "%s\n" "\$DISPLAY" >"$wayland_dir/home/x-display"'
EOF
  cat >"$wayland_dir/chooser/choose" <<EOF
#!/bin/sh
echo asked >>"$wayland_dir/chooser/asked"
[ -e "$wayland_dir/chooser/refuse" ] && exit 0
echo HEADLESS-1
EOF
  chmod 0755 "$wayland_dir/chooser/choose"
  cat >"$wayland_dir/config/xdg-desktop-portal-wlr/config" <<EOF
[screencast]
chooser_type=simple
chooser_cmd=$wayland_dir/chooser/choose
EOF
  # No service folders: nothing is started on demand, so what answers is only what runs here.
  write_private_bus_config "$wayland_dir/bus.conf" session "$wayland_dir"
  wayland_ready=0
  if wayland_bus=$(dbus-daemon --config-file="$wayland_dir/bus.conf" --fork --nopidfile --print-address=1 \
    --print-pid=1 2>>"$wayland_log"); then
    wayland_bus_address=$(printf '%s\n' "$wayland_bus" | sed -n 1p)
    wayland_bus_pid=$(printf '%s\n' "$wayland_bus" | sed -n 2p)
    cleanup_hooks+=("kill $wayland_bus_pid 2>/dev/null")
    (
      cd "$wayland_dir"
      export XDG_RUNTIME_DIR="$wayland_dir/runtime" HOME="$wayland_dir/home" WLR_BACKENDS=headless \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
      unset DISPLAY WAYLAND_DISPLAY
      exec "${wayland_as[@]}" sway -c "$wayland_dir/sway.config"
    ) >>"$wayland_log" 2>&1 &
    wayland_sway_pid=$!
    cleanup_hooks+=("kill $wayland_sway_pid 2>/dev/null; wait $wayland_sway_pid 2>/dev/null")
    # The waits allow a busy machine 30 s. The script names an empty display where XWayland did
    # not start: sway looks for a free X display among :0 to :32 only, which a machine running many
    # X servers side by side may not have.
    wayland_deadline=$((SECONDS + 30))
    while [ $SECONDS -lt $wayland_deadline ]; do
      wayland_x_display=$(cat "$wayland_dir/home/x-display" 2>/dev/null || true)
    if [ -S "$wayland_dir/runtime/wayland-1" ] && [ -n "$wayland_x_display" ]; then break; fi
      kill -0 "$wayland_sway_pid" 2>/dev/null || break
      sleep 0.05
    done
    wayland_env=(env -u DISPLAY -u PULSE_SERVER XDG_RUNTIME_DIR="$wayland_dir/runtime" HOME="$wayland_dir/home"
      XDG_CONFIG_HOME="$wayland_dir/config" XDG_STATE_HOME="$wayland_dir/home/state"
      DBUS_SESSION_BUS_ADDRESS="$wayland_bus_address" WAYLAND_DISPLAY="$wayland_dir/runtime/wayland-1"
      XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland PIPEWIRE_RUNTIME_DIR="$wayland_dir/runtime"
      XDG_DESKTOP_PORTAL_DIR="$wayland_dir/portals")
    wayland_x_display=$(cat "$wayland_dir/home/x-display" 2>/dev/null || true)
    if [ -S "$wayland_dir/runtime/wayland-1" ] && [ -n "$wayland_x_display" ]; then
      "${wayland_env[@]}" pipewire >>"$wayland_log" 2>&1 &
      cleanup_hooks+=("kill $! 2>/dev/null")
      wayland_deadline=$((SECONDS + 30))
      while [ $SECONDS -lt $wayland_deadline ] && [ ! -S "$wayland_dir/runtime/pipewire-0" ]; do sleep 0.05; done
      "${wayland_env[@]}" wireplumber >>"$wayland_log" 2>&1 &
      cleanup_hooks+=("kill $! 2>/dev/null")
      # See wayland-screencopy-shm.c: without it the portal casts nothing on a machine without a GPU.
      wayland_preload=()
      if cc -shared -fPIC -O1 -o "$wayland_dir/screencopy-shm.so" "$root/scripts/test.d/wayland-screencopy-shm.c" -ldl \
        >>"$wayland_log" 2>&1; then
        wayland_preload=(LD_PRELOAD="$wayland_dir/screencopy-shm.so")
      fi
      "${wayland_env[@]}" "${wayland_preload[@]}" /usr/libexec/xdg-desktop-portal-wlr >>"$wayland_log" 2>&1 &
      cleanup_hooks+=("kill $! 2>/dev/null")
      # Where the portal keeps the choices behind its restore tokens.
      "${wayland_env[@]}" /usr/libexec/xdg-permission-store --replace >>"$wayland_log" 2>&1 &
      cleanup_hooks+=("kill $! 2>/dev/null")
      # The portal reads its backend's offers (the source types, the cursor modes) once, as it
      # starts: started before the backend and the store are on the bus, as a busy machine had it,
      # it offered no source type for the rest of the run.
      wayland_deadline=$((SECONDS + 30))
      for name in org.freedesktop.impl.portal.desktop.wlr org.freedesktop.impl.portal.PermissionStore; do
        while [ $SECONDS -lt $wayland_deadline ] && ! DBUS_SESSION_BUS_ADDRESS="$wayland_bus_address" \
          gdbus call --session --timeout 1 -d org.freedesktop.DBus -o /org/freedesktop/DBus \
          -m org.freedesktop.DBus.NameHasOwner "$name" 2>/dev/null | grep -q true; do
          sleep 0.05
        done
      done
      "${wayland_env[@]}" /usr/libexec/xdg-desktop-portal --replace >>"$wayland_log" 2>&1 &
      cleanup_hooks+=("kill $! 2>/dev/null")
      # Ready once the portal offers the monitors of its backend.
      while [ $SECONDS -lt $wayland_deadline ]; do
        if DBUS_SESSION_BUS_ADDRESS="$wayland_bus_address" gdbus call --session --timeout 1 \
          -d org.freedesktop.portal.Desktop -o /org/freedesktop/portal/desktop \
          -m org.freedesktop.DBus.Properties.Get org.freedesktop.portal.ScreenCast AvailableSourceTypes 2>/dev/null |
          grep -qv "uint32 0>"; then
          wayland_ready=1
          break
        fi
        sleep 0.05
      done
    fi
  fi
  if [ $wayland_ready -ne 1 ] && [ -S "$wayland_dir/runtime/wayland-1" ] && [ -z "${wayland_x_display:-}" ] &&
    [ -z "${CI:-}" ]; then
    # Handed on, an empty display sent the tests' windows to the other X server and the application
    # nowhere; outside CI the Wayland tests skip and say why.
    echo "wayland: XWayland did not start, the Wayland tests will be skipped:" >&2
    grep -i "xwayland\|display available" "$wayland_log" | grep -v "Failed to bind socket" >&2 || true
  elif [ $wayland_ready -ne 1 ]; then
    echo "wayland: the headless compositor and its portal did not start:" >&2
    cat "$wayland_log" >&2 || true
    exit 1
  else
    export VEXMARA_TEST_WAYLAND_DISPLAY="$wayland_dir/runtime/wayland-1"
    export VEXMARA_TEST_WAYLAND_BUS="$wayland_bus_address"
    export VEXMARA_TEST_WAYLAND_X_DISPLAY="$wayland_x_display"
    export VEXMARA_TEST_PIPEWIRE_REMOTE="$wayland_dir/runtime/pipewire-0"
    export VEXMARA_TEST_WAYLAND_CHOOSER="$wayland_dir/chooser"
    echo "wayland: sway on $VEXMARA_TEST_WAYLAND_DISPLAY (XWayland $VEXMARA_TEST_WAYLAND_X_DISPLAY), portal on $VEXMARA_TEST_WAYLAND_BUS"
  fi
fi
