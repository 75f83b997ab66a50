// A recording the person has open and not kept yet, seen by an agent through the real bridge: the
// listing leaves it out, and an export asked for under another container's extension is refused. Writes
// what the caller checks into the JSON file named second; the third argument is the refused export's
// path. Exits 77 (skipped) when the SDK is not installed, unless CI is set.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";

import { Client, StdioClientTransport } from "./sdk-client.mjs";

const [bridge, report, gifPath] = process.argv.slice(2);
const transport = new StdioClientTransport({ command: bridge, args: [], env: process.env, stderr: "inherit" });
const client = new Client({ name: "vexmara-agent-road", version: "1.0.0" });
const long = { timeout: 300000 };

try {
  await client.connect(transport);
  const status = await client.callTool({ name: "status", arguments: {} }, undefined, long);
  assert.equal(status.isError, false, JSON.stringify(status.content));
  const listed = await client.callTool({ name: "list_projects", arguments: {} }, undefined, long);
  assert.equal(listed.isError, false, JSON.stringify(listed.content));
  const openProject = status.structuredContent.open_project;
  const refused = await client.callTool(
    { name: "export", arguments: { project_id: openProject ?? "", container: "mov", output_path: gifPath } },
    undefined,
    long,
  );
  fs.writeFileSync(report, JSON.stringify({
    openProject,
    projects: listed.structuredContent.projects,
    summary: listed.content.find((item) => item.type === "text")?.text ?? "",
    refused: { isError: refused.isError === true, text: refused.content.find((item) => item.type === "text")?.text ?? "" },
  }));
  await client.close();
} catch (error) {
  console.error(error);
  await client.close().catch(() => {});
  process.exit(1);
}
