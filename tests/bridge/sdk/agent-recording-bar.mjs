// What the person beside an agent sees of the recording it starts, through the real programs: the
// official MCP client starts the bridge given as the first argument, which starts the real
// application beside it. A first take opens in the editor, which puts the recorder bar away; the
// second take, started while the editor is up, must bring the bar back, where the person sees who
// started it and can stop it. Writes whether the bar was mapped at each point into the JSON file
// named second (xdotool on $DISPLAY). Exits 77 (skipped) when the SDK is not installed, unless CI
// is set.
import { execSync } from "node:child_process";
import fs from "node:fs";

import { callTool as call, connectedClient } from "./sdk-client.mjs";

const [bridge, reportPath] = process.argv.slice(2);
const barShown = () =>
  execSync("xdotool search --onlyvisible --name '^Vexmara Recorder$' 2>/dev/null || true").toString().trim() !== "";
const settle = () => new Promise((resolve) => setTimeout(resolve, 1000));

const agent = await connectedClient(bridge, "vexmara-agent-road");
try {
  const target = { display: (await call(agent, "list_sources")).structuredContent.displays[0].id };
  await call(agent, "record_for", { target, seconds: 1, countdown: 0 });
  await settle();
  const afterFirstTake = barShown();
  await call(agent, "start_recording", { target, countdown: 0 });
  await settle();
  const whileRecording = barShown();
  await call(agent, "stop_recording");
  fs.writeFileSync(reportPath, JSON.stringify({ afterFirstTake, whileRecording }));
  await agent.close();
} catch (error) {
  console.error(error);
  await agent.close().catch(() => {});
  process.exit(1);
}
