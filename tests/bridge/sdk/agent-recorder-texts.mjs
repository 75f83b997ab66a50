// What an agent hears when it asks for something a little amiss, and what the person beside it sees
// of the recording it started, through the real programs: the official MCP client starts the bridge
// given as the first argument, which starts the real application beside it. A recording is started
// and the recorder bar is pictured into the PNG named third once more than a second has been
// recorded; the recording is paused twice; the project is asked for by a number, and given a caption
// cue of text alone. Writes what the caller checks into the JSON file named second (xdotool and
// ffmpeg on $DISPLAY). Exits 77 (skipped) when the SDK is not installed, unless CI is set.
import { execSync } from "node:child_process";
import fs from "node:fs";

import { callTool as call, connectedClient } from "./sdk-client.mjs";

const [bridge, reportPath, barPicture] = process.argv.slice(2);
const answer = (result) => ({ isError: result.isError, content: result.structuredContent ?? result.content });
const seconds = () => performance.now() / 1000;
const sleep = (s) => new Promise((resolve) => setTimeout(resolve, s * 1000));
const tool = async (name, args = {}) => answer(await agent.callTool({ name, arguments: args }, undefined, { timeout: 600000 }));

// The recorder bar's place on the screen.
const barGeometry = () => {
  const id = execSync("xdotool search --onlyvisible --name '^Vexmara Recorder$' 2>/dev/null | head -n 1").toString().trim();
  const shell = execSync(`xdotool getwindowgeometry --shell ${id}`).toString();
  const value = (key) => Number(new RegExp(`^${key}=(-?\\d+)$`, "m").exec(shell)[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
};

const agent = await connectedClient(bridge, "vexmara-agent-road");
try {
  const target = { display: (await call(agent, "list_sources")).structuredContent.displays[0].id };
  const report = {};

  await call(agent, "start_recording", { target, countdown: 0 });
  const started = seconds();
  const bar = barGeometry();
  await sleep(Math.max(0, 1.5 - (seconds() - started)));
  report.barShotFrom = seconds() - started;
  execSync(
    `ffmpeg -nostdin -v error -y -f x11grab -video_size ${bar.width}x${bar.height} ` +
      `-i "$DISPLAY+${bar.x},${bar.y}" -frames:v 1 '${barPicture}'`,
  );
  report.barShotUntil = seconds() - started;

  report.firstPause = await tool("pause_recording");
  report.secondPause = await tool("pause_recording");
  await call(agent, "resume_recording");
  const { project_id: projectId } = (await call(agent, "stop_recording")).structuredContent;

  report.numericId = await tool("get_project", { project_id: 12345 });
  report.textOnlyCue = await tool("edit_project", { project_id: projectId, patch: { captions: { cues: [{ text: "Hello" }] } } });
  fs.writeFileSync(reportPath, JSON.stringify(report));
  await agent.close();
} catch (error) {
  console.error(error);
  await agent.close().catch(() => {});
  process.exit(1);
}
