# The official MCP TypeScript SDK for the bridge's client test (tests/bridge/sdk), installed from
# its package-lock.json. Without npm or the registry the test reports itself skipped.
if command -v npm >/dev/null 2>&1; then
  if ! (cd "$root/tests/bridge/sdk" && npm ci --no-audit --no-fund --loglevel=error >/dev/null); then
    echo "mcp-sdk: npm ci failed; the MCP SDK client test will be skipped" >&2
  fi
else
  echo "mcp-sdk: npm is missing; the MCP SDK client test will be skipped" >&2
fi
