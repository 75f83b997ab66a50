// An installed Vexmara through the official MCP client: starts the bridge given as the first
// argument with nothing running, so that the bridge has to start the application beside it, and
// asks for the status, whose version must be the second argument. Exits 77 (skipped) when the SDK is
// not installed, unless CI is set.
import assert from "node:assert/strict";

import { Client, StdioClientTransport } from "./sdk-client.mjs";

const [bridge, version] = process.argv.slice(2);
const transport = new StdioClientTransport({ command: bridge, args: [], env: process.env, stderr: "inherit" });
const client = new Client({ name: "vexmara-package-test", version: "1.0.0" });
try {
  await client.connect(transport);
  assert.deepEqual(client.getServerVersion(), { name: "vexmara", version });
  const result = await client.callTool({ name: "status", arguments: {} }, undefined, { timeout: 120000 });
  assert.equal(result.isError, false, JSON.stringify(result.content));
  const status = result.structuredContent;
  assert.equal(status.version, version);
  assert.equal(status.mcp_enabled, true);
  assert.equal(status.recorder, "idle");
  console.log(`status: ${JSON.stringify(status)}`);
} finally {
  await client.close();
}
