// The official MCP client through the bridge to the real tool handler (vexmara-agent-host, the
// second argument) with projects as large as agents make them: two patches, 3.9 MB of captions and
// then 1 MB of redaction keyframes, once made a 12.7 MB reply that the client refused before
// closing the connection for good. Every reply now stays within what the client reads, and the
// client stays connected. Exits 77 (skipped) when the SDK is not installed, unless CI is set.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { randomUUID } from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";

import { Client, StdioClientTransport } from "./sdk-client.mjs";

const [bridge, hostPath] = process.argv.slice(2);
const clientName = "vexmara-sdk-test";
const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), "vx-sdk-large-"));
const env = { ...process.env, XDG_DATA_HOME: dataHome, HOME: dataHome };

const host = spawn(hostPath, [clientName], { env, stdio: ["pipe", "pipe", "inherit"] });
const projectID = await new Promise((resolve, reject) => {
  host.on("error", reject);
  host.on("exit", (code) => reject(new Error(`the agent host ended early (${code})`)));
  readline.createInterface({ input: host.stdout }).once("line", resolve);
});

// 2,000 cues of 1,800 letters: 3.9 MB of captions in the patch.
const cue = (i) => ({
  id: randomUUID().toUpperCase(),
  start: i * 0.005,
  duration: 0.005,
  text: `Cue ${i} `.padEnd(1800, "abcdefghij"),
  words: [],
});
const captions = { cues: Array.from({ length: 2000 }, (_, i) => cue(i)) };
// 18,000 keyframes: about 1 MB.
const keyframes = Array.from({ length: 18000 }, (_, i) => ({
  t: i / 1000,
  rect: { x: 0.1, y: 0.2, width: 0.3, height: 0.04 },
}));
const redactions = [
  {
    id: randomUUID().toUpperCase(),
    kind: "custom",
    label: "•••ab",
    textHash: "0".repeat(64),
    start: 0,
    end: 12.5,
    keyframes,
    style: "mask",
    isEnabled: true,
    isAutomatic: false,
  },
];

const transport = new StdioClientTransport({ command: bridge, args: [], env, stderr: "inherit" });
const client = new Client({ name: clientName, version: "1.0.0" });
let closed = false;
client.onclose = () => {
  closed = true;
};
const edit = (patch) => client.callTool({ name: "edit_project", arguments: { project_id: projectID, patch } });
const textOf = (result) => result.content.map((block) => block.text ?? "").join("\n");
try {
  await client.connect(transport);

  const first = await edit({ captions });
  assert.equal(first.isError, false, textOf(first));
  assert.deepEqual(first.structuredContent.changed, ["captions"]);
  assert.equal(first.structuredContent.project.captions.cues.length, 2000);

  // With the keyframes the project is too large to show: the patch is refused and says why.
  const second = await edit({ redactions });
  assert.equal(second.isError, true);
  assert.equal(second.structuredContent.code, "invalid_patch");
  assert.match(
    second.structuredContent.message,
    /^This patch would make the project too large to show: with the project in it the reply would be \d+\.\d MB, more than the 8\.0 MB one reply can carry; most of the project is captions \(3\.\d MB\), redactions \(1\.\d MB\)/,
  );

  // The connection lives on, and the project is as the first patch left it.
  const shown = await client.callTool({ name: "get_project", arguments: { project_id: projectID } });
  assert.equal(shown.isError, false, textOf(shown));
  assert.equal(shown.structuredContent.captions.cues.length, 2000);
  assert.deepEqual(shown.structuredContent.redactions, []);
  const { tools } = await client.listTools();
  assert.equal(tools.length, 23);
  assert.equal(closed, false);
  console.log("MCP SDK client: a 3.9 MB project shown, a patch beyond the reply limit refused, still connected");
} finally {
  await client.close();
  host.stdin.end();
  await new Promise((resolve) => (host.exitCode !== null ? resolve() : host.once("exit", resolve)));
  fs.rmSync(dataHome, { recursive: true, force: true });
}
