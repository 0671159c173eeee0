#!/usr/bin/env node
// Writes the reference colour schemes that the toolkit's seed-generated schemes are tested
// against: the tonal-spot light and dark schemes of twenty seed colours, computed by the npm
// package @material/material-color-utilities (used only as a black box) and written as JSON;
// and beside them the brand kits' neutral colours of twelve brand colours (the studio's
// neutral palette: fixed chroma and tone at the primary's hue, and the readable colour on the
// primary and on the accent).
//
//   node scripts/reference/material_colors.mjs [output.json [neutrals.json]]
//
// The package is installed into a temporary folder and removed afterwards; nothing else is
// needed. 0.3.0 is pinned: 0.4.0's ES module build does not load in Node.

import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const PACKAGE = '@material/material-color-utilities';
const VERSION = '0.3.0';

const here = dirname(fileURLToPath(import.meta.url));
const output = resolve(process.argv[2] ??
    join(here, '../../platform/toolkit/material/tests/data/tonal_spot_reference.json'));
const neutralsOutput = resolve(process.argv[3] ??
    join(here, '../../packages/ai_ui/tests/data/neutral_palette_reference.json'));

// Hues around the circle, greys, the extremes, and the seeds the toolkit uses itself.
const SEEDS = [
    0xFF2196F3, 0xFF6750A4, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF,
    0xFFFF00FF, 0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFFB3261E, 0xFF4CAF50, 0xFFFF9800,
    0xFF795548, 0xFF009688, 0xFF3F51B5, 0xFFE91E63, 0xFFCDDC39, 0xFF123456,
];

// The toolkit's role names, mapped to the package's where they differ.
const ROLES = [
    'primary', 'onPrimary', 'primaryContainer', 'onPrimaryContainer', 'primaryFixed',
    'primaryFixedDim', 'onPrimaryFixed', 'onPrimaryFixedVariant', 'secondary', 'onSecondary',
    'secondaryContainer', 'onSecondaryContainer', 'secondaryFixed', 'secondaryFixedDim',
    'onSecondaryFixed', 'onSecondaryFixedVariant', 'tertiary', 'onTertiary', 'tertiaryContainer',
    'onTertiaryContainer', 'tertiaryFixed', 'tertiaryFixedDim', 'onTertiaryFixed',
    'onTertiaryFixedVariant', 'error', 'onError', 'errorContainer', 'onErrorContainer', 'surface',
    'onSurface', 'surfaceDim', 'surfaceBright', 'surfaceContainerLowest', 'surfaceContainerLow',
    'surfaceContainer', 'surfaceContainerHigh', 'surfaceContainerHighest', 'onSurfaceVariant',
    'outline', 'outlineVariant', 'shadow', 'scrim', 'inverseSurface', 'onInverseSurface',
    'inversePrimary', 'surfaceTint',
];
const PACKAGE_NAMES = { onInverseSurface: 'inverseOnSurface' };

// The neutral tones (token, light chroma, light tone, dark chroma, dark tone), in the studio's
// order.
const NEUTRAL_TONES = [
    ['backgroundPage', 4, 98, 4, 6], ['backgroundSurface', 4, 94, 4, 12],
    ['backgroundElevated', 4, 100, 4, 17], ['textPrimary', 4, 10, 4, 90],
    ['textSecondary', 8, 30, 8, 80], ['textMuted', 8, 50, 8, 60], ['border', 8, 80, 8, 30],
];

const hex = (argb) => '0x' + (argb >>> 0).toString(16).toUpperCase().padStart(8, '0');

const folder = mkdtempSync(join(tmpdir(), 'material-colors-'));
try {
    execFileSync('npm', ['install', '--prefix', folder, '--no-audit', '--no-fund', '--silent',
                         `${PACKAGE}@${VERSION}`], { stdio: 'inherit' });
    const entry = join(folder, 'node_modules', PACKAGE, 'index.js');
    const m = await import(pathToFileURL(entry).href);

    const schemes = [];
    for (const seed of SEEDS) {
        for (const dark of [false, true]) {
            const scheme = new m.SchemeTonalSpot(m.Hct.fromInt(seed), dark, 0.0);
            const roles = {};
            for (const role of ROLES) {
                const color = m.MaterialDynamicColors[PACKAGE_NAMES[role] ?? role];
                roles[role] = hex(color.getArgb(scheme));
            }
            schemes.push({ seed: hex(seed), brightness: dark ? 'dark' : 'light', roles });
        }
    }
    const document = { generator: `${PACKAGE}@${VERSION}`, variant: 'tonalSpot',
                       contrastLevel: 0, schemes };
    writeFileSync(output, JSON.stringify(document, null, 2) + '\n');
    console.log(`wrote ${schemes.length} schemes to ${output}`);

    // Greys and the extremes, colours of tone 60 (the readable colour's turning point), saturated
    // primaries and the brand's own colours, and one that is not opaque (its alpha has no hue).
    const tone60 = (hue, chroma) => m.Hct.from(hue, chroma, 60).toInt() >>> 0;
    const BRANDS = [
        0xFF808080, 0xFF000000, 0xFFFFFFFF, tone60(30, 40), tone60(200, 30), tone60(280, 50),
        0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF6938EF, 0xFFFF5A36, 0x80FF5A36,
    ];
    const onColor = (argb) => {
        const h = m.Hct.fromInt(argb);
        return m.Hct.from(h.hue, 4, h.tone >= 60 ? 15 : 100).toInt();
    };
    const neutrals = [];
    BRANDS.forEach((primary, i) => {
        const accent = BRANDS[(i + 1) % BRANDS.length];
        const hue = m.Hct.fromInt(primary).hue;
        for (const dark of [false, true]) {
            const colours = {};
            for (const [token, lc, lt, dc, dt] of NEUTRAL_TONES)
                colours[token] = hex(m.Hct.from(hue, dark ? dc : lc, dark ? dt : lt).toInt());
            colours.onPrimary = hex(onColor(primary));
            colours.onAccent = hex(onColor(accent));
            neutrals.push({ primary: hex(primary), accent: hex(accent),
                            brightness: dark ? 'dark' : 'light', colours });
        }
    });
    mkdirSync(dirname(neutralsOutput), { recursive: true });
    writeFileSync(neutralsOutput, JSON.stringify({ generator: `${PACKAGE}@${VERSION}`, neutrals },
                                                 null, 2) + '\n');
    console.log(`wrote ${neutrals.length} neutral palettes to ${neutralsOutput}`);
} finally {
    rmSync(folder, { recursive: true, force: true });
}
