# The official MCP TypeScript SDK for the bridge's client test (tests/bridge/sdk), installed from
# its package-lock.json. Without npm or the registry the test reports itself skipped. An install
# already made from the same lock is kept: `npm ci` empties node_modules first, which would pull the
# SDK from under a test of another run using it at that moment. Runs started side by side take
# turns at the install: two `npm ci` at once emptied each other's folder, and the one that
# finished first stamped an install the other had half removed.
if command -v npm >/dev/null 2>&1; then
  sdk="$root/tests/bridge/sdk"
  stamp="$sdk/node_modules/.vexmara-installed-from"
  lock=$(sha256sum "$sdk/package-lock.json" | cut -d' ' -f1)
  (
    flock 9
    if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$lock" ]; then
      if (cd "$sdk" && npm ci --no-audit --no-fund --loglevel=error >/dev/null); then
        echo "$lock" > "$stamp"
      else
        echo "mcp-sdk: npm ci failed; the MCP SDK client test will be skipped" >&2
      fi
    fi
  ) 9>"$sdk/.install-lock"
else
  echo "mcp-sdk: npm is missing; the MCP SDK client test will be skipped" >&2
fi
