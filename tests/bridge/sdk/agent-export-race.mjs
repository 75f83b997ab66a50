// An agent's export whose folder is swapped for a link elsewhere while it runs, through the real
// programs: the official MCP client starts the bridge given as the first argument, which starts the
// real application beside it. A take is exported large to the path given third; once the export
// reports its first frames (its name is claimed by then), the folder is renamed to the name given
// fourth and a link to the folder given fifth takes its place. Writes the answer and what each
// folder holds into the JSON file named second. Exits 77 (skipped) when the SDK is not installed,
// unless CI is set.
import fs from "node:fs";
import path from "node:path";

import { callTool as call, connectedClient } from "./sdk-client.mjs";

const [bridge, reportPath, outputPath, movedTo, elsewhere] = process.argv.slice(2);
const answer = (result) => ({ isError: result.isError, content: result.structuredContent ?? result.content });

const agent = await connectedClient(bridge, "vexmara-agent-road");
try {
  const target = { display: (await call(agent, "list_sources")).structuredContent.displays[0].id };
  const projectId = (await call(agent, "record_for", { target, seconds: 4, countdown: 0 })).structuredContent
    .project_id;
  const folder = path.dirname(outputPath);
  let swapped = false;
  let claimedBeforeTheSwap = false;
  const exported = answer(
    await agent.callTool(
      { name: "export", arguments: { project_id: projectId, width: 1920, height: 1080, fps: 60, output_path: outputPath } },
      undefined,
      {
        timeout: 600000,
        onprogress: () => {
          if (swapped) return;
          swapped = true;
          claimedBeforeTheSwap = fs.existsSync(outputPath);
          fs.renameSync(folder, movedTo);
          fs.symlinkSync(elsewhere, folder);
        },
      },
    ),
  );
  const list = (where) => (fs.existsSync(where) ? fs.readdirSync(where) : []);
  fs.writeFileSync(
    reportPath,
    JSON.stringify({ exported, swapped, claimedBeforeTheSwap, moved: list(movedTo), elsewhere: list(elsewhere) }),
  );
  await agent.close();
} catch (error) {
  console.error(error);
  await agent.close().catch(() => {});
  process.exit(1);
}
