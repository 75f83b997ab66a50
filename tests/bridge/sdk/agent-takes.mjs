// The agent's second takes through the real programs: the official MCP client starts the bridge
// given as the first argument, which starts the real application beside it. Two record_for in a
// row, a start and stop timed from outside, a patch nested far too deep, frames asked for before
// the start, the UI tools' listing, a rename of the open project, and reads from a second client
// while the first one exports. Writes what the caller checks into the JSON file named second, and
// prints "renamed" once the open project has its new name. Exits 77 (skipped) when the SDK is not
// installed, unless CI is set.
import assert from "node:assert/strict";
import fs from "node:fs";

import { callTool as call, connectedClient } from "./sdk-client.mjs";

const [bridge, reportPath, renamedTo] = process.argv.slice(2);
const long = { timeout: 600000 };
const seconds = () => performance.now() / 1000;

const report = {};
const agent = await connectedClient(bridge, "vexmara-agent-road");
let reader;
try {
  const sources = (await call(agent, "list_sources")).structuredContent;
  const target = { display: sources.displays[0].id };

  // Two fixed-length takes in a row, each kept as a project of its own.
  report.takes = [];
  for (let take = 0; take < 2; ++take) {
    report.takes.push((await call(agent, "record_for", { target, seconds: 2, countdown: 0 })).structuredContent);
  }

  // A start and stop as the agent sees them: the time between the start's answer and the stop call.
  await call(agent, "start_recording", { target, countdown: 0, microphone: true, system_audio: true });
  const started = seconds();
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const stopping = seconds();
  report.stopped = (await call(agent, "stop_recording")).structuredContent;
  report.startToStop = stopping - started;
  const projectId = report.stopped.project_id;

  // A patch 3,000 levels deep, answered to its own call.
  let deep = { name: "deep" };
  for (let level = 0; level < 3000; ++level) deep = { nested: deep };
  const deepAsked = seconds();
  const refused = await agent.callTool({ name: "edit_project", arguments: { project_id: projectId, patch: deep } });
  report.deep = { isError: refused.isError, text: refused.content[0].text, seconds: seconds() - deepAsked };

  // Frames before the start.
  report.early = [];
  for (const time of [-1, -0.0001]) {
    const early = await agent.callTool({ name: "render_frame", arguments: { project_id: projectId, time } }, undefined, long);
    report.early.push({ time, isError: early.isError, text: early.content[0].text });
  }

  // The UI tools as the listing shows them, and as they answer.
  const { tools } = await agent.listTools();
  report.uiTools = tools.filter((tool) => tool.name.startsWith("ui_")).map((tool) => ({ name: tool.name, description: tool.description }));
  const clicked = await agent.callTool({ name: "ui_click", arguments: { x: 1, y: 1 } }, undefined, long);
  report.uiClick = { isError: clicked.isError, text: clicked.content[0].text };

  // The open project renamed by the agent; the caller looks at the editor's header.
  await call(agent, "edit_project", { project_id: projectId, patch: { name: renamedTo } });
  report.renamed = (await call(agent, "get_project", { project_id: projectId })).structuredContent.name;
  console.log("renamed");

  // Reads from a second client while the first exports, each timed from its own call.
  reader = await connectedClient(bridge, "vexmara-agent-road");
  await call(reader, "status");
  let exportRunning;
  const running = new Promise((resolve) => (exportRunning = resolve));
  let exportFinished = null;
  const exported = agent
    .callTool(
      { name: "export", arguments: { project_id: projectId, width: 1280, height: 720, fps: 30, codec: "h264", container: "mp4" } },
      undefined,
      { ...long, onprogress: () => exportRunning() },
    )
    .then((result) => {
      exportFinished = seconds();
      return result;
    });
  await Promise.race([running, exported]);
  report.reads = [];
  for (const [name, args] of [["list_projects", {}], ["get_project", { project_id: projectId }], ["status", {}]]) {
    const asked = seconds();
    const result = await reader.callTool({ name, arguments: args }, undefined, long);
    const answered = seconds();
    report.reads.push({ name, isError: result.isError, seconds: answered - asked, beforeExportEnded: exportFinished === null });
  }
  const exportResult = await exported;
  assert.equal(exportResult.isError, false, JSON.stringify(exportResult.content));
  report.exported = exportResult.structuredContent;

  fs.writeFileSync(reportPath, JSON.stringify(report));
  await reader.close();
  await agent.close();
} catch (error) {
  console.error(error);
  fs.writeFileSync(reportPath, JSON.stringify(report));
  await reader?.close().catch(() => {});
  await agent.close().catch(() => {});
  process.exit(1);
}
