// New clients with names of the lengths given after the bridge (1, 29 and 64 characters, the
// longest kept), one after the other, each asked about by the real application while the caller
// looks at its alert and refuses it (Return). Prints "answered: <length>" after each refusal. Exits
// 77 (skipped) when the SDK is not installed, unless CI is set.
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

const [bridge, ...names] = process.argv.slice(2);
try {
  for (const name of names) {
    const client = new Client({ name, version: "1.0.0" });
    await client.connect(new StdioClientTransport({ command: bridge, args: [], env: process.env, stderr: "inherit" }));
    const answer = await client.callTool({ name: "list_projects", arguments: {} }, undefined, { timeout: 300000 });
    assert.equal(answer.isError, true);
    assert.equal(answer.structuredContent.code, "consent_denied", JSON.stringify(answer.content));
    console.log(`answered: ${[...name].length}`);
    await client.close();
  }
} catch (error) {
  console.error(error);
  process.exit(1);
}
