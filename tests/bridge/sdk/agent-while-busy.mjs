// Agents looking at their work while another call runs long, and calls told at once what is wrong
// with them, through the real programs: the official MCP client starts the bridge given as the first
// argument, which starts the real application beside it. One agent records and exports while a
// second one reads and asks for frames, each call timed from its own start; then a patch of a
// million empty zooms (timed beside a status of the first agent, and counted in the processor time
// the programs used for it), ProRes asked in an MP4, a patch of the wrong kind, an asset named by a
// path, and the UI tools' listing. Writes what the caller checks into the JSON file named second.
// Exits 77 (skipped) when the SDK is not installed, unless CI is set.
import fs from "node:fs";
import path from "node:path";

import { callTool as call, connectedClient } from "./sdk-client.mjs";

const [bridge, reportPath] = process.argv.slice(2);
const long = { timeout: 600000 };
const seconds = () => performance.now() / 1000;
// The processor seconds the programs beside the bridge have used so far (the bridges and the
// application they started, threads that have ended included): our own work, however little of
// the machine a busy runner gives it.
// /proc counts them in clock ticks of 1/100 s on Linux.
const ticksPerSecond = 100;
const programsProcessorSeconds = () => {
  const folder = path.dirname(fs.realpathSync(bridge));
  let ticks = 0;
  for (const pid of fs.readdirSync("/proc").filter((name) => /^[0-9]+$/.test(name))) {
    try {
      if (path.dirname(fs.readlinkSync(`/proc/${pid}/exe`)) !== folder) continue;
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      // The fields after the command's closing parenthesis; user and system time are the 12th and 13th.
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // Ended meanwhile.
    }
  }
  return ticks / ticksPerSecond;
};
const text = (result) => result.content?.[0]?.text;

const report = {};
const agent = await connectedClient(bridge, "vexmara-agent-road");
let reader;
try {
  const target = { display: (await call(agent, "list_sources")).structuredContent.displays[0].id };
  const projectId = (await call(agent, "record_for", { target, seconds: 2, countdown: 0 })).structuredContent
    .project_id;
  reader = await connectedClient(bridge, "vexmara-agent-road");
  await call(reader, "status");

  // Each read of the second agent, timed, while `running` (a call of the first agent) has not answered.
  const readsWhile = async (running) => {
    let ended = false;
    running.finally(() => (ended = true));
    const reads = [];
    for (const [name, args] of [
      ["list_projects", {}],
      ["get_project", { project_id: projectId }],
      ["list_export_presets", {}],
      ["render_frame", { project_id: projectId, time: 1, max_width: 320 }],
    ]) {
      const asked = seconds();
      const result = await reader.callTool({ name, arguments: args }, undefined, long);
      reads.push({ name, isError: result.isError, text: result.isError ? text(result) : undefined, seconds: seconds() - asked, beforeItEnded: !ended });
    }
    return reads;
  };
  // Resolves at the first progress report of a call.
  const reporting = () => {
    let heard;
    const came = new Promise((resolve) => (heard = resolve));
    return { came, onprogress: () => heard() };
  };

  // A take of the first agent.
  const takeHeard = reporting();
  const take = agent.callTool(
    { name: "record_for", arguments: { target, seconds: 8, countdown: 0 } },
    undefined,
    { ...long, onprogress: takeHeard.onprogress },
  );
  await Promise.race([takeHeard.came, take]);
  report.duringTake = await readsWhile(take);
  report.take = { isError: (await take).isError };

  // An export of the first agent, large, so that it runs long on the test machine's CPU renderer.
  const exportHeard = reporting();
  const exported = agent.callTool(
    { name: "export", arguments: { project_id: projectId, width: 1920, height: 1080, fps: 60, codec: "h264", container: "mp4" } },
    undefined,
    { ...long, onprogress: exportHeard.onprogress },
  );
  await Promise.race([exportHeard.came, exported]);
  report.duringExport = await readsWhile(exported);
  const exportResult = await exported;
  report.exported = { isError: exportResult.isError, text: exportResult.isError ? text(exportResult) : undefined };

  // A million empty zooms in a 3 MB patch, and the first agent's status asked meanwhile.
  const zooms = `{"zoomEvents":[${Array(1000000).fill("{}").join(",")}]}`;
  const patch = JSON.parse(zooms);
  const processorBefore = programsProcessorSeconds();
  const hostileAsked = seconds();
  const hostile = reader
    .callTool({ name: "edit_project", arguments: { project_id: projectId, patch } }, undefined, long)
    .then((result) => ({
      isError: result.isError,
      text: text(result),
      seconds: seconds() - hostileAsked,
      processorSeconds: programsProcessorSeconds() - processorBefore,
    }));
  const statusAsked = seconds();
  await call(agent, "status");
  report.statusBesideHostile = seconds() - statusAsked;
  report.hostile = await hostile;
  report.hostileBytes = zooms.length;

  const refusal = async (name, args) => {
    const asked = seconds();
    const result = await agent.callTool({ name, arguments: args }, undefined, long);
    return { isError: result.isError, text: text(result), seconds: seconds() - asked };
  };
  report.proResInMP4 = await refusal("export", { project_id: projectId, codec: "proRes422", container: "mp4" });
  report.wrongKind = await refusal("edit_project", { project_id: projectId, patch: { cursor: 5 } });
  report.assetPath = await refusal("edit_project", { project_id: projectId, patch: { cameraAsset: "../../etc/shadow" } });
  report.after = (await call(agent, "get_project", { project_id: projectId })).structuredContent;

  const { tools } = await agent.listTools();
  const keys = tools.find((tool) => tool.name === "ui_keys");
  report.uiKeys = { description: keys.description, keys: keys.inputSchema.properties.keys.description };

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
