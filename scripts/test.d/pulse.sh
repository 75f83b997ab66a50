# A private sound server for the tests: a null sink "vnull" (whose monitor stands for system audio)
# and a microphone "vsine" carrying a 440 Hz tone. Tests find it through PULSE_SERVER and
# VEXMARA_TEST_PULSE.
#
# Both behave as devices do, delivering within milliseconds of a reader's start. The server's own
# sine source cannot: it hands out its tone in blocks of two seconds, each stamped two seconds before
# it was made, so a recording's microphone came up to two seconds out of step with its picture. So the
# tone plays into a null sink of its own, "vtone", and "vsine" is its monitor remapped into a source
# of its own. A null sink renders in two-second blocks while no reader asks for less, and a reader that
# comes meanwhile hears nothing until the block ends; a reader on each source asking for 10 ms keeps
# them at that pace.
pulse_runtime="$VEXMARA_TEST_TMP/pulse-runtime"
mkdir -p "$pulse_runtime"
chmod 0700 "$pulse_runtime"
# Anonymous access on the private socket, so that no cookie in the user's home is needed.
XDG_RUNTIME_DIR="$pulse_runtime" pulseaudio -D --exit-idle-time=-1 -n \
  --load="module-native-protocol-unix auth-anonymous=1" \
  --load="module-null-sink sink_name=vnull" \
  --load="module-null-sink sink_name=vtone" \
  --load="module-sine sink=vtone frequency=440" \
  --load="module-remap-source source_name=vsine master=vtone.monitor" \
  --log-target=file:"$VEXMARA_TEST_TMP/pulse.log" || true
cleanup_hooks+=("XDG_RUNTIME_DIR='$pulse_runtime' pulseaudio --kill 2>/dev/null")
pulse_server="unix:$pulse_runtime/pulse/native"
pulse_ready=0
for _ in $(seq 100); do
  if PULSE_SERVER="$pulse_server" pactl info >/dev/null 2>&1; then pulse_ready=1; break; fi
  sleep 0.1
done
if [ $pulse_ready -ne 1 ]; then
  echo "pulse: the sound server did not start:" >&2
  cat "$VEXMARA_TEST_TMP/pulse.log" >&2 || true
  exit 1
fi
export PULSE_SERVER="$pulse_server"
pactl set-default-sink vnull
pactl set-default-source vsine
for paced in vnull.monitor vsine; do
  parec --latency-msec=10 --device="$paced" >/dev/null 2>&1 &
  cleanup_hooks+=("kill $! 2>/dev/null")
done
# Until both sinks have ended the block they rendered at the start (two seconds at most).
for paced in vnull.monitor vsine; do
  timeout 10 parec --latency-msec=10 --device="$paced" 2>/dev/null | head -c 4 >/dev/null || true
done
export VEXMARA_TEST_PULSE=1
echo "pulse: sound server at $PULSE_SERVER"
