// Drives the bridge given as the first argument with the official MCP client over standard
// input and output: the handshake, the tool list and one tool call relayed to a stand-in
// application listening on the bridge's socket; then the registrations the bridge's help gives for
// VS Code (a "servers" file) and for Claude Desktop and Cursor (an "mcpServers" file), each under
// the line naming its clients, each started as its client would start it. Exits 77 (skipped) when
// the SDK is not installed, unless CI is set.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

import { Client, StdioClientTransport } from "./sdk-client.mjs";

const bridge = process.argv[2];
const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), "vx-sdk-"));
const socketPath = path.join(dataHome, "Vexmara", "mcp.sock");
fs.mkdirSync(path.dirname(socketPath), { mode: 0o700 });

// The stand-in application: one progress line, then the result.
const requests = [];
const app = net.createServer((connection) => {
  let buffered = "";
  connection.on("data", (chunk) => {
    buffered += chunk;
    const end = buffered.indexOf("\n");
    if (end < 0) return;
    const request = JSON.parse(buffered.slice(0, end));
    requests.push(request);
    connection.write(JSON.stringify({ id: request.id, message: "Rendering", progress: 0.5 }) + "\n");
    // The client handles notifications a step later than results: a result in the same read as
    // the progress before it would overtake it there.
    const result = { content: [{ type: "text", text: "done" }], isError: false };
    setTimeout(() => connection.end(JSON.stringify({ id: request.id, result }) + "\n"), 200);
  });
});
await new Promise((resolve) => app.listen(socketPath, resolve));

const transport = new StdioClientTransport({
  command: bridge,
  args: [],
  env: { ...process.env, XDG_DATA_HOME: dataHome },
  stderr: "inherit",
});
const client = new Client({ name: "vexmara-sdk-test", version: "1.0.0" });
try {
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, "vexmara");
  assert.match(client.getServerVersion().version, /^\d+\.\d+\.\d+/);
  assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });

  const { tools } = await client.listTools();
  assert.equal(tools.length, 23);
  for (const tool of tools) {
    assert.equal(typeof tool.description, "string", tool.name);
    assert.equal(tool.inputSchema.type, "object", tool.name);
  }

  const progress = [];
  const result = await client.callTool({ name: "list_sources", arguments: {} }, undefined, {
    onprogress: (report) => progress.push(report),
  });
  assert.deepEqual(result, { content: [{ type: "text", text: "done" }], isError: false });
  assert.deepEqual(progress, [{ progress: 0.5, total: 1, message: "Rendering" }]);
  assert.deepEqual(requests, [{ id: 1, client: "vexmara-sdk-test", tool: "list_sources", arguments: {} }]);
  console.log(`MCP SDK client: ${tools.length} tools listed, list_sources relayed with progress`);

  const help = execFileSync(bridge, ["--help"], { encoding: "utf8" }).split("\n");
  for (const [key, clients] of [["servers", "VS Code"], ["mcpServers", "Cursor"]]) {
    const at = help.findIndex((line) => line.trim().startsWith(`{"${key}":`));
    assert.ok(at > 0, `no ${key} registration in the help`);
    assert.ok(help[at - 1].includes(clients), `${help[at - 1]} does not name ${clients}`);
    const server = JSON.parse(help[at].trim())[key].vexmara;
    if (key === "servers") assert.equal(server.type, "stdio");
    const registered = new Client({ name: "vexmara-sdk-test", version: "1.0.0" });
    await registered.connect(
      new StdioClientTransport({ command: server.command, args: server.args ?? [], env: { ...process.env, XDG_DATA_HOME: dataHome }, stderr: "inherit" }),
    );
    assert.equal((await registered.listTools()).tools.length, tools.length);
    await registered.close();
  }
  console.log("MCP SDK client: the VS Code and the Cursor registrations start the bridge");
} finally {
  await client.close();
  app.close();
  fs.rmSync(dataHome, { recursive: true, force: true });
}
