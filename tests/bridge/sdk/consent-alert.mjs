// Two new clients of the real application through the real bridge, while the caller answers the
// consent alert on the X server: the first is refused (Return), the second allowed (a click on
// "Allow") and not asked again. Exits 77 (skipped) when the SDK is not installed, unless CI is set.
import assert from "node:assert/strict";

import { connectedClient } from "./sdk-client.mjs";

const bridge = process.argv[2];
const long = { timeout: 300000 };

try {
  const refused = await connectedClient(bridge, "refused-by-return");
  const first = await refused.callTool({ name: "list_projects", arguments: {} }, undefined, long);
  assert.equal(first.isError, true);
  assert.equal(first.structuredContent.code, "consent_denied", JSON.stringify(first.content));
  console.log("answered: refused");

  const allowed = await connectedClient(bridge, "allowed-by-click");
  const second = await allowed.callTool({ name: "list_projects", arguments: {} }, undefined, long);
  assert.equal(second.isError, false, JSON.stringify(second.content));
  console.log("answered: allowed");
  const third = await allowed.callTool({ name: "list_projects", arguments: {} }, undefined, long);
  assert.equal(third.isError, false, JSON.stringify(third.content));
  await refused.close();
  await allowed.close();
} catch (error) {
  console.error(error);
  process.exit(1);
}
