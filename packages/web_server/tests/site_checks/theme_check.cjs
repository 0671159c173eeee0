// The same page, natively and on the web, in the same colours: each project under theme_sites
// (no theme, a project theme, a brand kit) is rendered by `quorl render` (light, and with
// --theme dark) and built by `quorl site build`, then opened in Chromium in the light and the
// dark colour scheme. The colours of the page surface, a Card, a FilledButton, a Text, and a Card
// and a Text inside a Theme pinned to dark are sampled on both images at the same places and must
// agree within a small tolerance. Then the
// page's own button (theme.toggle()) is clicked on the web: the page must turn to the other
// scheme's colours and keep the choice across a reload.
//
//   node theme_check.cjs --quorl PROGRAM --sites FOLDER
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { tool, argumentsOf, buildSites, removeBuilds, chromiumLaunchOptions } = require('./site_pages.cjs');
const { serve } = require('./static_server.cjs');

const kWidth = 390;
const kHeight = 500;
// Channel difference allowed between the two sides (text edges are sampled at their darkest or
// lightest pixel, so only rounding differs).
const kTolerance = 6;
// Where the page puts what is sampled (a stretched column: 40 px gap, an 80 px Card, 40 px gap,
// a 40 px FilledButton, 40 px gap, a 64 px Text, then a Theme pinned to dark around an 80 px Card
// with a 40 px Text).
const kSamples = {
  surface: { x: 380, y: 490 },
  card: { x: 195, y: 80 },
  button: { x: 6, y: 180 },
  darkCard: { x: 375, y: 400 },
};
const kTextBoxes = {
  text: { x: 0, y: 240, width: 200, height: 80 },
  darkText: { x: 10, y: 345, width: 140, height: 45 },
};

function renderNative(quorl, project, mode, out) {
  const args = ['render', path.join(project, 'quorl', 'main.quorl'), out, '--size', `${kWidth}x${kHeight}`];
  if (mode === 'dark') args.push('--theme', 'dark');
  execFileSync(quorl, args, { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
  return fs.readFileSync(out);
}

// The RGB values at the sample points and the text's most contrasting pixel of a PNG image,
// read through a canvas of the browser.
async function samplesOf(page, png) {
  return page.evaluate(async ({ data, samples, boxes }) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const at = (x, y) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3));
    const out = {};
    for (const [name, point] of Object.entries(samples)) out[name] = at(point.x, point.y);
    for (const [name, box] of Object.entries(boxes)) {
      const ground = at(box.x + box.width - 1, box.y + 1);
      let best = ground;
      let bestDistance = -1;
      const pixels = context.getImageData(box.x, box.y, box.width, box.height).data;
      for (let i = 0; i < pixels.length; i += 4) {
        const pixel = [pixels[i], pixels[i + 1], pixels[i + 2]];
        const distance = pixel.reduce((sum, value, k) => sum + Math.abs(value - ground[k]), 0);
        if (distance > bestDistance) {
          bestDistance = distance;
          best = pixel;
        }
      }
      out[name] = best;
    }
    return out;
  }, { data: png.toString('base64'), samples: kSamples, boxes: kTextBoxes });
}

function differences(where, native, web) {
  const problems = [];
  for (const name of Object.keys(native)) {
    const apart = native[name].some((value, i) => Math.abs(value - web[name][i]) > kTolerance);
    if (apart) problems.push(`${where}: ${name} is rgb(${native[name]}) natively and rgb(${web[name]}) on the web`);
  }
  return problems;
}

async function main() {
  const { chromium } = tool('playwright-core');
  const options = argumentsOf(process.argv.slice(2));
  const { root, sites } = buildSites(options.quorl, options.sites);
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quorl-theme-check-'));
  const browser = await chromium.launch(chromiumLaunchOptions());
  const problems = [];
  let compared = 0;
  try {
    const sampler = await browser.newPage();
    for (const site of sites) {
      const server = await serve(site.dir);
      try {
        const natives = {};
        for (const mode of ['light', 'dark']) {
          const nativePng = renderNative(options.quorl, site.project, mode, path.join(scratch, `${site.name}-${mode}.png`));
          natives[mode] = await samplesOf(sampler, nativePng);
          const context = await browser.newContext({ viewport: { width: kWidth, height: kHeight }, colorScheme: mode });
          const page = await context.newPage();
          await page.goto(`${server.origin}/`);
          const web = await samplesOf(sampler, await page.screenshot());
          if (process.env.QUORL_SCREENSHOTS) {
            fs.copyFileSync(path.join(scratch, `${site.name}-${mode}.png`), path.join(process.env.QUORL_SCREENSHOTS, `${site.name}-${mode}-native.png`));
            await page.screenshot({ path: path.join(process.env.QUORL_SCREENSHOTS, `${site.name}-${mode}-web.png`) });
          }
          problems.push(...differences(`${site.name} ${mode}`, natives[mode], web));
          compared += 1;
          await context.close();
        }
        // The page's own switch turns the light page dark, and the choice outlives a reload.
        const context = await browser.newContext({ viewport: { width: kWidth, height: kHeight }, colorScheme: 'light' });
        const page = await context.newPage();
        await page.goto(`${server.origin}/`);
        await page.getByText('Switch theme').click();
        // Off the button, so its hover layer is not sampled; past the colour transitions.
        await page.mouse.move(kWidth - 5, 5);
        await page.waitForTimeout(400);
        problems.push(...differences(`${site.name} after the switch`, natives.dark, await samplesOf(sampler, await page.screenshot())));
        await page.reload();
        problems.push(...differences(`${site.name} after a reload`, natives.dark, await samplesOf(sampler, await page.screenshot())));
        await context.close();
      } finally {
        await server.close();
      }
    }
  } finally {
    await browser.close();
    removeBuilds(root);
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  if (problems.length) {
    console.error(problems.join('\n'));
    process.exit(1);
  }
  console.log(`theme check: ${compared} pages agree natively and on the web, and switch on the web`);
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
