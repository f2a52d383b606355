// Validates binary glTF files with the Khronos glTF validator:
//   node validate.mjs FILE.glb...
// Prints each file's error and warning counts and every error and warning;
// exits 1 when any file has either or cannot be read.
import { readFile } from "node:fs/promises";
import { basename } from "node:path";
import validator from "gltf-validator";

let failed = false;
for (const file of process.argv.slice(2)) {
  let report;
  try {
    const bytes = new Uint8Array(await readFile(file));
    report = await validator.validateBytes(bytes, { uri: basename(file), format: "glb", maxIssues: 0 });
  } catch (error) {
    console.error(`${file}: cannot be validated: ${error}`);
    failed = true;
    continue;
  }
  const { numErrors, numWarnings } = report.issues;
  console.log(`${file}: ${numErrors} errors, ${numWarnings} warnings`);
  for (const issue of report.issues.messages) {
    if (issue.severity <= 1) console.log(`  ${issue.code} at ${issue.pointer ?? issue.offset}: ${issue.message}`);
  }
  if (numErrors > 0 || numWarnings > 0) failed = true;
}
process.exit(failed ? 1 : 0);
