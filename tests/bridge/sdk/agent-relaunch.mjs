// An agent whose application quits under a running call, through the real programs: the official
// MCP client starts the bridge given as the first argument, which starts the real application
// beside it. A start with a long countdown is running when the caller (told by the line "calling")
// ends the application; the agent's next call must find a Vexmara again, the one the bridge starts
// anew. Writes both answers into the JSON file named second. Exits 77 (skipped) when the SDK is not
// installed, unless CI is set.
import fs from "node:fs";

import { callTool as call, connectedClient } from "./sdk-client.mjs";

const [bridge, reportPath] = process.argv.slice(2);
const long = { timeout: 600000 };
const answer = (result) => ({ isError: result.isError, content: result.structuredContent ?? result.content });

const agent = await connectedClient(bridge, "vexmara-agent-road");
try {
  const sources = (await call(agent, "list_sources")).structuredContent;
  const starting = agent.callTool(
    { name: "start_recording", arguments: { target: { display: sources.displays[0].id }, countdown: 10 } },
    undefined,
    long,
  );
  // The countdown has begun once the recorder says so.
  while ((await call(agent, "status")).structuredContent.recorder === "idle") {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  console.log("calling");
  const interrupted = answer(await starting);
  const after = answer(await agent.callTool({ name: "status", arguments: {} }, undefined, long));
  fs.writeFileSync(reportPath, JSON.stringify({ interrupted, after }));
  await agent.close();
} catch (error) {
  console.error(error);
  await agent.close().catch(() => {});
  process.exit(1);
}
