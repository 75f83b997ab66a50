// An agent that cancels a long export while its own edit waits behind it, through the real
// programs: the official MCP client starts the bridge given as the first argument, which starts the
// real application beside it. A take is exported large to the path given third; once the export
// has written frames, an edit is sent, which waits for the export's turn and must say so while it
// waits, with progress that rises for its token; then the export is cancelled. The export must stop there, the file never appear, and the
// edit then run. Writes what the caller checks into the JSON file named second. Exits 77 (skipped)
// when the SDK is not installed, unless CI is set.
import fs from "node:fs";
import path from "node:path";

import { callTool as call, connectedClient } from "./sdk-client.mjs";

const [bridge, reportPath, outputPath] = process.argv.slice(2);
const answer = (result) => ({ isError: result.isError, content: result.structuredContent ?? result.content });
const seconds = () => performance.now() / 1000;
// Resolves the first time `when` holds for a report given to the function it hands out.
const firstReport = (when) => {
  let heard;
  const came = new Promise((resolve) => (heard = resolve));
  return { came, hear: (message) => when(message) && heard() };
};

const agent = await connectedClient(bridge, "vexmara-agent-road");
try {
  const target = { display: (await call(agent, "list_sources")).structuredContent.displays[0].id };
  const projectId = (await call(agent, "record_for", { target, seconds: 6, countdown: 0 })).structuredContent
    .project_id;
  const before = (await call(agent, "get_project", { project_id: projectId })).structuredContent;

  // Large, so that it runs long after its first frames on the test machine's CPU renderer.
  const cancelling = new AbortController();
  let exportEnded = false;
  const exportHeard = [];
  const exportBegan = firstReport(() => true);
  const exporting = agent
    .callTool(
      { name: "export", arguments: { project_id: projectId, width: 1920, height: 1080, fps: 60, output_path: outputPath } },
      undefined,
      {
        timeout: 600000,
        signal: cancelling.signal,
        onprogress: ({ message }) => {
          exportHeard.push(message);
          exportBegan.hear(message);
        },
      },
    )
    .then((result) => ({ answered: answer(result) }), (error) => ({ cancelled: error.message }))
    .finally(() => (exportEnded = true));
  await exportBegan.came;

  // The edit waits behind the export and says what for; it keeps its time limit going meanwhile.
  const editHeard = [];
  // Heard twice, so that the waiting reports show they rise for the call's token.
  let waitingHeard = 0;
  const editWaits = firstReport((message) => message.startsWith("Waiting for export") && ++waitingHeard === 2);
  const editing = agent.callTool(
    { name: "edit_project", arguments: { project_id: projectId, patch: { name: "Edited after the export" } } },
    undefined,
    {
      timeout: 120000,
      resetTimeoutOnProgress: true,
      maxTotalTimeout: 600000,
      onprogress: ({ message, progress }) => {
        editHeard.push({ message, progress });
        editWaits.hear(message);
      },
    },
  );
  // An edit that answers first (the export already over) shows in the report.
  await Promise.race([editWaits.came, editing]);
  const exportWasRunning = !exportEnded;
  const cancelledAt = seconds();
  cancelling.abort("the agent changed its mind");
  const exported = await exporting;
  const edited = answer(await editing);
  const editAnsweredAfter = seconds() - cancelledAt;
  // Looked at once the edit has run, that is once the export has let go of its turn.
  const outputExists = fs.existsSync(outputPath);
  const folder = fs.existsSync(path.dirname(outputPath)) ? fs.readdirSync(path.dirname(outputPath)) : [];
  const after = (await call(agent, "get_project", { project_id: projectId })).structuredContent;
  fs.writeFileSync(
    reportPath,
    JSON.stringify({ exported, exportHeard, exportWasRunning, editHeard, edited, editAnsweredAfter, outputExists, folder, before, after }),
  );
  await agent.close();
} catch (error) {
  console.error(error);
  await agent.close().catch(() => {});
  process.exit(1);
}
