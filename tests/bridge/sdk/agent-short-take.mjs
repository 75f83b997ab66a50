// One short take as an agent asks for it through the real programs: the official MCP client starts
// the bridge given as the first argument, which starts the real application beside it, and asks for
// a record_for of one second with the microphone on (the countdown given third, in seconds). Writes
// the answer (whether an error, its text, its structured content, and how long it took) into the
// JSON file named second. Exits 77 (skipped) when the SDK is not installed, unless CI is set.
import fs from "node:fs";

import { callTool as call, connectedClient } from "./sdk-client.mjs";

const [bridge, reportPath, countdown] = process.argv.slice(2);
const agent = await connectedClient(bridge, "vexmara-agent-road");
const report = {};
try {
  const sources = (await call(agent, "list_sources")).structuredContent;
  const target = { display: sources.displays[0].id };
  const asked = performance.now() / 1000;
  const result = await agent.callTool(
    { name: "record_for", arguments: { target, seconds: 1, countdown: Number(countdown), microphone: true } },
    undefined,
    { timeout: 600000 },
  );
  report.seconds = performance.now() / 1000 - asked;
  report.isError = result.isError === true;
  report.text = result.content[0].text;
  report.content = result.structuredContent ?? null;
  fs.writeFileSync(reportPath, JSON.stringify(report));
  await agent.close();
} catch (error) {
  console.error(error);
  fs.writeFileSync(reportPath, JSON.stringify(report));
  await agent.close().catch(() => {});
  process.exit(1);
}
