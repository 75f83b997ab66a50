# A private sound server for the tests: a null sink (whose monitor stands for system audio) and a
# 440 Hz sine source (the microphone). Tests find it through PULSE_SERVER and VEXMARA_TEST_PULSE.
pulse_runtime="$VEXMARA_TEST_TMP/pulse-runtime"
mkdir -p "$pulse_runtime"
chmod 0700 "$pulse_runtime"
# Anonymous access on the private socket, so that no cookie in the user's home is needed.
XDG_RUNTIME_DIR="$pulse_runtime" pulseaudio -D --exit-idle-time=-1 -n \
  --load="module-native-protocol-unix auth-anonymous=1" \
  --load="module-null-sink sink_name=vnull" \
  --load="module-sine-source source_name=vsine frequency=440" \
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
export VEXMARA_TEST_PULSE=1
echo "pulse: sound server at $PULSE_SERVER"
