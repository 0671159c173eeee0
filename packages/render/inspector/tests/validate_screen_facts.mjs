// Validates screen-facts documents against the v1 schema with ajv.
// Usage: node validate_screen_facts.mjs <ajv folder> <schema> <document>...
// Prints "ok <file>" or the file and ajv's errors; exits 1 when any document fails.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';

const [ajvFolder, schemaPath, ...documents] = process.argv.slice(2);
const require = createRequire(path.join(ajvFolder, 'package.json'));
const Ajv2020 = require('ajv/dist/2020').default;
const ajv = new Ajv2020({ allErrors: true, strict: true });
const validate = ajv.compile(JSON.parse(readFileSync(schemaPath, 'utf8')));
let failed = false;
for (const file of documents) {
  const document = JSON.parse(readFileSync(file, 'utf8'));
  if (validate(document)) {
    console.log(`ok ${file}`);
  } else {
    failed = true;
    console.log(`invalid ${file}: ${JSON.stringify(validate.errors)}`);
  }
}
process.exit(failed ? 1 : 0);
