// An agent's export that the person stops from the editor's export sheet, through the real
// programs: the official MCP client starts the bridge given as the first argument, which starts the
// real application beside it. A take is exported large to the path given third; once the export
// reports, "exporting" is printed, and the caller opens the sheet and presses its Stop. Writes the
// export's answer into the JSON file named second. Exits 77 (skipped) when the SDK is not
// installed, unless CI is set.
import fs from "node:fs";

import { callTool as call, connectedClient } from "./sdk-client.mjs";

const [bridge, reportPath, outputPath] = process.argv.slice(2);
const answer = (result) => ({
  isError: result.isError === true,
  text: result.content?.find((item) => item.type === "text")?.text,
});

const agent = await connectedClient(bridge, "vexmara-agent-road");
try {
  const target = { display: (await call(agent, "list_sources")).structuredContent.displays[0].id };
  const projectId = (await call(agent, "record_for", { target, seconds: 6, countdown: 0 })).structuredContent
    .project_id;
  let began;
  const reporting = new Promise((resolve) => (began = resolve));
  const heard = [];
  // Large, so that it runs long after its first frames on the test machine's CPU renderer.
  const exporting = agent
    .callTool(
      { name: "export", arguments: { project_id: projectId, width: 1920, height: 1080, fps: 60, output_path: outputPath } },
      undefined,
      {
        timeout: 600000,
        onprogress: ({ message }) => {
          heard.push(message);
          began();
        },
      },
    )
    .then(answer);
  await Promise.race([reporting, exporting]);
  console.log("exporting");
  const exported = await exporting;
  fs.writeFileSync(reportPath, JSON.stringify({ exported, heard, outputExists: fs.existsSync(outputPath) }));
  await agent.close();
} catch (error) {
  console.error(error);
  await agent.close().catch(() => {});
  process.exit(1);
}
