// Reads that leave the person's editor alone, takes that answer with themselves, changes applied in
// the order sent, and the small answers, through the real programs: the official MCP client starts
// the bridge given as the first argument, which starts the real application beside it.
// Two takes make projects X and Y; a second client reads X (its document and a frame) while Y is
// open, and again throughout two more takes; then 40 renames of the last take are sent at once
// without waiting; then a blank name, a padded one, a trim far out of range and an export given its
// width alone. Writes what the caller checks into the JSON file named second. Exits 77 (skipped)
// when the SDK is not installed, unless CI is set.
import fs from "node:fs";

import { callTool as call, connectedClient } from "./sdk-client.mjs";

const [bridge, reportPath] = process.argv.slice(2);
const long = { timeout: 600000 };
const answer = (result) => ({
  isError: result.isError === true,
  text: result.content?.find((item) => item.type === "text")?.text,
  content: result.structuredContent,
});
const openProject = async (client) => (await call(client, "status")).structuredContent.open_project;

const report = {};
const agent = await connectedClient(bridge, "vexmara-agent-road");
let reader;
try {
  const target = { display: (await call(agent, "list_sources")).structuredContent.displays[0].id };
  const take = async () =>
    (await call(agent, "record_for", { target, seconds: 2, countdown: 0 }, long)).structuredContent;
  const x = await take();
  const y = await take();
  report.x = x.project_id;
  report.y = y.project_id;

  // Looks at X from a second client while Y is open.
  reader = await connectedClient(bridge, "vexmara-agent-road");
  report.openBeforeReads = await openProject(reader);
  const read = async () => {
    const got = answer(await reader.callTool({ name: "get_project", arguments: { project_id: report.x } }, undefined, long));
    const frame = answer(
      await reader.callTool({ name: "render_frame", arguments: { project_id: report.x, time: 1, max_width: 160 } }, undefined, long),
    );
    return { name: got.content?.name, isError: got.isError || frame.isError, text: got.text ?? frame.text };
  };
  report.firstRead = await read();
  report.openAfterReads = await openProject(reader);

  // Two takes, X read all the while; each answers with the take it made.
  report.takes = [];
  for (let round = 0; round < 2; ++round) {
    let ended = false;
    const taking = call(agent, "record_for", { target, seconds: 3, countdown: 0 }, long).then((result) => {
      ended = true;
      return result.structuredContent;
    });
    const reads = [];
    while (!ended) reads.push(await read());
    const made = await taking;
    const listed = (await call(agent, "list_projects", { limit: 200 })).structuredContent.projects;
    report.takes.push({
      answer: made,
      reads,
      openAfter: await openProject(agent),
      listed: listed.find((project) => project.project_id === made.project_id) ?? null,
    });
  }
  const last = report.takes[report.takes.length - 1].answer.project_id;
  report.last = last;

  // Forty renames sent at once, none waiting for the one before.
  const renames = Array.from({ length: 40 }, (_, i) =>
    agent
      .callTool({ name: "edit_project", arguments: { project_id: last, patch: { name: `n${i}` } } }, undefined, long)
      .then(answer),
  );
  const renamed = await Promise.all(renames);
  report.renames = renamed.map((result) => ({ isError: result.isError, text: result.isError ? result.text : undefined, name: result.content?.project?.name }));
  report.nameAfterRenames = (await call(agent, "get_project", { project_id: last })).structuredContent.name;

  // The small answers.
  const tool = async (name, args) => answer(await agent.callTool({ name, arguments: { project_id: last, ...args } }, undefined, long));
  report.blankName = await tool("edit_project", { patch: { name: "   " } });
  report.nameAfterBlank = (await call(agent, "get_project", { project_id: last })).structuredContent.name;
  report.paddedName = await tool("edit_project", { patch: { name: "  Spaced out  " } });
  report.farTrim = await tool("edit_timeline", { op: "trim", start: -5, end: 1e9 });
  report.widthOnly = await tool("export", { width: 320, fps: 15 });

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
