// An agent that cancels a long take, through the real programs: the official MCP client starts the
// bridge given as the first argument, which starts the real application beside it. A record_for of
// ten minutes is cancelled once it records; the agent's next project calls must not wait out the
// ten minutes behind it, and the take is kept. Writes what the caller checks into the JSON file
// named second. Exits 77 (skipped) when the SDK is not installed, unless CI is set.
import fs from "node:fs";

import { callTool as call, connectedClient } from "./sdk-client.mjs";

const [bridge, reportPath] = process.argv.slice(2);
const answer = (result) => ({ isError: result.isError, content: result.structuredContent ?? result.content });

const agent = await connectedClient(bridge, "vexmara-agent-road");
try {
  const target = { display: (await call(agent, "list_sources")).structuredContent.displays[0].id };
  const cancelling = new AbortController();
  const take = agent
    .callTool({ name: "record_for", arguments: { target, seconds: 600, countdown: 0 } }, undefined, {
      timeout: 600000,
      signal: cancelling.signal,
    })
    .then(() => "answered", (error) => `cancelled: ${error.message}`);
  while ((await call(agent, "status")).structuredContent.recorder !== "recording") {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  cancelling.abort("the agent changed its mind");
  const cancelled = await take;
  // Well short of the ten minutes, and long enough for a busy machine.
  const soon = { timeout: 120000 };
  const stop = answer(await agent.callTool({ name: "stop_recording", arguments: {} }, undefined, soon));
  const listed = (await call(agent, "list_projects", {}, soon)).structuredContent.projects;
  const after = (await call(agent, "status")).structuredContent;
  fs.writeFileSync(reportPath, JSON.stringify({ cancelled, stop, listed, recorder: after.recorder }));
  await agent.close();
} catch (error) {
  console.error(error);
  await agent.close().catch(() => {});
  process.exit(1);
}
