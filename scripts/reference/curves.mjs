#!/usr/bin/env node
// Writes platform/toolkit/animation/tests/curves_reference.json: every named easing curve sampled at
// t = 0, 0.1, ..., 1. Cubic Bezier curves (and the two pieces of the joined curves) come from the npm
// package bezier-easing, an independent solver; bounce and elastic curves are closed formulas.
//
// Run once after changing a curve: node scripts/reference/curves.mjs
// It installs bezier-easing at a pinned version into a temporary folder and removes it afterwards.

import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const BEZIER_EASING_VERSION = "2.1.0";
const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const output = join(root, "platform/toolkit/animation/tests/curves_reference.json");

const folder = mkdtempSync(join(tmpdir(), "curves-reference-"));
try {
    execFileSync("npm", ["install", "--prefix", folder, "--no-audit", "--no-fund", "--silent",
                         `bezier-easing@${BEZIER_EASING_VERSION}`], { stdio: "inherit" });
    const bezier = createRequire(join(folder, "index.js"))("bezier-easing");
    const lines = Object.entries(sampleAll(bezier))
        .map(([name, values]) => `  ${JSON.stringify(name)}: ${JSON.stringify(values)}`);
    writeFileSync(output, `{\n${lines.join(",\n")}\n}\n`);
    console.log(`wrote ${output}`);
} finally {
    rmSync(folder, { recursive: true, force: true });
}

function sampleAll(bezier) {
    const cubic = (a, b, c, d) => bezier(a, b, c, d);
    const joined = (a1, b1, m, a2, b2) => {
        const first = bezier(a1[0] / m[0], a1[1] / m[1], b1[0] / m[0], b1[1] / m[1]);
        const sx = 1 - m[0], sy = 1 - m[1];
        const second = bezier((a2[0] - m[0]) / sx, (a2[1] - m[1]) / sy,
                              (b2[0] - m[0]) / sx, (b2[1] - m[1]) / sy);
        return (t) => t < m[0] ? first(t / m[0]) * m[1] : second((t - m[0]) / sx) * sy + m[1];
    };
    const bounce = (t) => {
        if (t < 1 / 2.75) return 7.5625 * t * t;
        if (t < 2 / 2.75) { t -= 1.5 / 2.75; return 7.5625 * t * t + 0.75; }
        if (t < 2.5 / 2.75) { t -= 2.25 / 2.75; return 7.5625 * t * t + 0.9375; }
        t -= 2.625 / 2.75;
        return 7.5625 * t * t + 0.984375;
    };
    const p = 0.4, s = p / 4;
    const wave = (u) => Math.sin((u - s) * 2 * Math.PI / p);

    const curves = {
        linear: (t) => t,
        decelerate: (t) => 1 - (1 - t) * (1 - t),
        fastLinearToSlowEaseIn: cubic(0.18, 1.0, 0.04, 1.0),
        fastEaseInToSlowEaseOut: joined([0.056, 0.024], [0.108, 0.3085], [0.198, 0.541],
                                        [0.3655, 1.0], [0.5465, 0.989]),
        ease: cubic(0.25, 0.1, 0.25, 1.0),
        easeIn: cubic(0.42, 0.0, 1.0, 1.0),
        easeInToLinear: cubic(0.67, 0.03, 0.65, 0.09),
        easeInSine: cubic(0.47, 0.0, 0.745, 0.715),
        easeInQuad: cubic(0.55, 0.085, 0.68, 0.53),
        easeInCubic: cubic(0.55, 0.055, 0.675, 0.19),
        easeInQuart: cubic(0.895, 0.03, 0.685, 0.22),
        easeInQuint: cubic(0.755, 0.05, 0.855, 0.06),
        easeInExpo: cubic(0.95, 0.05, 0.795, 0.035),
        easeInCirc: cubic(0.6, 0.04, 0.98, 0.335),
        easeInBack: cubic(0.6, -0.28, 0.735, 0.045),
        easeOut: cubic(0.0, 0.0, 0.58, 1.0),
        linearToEaseOut: cubic(0.35, 0.91, 0.33, 0.97),
        easeOutSine: cubic(0.39, 0.575, 0.565, 1.0),
        easeOutQuad: cubic(0.25, 0.46, 0.45, 0.94),
        easeOutCubic: cubic(0.215, 0.61, 0.355, 1.0),
        easeOutQuart: cubic(0.165, 0.84, 0.44, 1.0),
        easeOutQuint: cubic(0.23, 1.0, 0.32, 1.0),
        easeOutExpo: cubic(0.19, 1.0, 0.22, 1.0),
        easeOutCirc: cubic(0.075, 0.82, 0.165, 1.0),
        easeOutBack: cubic(0.175, 0.885, 0.32, 1.275),
        easeInOut: cubic(0.42, 0.0, 0.58, 1.0),
        easeInOutSine: cubic(0.445, 0.05, 0.55, 0.95),
        easeInOutQuad: cubic(0.455, 0.03, 0.515, 0.955),
        easeInOutCubic: cubic(0.645, 0.045, 0.355, 1.0),
        easeInOutCubicEmphasized: joined([0.05, 0], [0.133333, 0.06], [0.166666, 0.4],
                                         [0.208333, 0.82], [0.25, 1]),
        easeInOutQuart: cubic(0.77, 0.0, 0.175, 1.0),
        easeInOutQuint: cubic(0.86, 0.0, 0.07, 1.0),
        easeInOutExpo: cubic(1.0, 0.0, 0.0, 1.0),
        easeInOutCirc: cubic(0.785, 0.135, 0.15, 0.86),
        easeInOutBack: cubic(0.68, -0.55, 0.265, 1.55),
        fastOutSlowIn: cubic(0.4, 0.0, 0.2, 1.0),
        slowMiddle: cubic(0.15, 0.85, 0.85, 0.15),
        bounceIn: (t) => 1 - bounce(1 - t),
        bounceOut: bounce,
        bounceInOut: (t) => t < 0.5 ? (1 - bounce(1 - 2 * t)) * 0.5 : bounce(2 * t - 1) * 0.5 + 0.5,
        elasticIn: (t) => -Math.pow(2, 10 * (t - 1)) * wave(t - 1),
        elasticOut: (t) => Math.pow(2, -10 * t) * wave(t) + 1,
        elasticInOut: (t) => {
            const u = 2 * t - 1;
            return u < 0 ? -0.5 * Math.pow(2, 10 * u) * wave(u) : Math.pow(2, -10 * u) * wave(u) * 0.5 + 1;
        },
    };

    const samples = {};
    for (const [name, curve] of Object.entries(curves)) {
        samples[name] = [];
        for (let i = 0; i <= 10; ++i) {
            // Every curve maps the two ends to themselves exactly.
            const t = i / 10;
            samples[name].push(i === 0 ? 0 : i === 10 ? 1 : Number(curve(t).toFixed(9)));
        }
    }
    return samples;
}
