# An X server for the tests: Xvfb on a free display number, which the tests find in
# VEXMARA_TEST_DISPLAY. DISPLAY points at it only when the developer has none.
xvfb_fd_file="$VEXMARA_TEST_TMP/xvfb-display"
# -displayfd: Xvfb takes the first free display number and writes it once it accepts connections.
# -noreset: otherwise the server resets whenever its last client leaves, refusing connections
# meanwhile and dropping the root-window properties the tests set.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$xvfb_fd_file" >"$VEXMARA_TEST_TMP/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup_hooks+=("kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null")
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
