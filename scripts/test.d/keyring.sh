# A private keyring for the tests: a session bus of its own with gnome-keyring's Secret Service and an
# unlocked "login" collection, in a private home so that the user's own keyring is never touched.
# Tests find it through DBUS_SESSION_BUS_ADDRESS and VEXMARA_TEST_KEYRING.
keyring_dir="$VEXMARA_TEST_TMP/keyring"
mkdir -p "$keyring_dir/home" "$keyring_dir/runtime"
chmod 0700 "$keyring_dir" "$keyring_dir/runtime"
keyring_bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>"$VEXMARA_TEST_TMP/keyring.log") || {
  echo "keyring: the session bus did not start:" >&2
  cat "$VEXMARA_TEST_TMP/keyring.log" >&2
  exit 1
}
keyring_bus_address=$(printf '%s\n' "$keyring_bus" | sed -n 1p)
keyring_bus_pid=$(printf '%s\n' "$keyring_bus" | sed -n 2p)
# gnome-keyring leaves with the bus it serves.
cleanup_hooks+=("kill $keyring_bus_pid 2>/dev/null")
# Without --login there is no "login" collection and every store fails.
(
  cd "$keyring_dir"
  export HOME="$keyring_dir/home" XDG_RUNTIME_DIR="$keyring_dir/runtime" DBUS_SESSION_BUS_ADDRESS="$keyring_bus_address"
  printf 'vexmara-test' | gnome-keyring-daemon --daemonize --login >/dev/null
  gnome-keyring-daemon --start --components=secrets >/dev/null
) >>"$VEXMARA_TEST_TMP/keyring.log" 2>&1 || true
keyring_ready=0
# 30 s, which a busy machine may need to start the daemon and a client.
keyring_deadline=$((SECONDS + 30))
while [ $SECONDS -lt $keyring_deadline ]; do
  if printf 'probe' | DBUS_SESSION_BUS_ADDRESS="$keyring_bus_address" secret-tool store --label=probe vexmara-test probe >/dev/null 2>&1; then
    keyring_ready=1
    DBUS_SESSION_BUS_ADDRESS="$keyring_bus_address" secret-tool clear vexmara-test probe >/dev/null 2>&1 || true
    break
  fi
  sleep 0.1
done
if [ $keyring_ready -ne 1 ]; then
  echo "keyring: the Secret Service did not answer:" >&2
  cat "$VEXMARA_TEST_TMP/keyring.log" >&2 || true
  exit 1
fi
export DBUS_SESSION_BUS_ADDRESS="$keyring_bus_address"
export VEXMARA_TEST_KEYRING=1
echo "keyring: Secret Service on $DBUS_SESSION_BUS_ADDRESS"
