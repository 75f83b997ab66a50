// The bridge at its limits, through the real programs: the official MCP client starts the bridge
// given as the first argument, which starts the real application beside it. A second bridge runs
// under a limit of 1 GiB of address space (prlimit) and gets 200 calls at once while a take holds the
// project turn: every call must be answered (a result, or an error for a call it had no room for),
// and that bridge must still answer afterwards. Then a bridge given third, beside a vexmara that ends
// as it starts on the display given fourth (one that does not answer), answers with the cause, timed. Writes what the caller checks into the
// JSON file named second. Exits 77 (skipped) when the SDK is not installed, unless CI is set.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { Client, StdioClientTransport, callTool as call, connectedClient } from "./sdk-client.mjs";

const [bridge, reportPath, failingBridge, failingDisplay] = process.argv.slice(2);
const seconds = () => performance.now() / 1000;
const text = (result) => result.content?.[0]?.text;

const connect = async (command, args, env = process.env) => {
  const client = new Client({ name: "vexmara-agent-road", version: "1.0.0" });
  await client.connect(new StdioClientTransport({ command, args, env, stderr: "inherit" }));
  return client;
};

const report = {};
const agent = await connectedClient(bridge, "vexmara-agent-road");
let limited;
let failing;
try {
  const target = { display: (await call(agent, "list_sources")).structuredContent.displays[0].id };
  limited = await connect("/usr/bin/prlimit", ["--as=1073741824", "--", bridge]);
  await call(limited, "status");

  // The take holds the project turn, so that the calls behind it stay in flight together.
  const take = agent.callTool({ name: "record_for", arguments: { target, seconds: 6, countdown: 0 } }, undefined, {
    timeout: 600000,
  });
  const calls = Array.from({ length: 200 }, () =>
    limited
      .callTool({ name: "list_sources", arguments: {} }, undefined, { timeout: 120000 })
      .then((result) => ({ isError: result.isError, text: result.isError ? text(result) : undefined }))
      .catch((error) => ({ unanswered: error.message })),
  );
  report.calls = await Promise.all(calls);
  report.take = { isError: (await take).isError };
  const after = await limited.callTool({ name: "status", arguments: {} }, undefined, { timeout: 60000 });
  report.afterwards = { isError: after.isError };

  const asked = seconds();
  // Data and a runtime folder of its own: neither the running application's socket nor its
  // one-instance lock is there for it to find.
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), "vx-failing-"));
  failing = await connect(failingBridge, [], {
    ...process.env,
    XDG_DATA_HOME: dataHome,
    XDG_RUNTIME_DIR: dataHome,
    DISPLAY: failingDisplay,
  });
  const refused = await failing.callTool({ name: "status", arguments: {} }, undefined, { timeout: 60000 });
  report.failing = { isError: refused.isError, text: text(refused), seconds: seconds() - asked };

  fs.writeFileSync(reportPath, JSON.stringify(report));
  await failing.close();
  await limited.close();
  await agent.close();
} catch (error) {
  console.error(error);
  fs.writeFileSync(reportPath, JSON.stringify(report));
  await failing?.close().catch(() => {});
  await limited?.close().catch(() => {});
  await agent.close().catch(() => {});
  process.exit(1);
}
