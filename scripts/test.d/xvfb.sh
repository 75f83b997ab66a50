# An X server for the tests: Xvfb on a free display number, which the tests find in
# VEXMARA_TEST_DISPLAY. DISPLAY points at it only when the developer has none.
xvfb_fd_file="$VEXMARA_TEST_TMP/xvfb-display"
# -displayfd: Xvfb takes the first free display number and writes it once it accepts connections.
# -noreset: otherwise the server resets whenever its last client leaves, refusing connections
# meanwhile and dropping the root-window properties the tests set.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$xvfb_fd_file" >"$VEXMARA_TEST_TMP/xvfb.log" 2>&1 &
xvfb_pid=$!
# Xvfb can sleep on after a SIGTERM (seen in the tests' own servers on a starved machine; a second
# one ends it): asked again every half second, killed after ten.
xvfb_stop() {
  local pid=$1 i
  for i in $(seq 20); do
    kill "$pid" 2>/dev/null || break
    for _ in 1 2 3 4 5; do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
cleanup_hooks+=("xvfb_stop $xvfb_pid")
# 30 s, which a busy machine may need to start a server.
xvfb_deadline=$((SECONDS + 30))
while [ $SECONDS -lt $xvfb_deadline ]; do
  if [ -s "$xvfb_fd_file" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
xvfb_number=$(tr -dc '0-9' <"$xvfb_fd_file")
if [ -z "$xvfb_number" ] || ! xdpyinfo -display ":$xvfb_number" >/dev/null 2>&1; then
  echo "xvfb: the X server did not start:" >&2
  cat "$VEXMARA_TEST_TMP/xvfb.log" >&2
  exit 1
fi
export VEXMARA_TEST_DISPLAY=":$xvfb_number"
if [ -z "${DISPLAY:-}" ]; then export DISPLAY="$VEXMARA_TEST_DISPLAY"; fi
echo "xvfb: X server on $VEXMARA_TEST_DISPLAY"
