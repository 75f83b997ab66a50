// The official MCP client, for the scripts beside this file. A script that imports it exits 77
// (skipped) when the SDK is not installed here (npm ci), and fails instead when CI is set, since
// CI always installs it.
import assert from "node:assert/strict";
import path from "node:path";

let sdk;
try {
  const [{ Client }, { StdioClientTransport }] = await Promise.all([
    import("@modelcontextprotocol/sdk/client/index.js"),
    import("@modelcontextprotocol/sdk/client/stdio.js"),
  ]);
  sdk = { Client, StdioClientTransport };
} catch (error) {
  console.log(`skipped: the MCP SDK is not installed in ${path.dirname(new URL(import.meta.url).pathname)} (npm ci): ${error.message}`);
  process.exit(process.env.CI ? 1 : 77);
}

export const { Client, StdioClientTransport } = sdk;

// Starts the bridge at `bridge` and connects a client called `name` to it.
export async function connectedClient(bridge, name) {
  const client = new Client({ name, version: "1.0.0" });
  await client.connect(new StdioClientTransport({ command: bridge, args: [], env: process.env, stderr: "inherit" }));
  return client;
}

// Calls a tool and fails the script when the tool answers with an error. Long by default: a start
// waits for the recording, and an export renders on the CPU here.
export async function callTool(client, name, args = {}, options = {}) {
  const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 600000, ...options });
  assert.equal(result.isError, false, `${name}: ${JSON.stringify(result.content)}`);
  return result;
}
