// The agent road through the real programs: the official MCP client starts the bridge given as the
// first argument, which starts the real application beside it. Records a display for about two
// seconds, stops, reads, edits, renders a frame and exports, and writes what the caller checks
// (the project, the frame's PNG, the exported file) into the JSON file named second. Exits 77
// (skipped) when the SDK is not installed, unless CI is set.
import assert from "node:assert/strict";
import fs from "node:fs";

import { Client, StdioClientTransport, callTool } from "./sdk-client.mjs";

const [bridge, report, exportPath] = process.argv.slice(2);
const transport = new StdioClientTransport({ command: bridge, args: [], env: process.env, stderr: "inherit" });
const client = new Client({ name: "vexmara-agent-road", version: "1.0.0" });
// Long calls (the start waits for the recording, export renders on the CPU here).
const long = { timeout: 600000 };

const call = (name, args) => callTool(client, name, args);

try {
  await client.connect(transport);
  const status = (await call("status")).structuredContent;
  assert.equal(status.mcp_enabled, true);
  assert.match(status.version, /^(\d+\.\d+\.\d+|dev)$/);
  assert.equal(status.recorder, "idle");
  assert.equal(status.permissions.screenRecording, "granted");

  const sources = (await call("list_sources")).structuredContent;
  assert.ok(sources.displays.length > 0, "no display to record");
  assert.deepEqual(sources.cameras, []);
  assert.ok(sources.microphones.some((m) => m.id === "vsine"), JSON.stringify(sources.microphones));

  // The aspect lock, devices and countdown are this start's own; the user's come back afterwards.
  await call("start_recording", { target: { display: sources.displays[0].id }, countdown: 0, microphone: true, aspect: "16:9" });
  assert.equal((await call("status")).structuredContent.recorder, "recording");
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const stopped = (await call("stop_recording")).structuredContent;
  const projectId = stopped.project_id;
  assert.match(projectId, /^[0-9A-F-]{36}$/);

  const project = (await call("get_project", { project_id: projectId })).structuredContent;
  await call("edit_project", { project_id: projectId, patch: { name: "Agent road" } });
  const edited = (await call("get_project", { project_id: projectId })).structuredContent;
  assert.equal(edited.name, "Agent road");

  // The one-click jobs run to their end inside the call and answer one sentence.
  const sentence = async (action, options = {}) =>
    (await call("run_action", { project_id: projectId, action, options })).structuredContent.result;
  assert.match(await sentence("draft_voiceover_script", { style: "tutorial" }), /^Drafted \d+ voiceover lines\.$/);
  assert.match(await sentence("transcribe"), /^(Transcribed \d+ words\.|No speech was found\.)$/);
  assert.match(await sentence("hide_secrets"), /^Covered \d+ sensitive items\.$/);
  const unsupported = await client.callTool(
    { name: "run_action", arguments: { project_id: projectId, action: "transcribe", options: { locale: "fr_FR" } } }, undefined, long);
  assert.equal(unsupported.isError, true);

  const frame = await call("render_frame", { project_id: projectId, time: 1, max_width: 320 });
  const image = frame.content.find((item) => item.type === "image");
  assert.equal(image.mimeType, "image/png");

  const progress = [];
  const exported = await client.callTool(
    {
      name: "export",
      arguments: { project_id: projectId, width: 320, height: 180, fps: 15, codec: "h264", container: "mp4", output_path: exportPath },
    },
    undefined,
    { ...long, onprogress: (p) => progress.push(p) },
  );
  assert.equal(exported.isError, false, JSON.stringify(exported.content));
  const status2 = (await call("status")).structuredContent;

  fs.writeFileSync(report, JSON.stringify({
    projectId,
    packagePath: stopped.path ?? null,
    stopped,
    before: project.name,
    png: image.data,
    exported: exported.structuredContent,
    progressCount: progress.length,
    openProject: status2.open_project,
  }));
  await client.close();
} catch (error) {
  console.error(error);
  await client.close().catch(() => {});
  process.exit(1);
}
