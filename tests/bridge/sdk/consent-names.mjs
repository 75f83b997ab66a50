// New clients with names of the lengths given after the bridge (1, 29 and 64 characters, the
// longest kept), one after the other, each asked about by the real application while the caller
// looks at its alert and refuses it (Return). Prints "answered: <length>" after each refusal. Exits
// 77 (skipped) when the SDK is not installed, unless CI is set.
import assert from "node:assert/strict";

import { connectedClient } from "./sdk-client.mjs";

const [bridge, ...names] = process.argv.slice(2);
try {
  for (const name of names) {
    const client = await connectedClient(bridge, name);
    const answer = await client.callTool({ name: "list_projects", arguments: {} }, undefined, { timeout: 300000 });
    assert.equal(answer.isError, true);
    assert.equal(answer.structuredContent.code, "consent_denied", JSON.stringify(answer.content));
    console.log(`answered: ${[...name].length}`);
    await client.close();
  }
} catch (error) {
  console.error(error);
  process.exit(1);
}
