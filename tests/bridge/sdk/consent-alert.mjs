// Two new clients of the real application through the real bridge, while the caller answers the
// consent alert on the X server: the first is refused (Return), the second allowed (a click on
// "Allow") and not asked again. Exits 77 (skipped) when the SDK is not installed, unless CI is set.
import assert from "node:assert/strict";
import path from "node:path";

let Client, StdioClientTransport;
try {
  ({ Client } = await import("@modelcontextprotocol/sdk/client/index.js"));
  ({ StdioClientTransport } = await import("@modelcontextprotocol/sdk/client/stdio.js"));
} catch (error) {
  console.log(`skipped: the MCP SDK is not installed in ${path.dirname(new URL(import.meta.url).pathname)} (npm ci): ${error.message}`);
  process.exit(process.env.CI ? 1 : 77);
}

const bridge = process.argv[2];
const long = { timeout: 300000 };

async function clientNamed(name) {
  const client = new Client({ name, version: "1.0.0" });
  await client.connect(new StdioClientTransport({ command: bridge, args: [], env: process.env, stderr: "inherit" }));
  return client;
}

try {
  const refused = await clientNamed("refused-by-return");
  const first = await refused.callTool({ name: "list_projects", arguments: {} }, undefined, long);
  assert.equal(first.isError, true);
  assert.equal(first.structuredContent.code, "consent_denied", JSON.stringify(first.content));
  console.log("answered: refused");

  const allowed = await clientNamed("allowed-by-click");
  const second = await allowed.callTool({ name: "list_projects", arguments: {} }, undefined, long);
  assert.equal(second.isError, false, JSON.stringify(second.content));
  console.log("answered: allowed");
  const third = await allowed.callTool({ name: "list_projects", arguments: {} }, undefined, long);
  assert.equal(third.isError, false, JSON.stringify(third.content));
  await refused.close();
  await allowed.close();
} catch (error) {
  console.error(error);
  process.exit(1);
}
