#!/usr/bin/env node
// Writes the reference table of the web number tests: for each sample double, its exact bits and
// what the browser's number printing gives for it (String(x), x.toFixed(2), x.toFixed(4)).
// The table is checked in; run this again only when the samples change:
//   node scripts/web_number_reference.js > packages/web_render/tests/data/number_reference.tsv
'use strict';

const samples = [
    0, -0, 1, -1, 12, -3, 97, 100, 1e3, 2.5, 12.5, 12.75, 1.5, 0.5, 0.25, -2.5, 1.005, 2.675,
    0.1, 0.2, 0.1 + 0.2, 0.45999999999999996, 1 / 3, 2 / 3, -1 / 3, 14.4, 15.2, 599.98,
    1239.98, 0.000001, 0.0000015, 1e-7, 1.5e-7, 123e-20, 5e-324, Number.MIN_VALUE,
    Number.MAX_SAFE_INTEGER, 2 ** 53 + 2, 1e20, 123456789012345680000, 1e21, 1.5e21, 1e100,
    Number.MAX_VALUE, 4.35, 0.035, 100.00004, 2.0004, -0.00001, 0.99995, 3.14159265358979,
    -1239.98, 16.0 * 0.9, 16 * 0.95,
];

function bitsOf(x) {
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, x);
    return view.getBigUint64(0).toString(16).padStart(16, '0');
}

const lines = ['# bits\tString(x)\tx.toFixed(2)\tx.toFixed(4)'];
for (const x of samples)
    lines.push([bitsOf(x), String(x), x.toFixed(2), x.toFixed(4)].join('\t'));
process.stdout.write(lines.join('\n') + '\n');
