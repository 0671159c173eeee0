// The npm package pixelmatch on two raw RGBA files: prints {"count", "output": hex of the output
// buffer} for the width, height and threshold given, with the changed-pixel colour Quorl draws and
// translucent pixels blended over white, as Quorl blends them. Release 7 is the last with the YIQ
// colour difference; 8 measures in OKLab and cannot agree, so another release is refused.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const require = createRequire(path.join(process.env.QUORL_MCPCHECK_DIR, 'node_modules', 'x.js'));
const expected = '7.2.0';
const installed = JSON.parse(fs.readFileSync(require.resolve('pixelmatch/package.json'), 'utf8')).version;
if (installed !== expected) {
    process.stderr.write(`pixelmatch ${expected} expected, ${installed} is installed (scripts/install-deps.sh pins it)\n`);
    process.exit(2);
}
const pixelmatch = (await import(require.resolve('pixelmatch'))).default;
const [a, b, width, height, threshold] = process.argv.slice(2);
const first = new Uint8Array(fs.readFileSync(a));
const second = new Uint8Array(fs.readFileSync(b));
const output = new Uint8ClampedArray(first.length);
const count = pixelmatch(first, second, output, Number(width), Number(height),
    { threshold: Number(threshold), diffColor: [255, 49, 49], checkerboard: false });
process.stdout.write(JSON.stringify({ count, output: Buffer.from(output).toString('hex') }) + '\n');
