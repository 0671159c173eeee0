// Drives the hostile fixture site's controls page in Debian's Chromium through playwright-core:
// a choice chip and a segmented button call their handlers and show the page's selection, a
// Repeat over a list that buttons change renders its rows in the browser and removes the one
// clicked, a colour set by the page script is drawn as the build draws it, a mail link is a plain
// link, an expansion tile opens on its header, tabs switch their view, a dropdown chooses, a form's submit saves its field, and none of the hostile labels, values and row titles runs as script or leaves its text.
//
//   node controls_check.cjs --quorl PROGRAM --sites FOLDER
'use strict';

const assert = require('node:assert/strict');
const { checkOneSite, watchProblems } = require('./site_pages.cjs');
const { serve } = require('./static_server.cjs');

async function checkControls(browser, site) {
  const server = await serve(site.dir);
  const context = await browser.newContext({ viewport: { width: 390, height: 800 } });
  const page = await context.newPage();
  const problems = watchProblems(page);
  page.on('dialog', (dialog) => {
    problems.push(`a dialog opened: ${dialog.message()}`);
    dialog.dismiss();
  });
  const pwned = () => page.evaluate(() => window.pwned);
  try {
    await page.goto(`${server.origin}/controls/`, { waitUntil: 'load' });
    const text = (value) => page.getByText(value, { exact: true });

    // The chip asks for the state it does not have, and shows the state the page then holds.
    const chip = page.locator('button[aria-pressed]').filter({ hasText: 'Done "\'</button>' });
    assert.equal(await chip.getAttribute('aria-pressed'), 'false');
    await chip.click();
    await text('Filter: done').waitFor();
    assert.equal(await chip.getAttribute('aria-pressed'), 'true');
    // Chosen, it sits on the scheme's secondary container, as natively.
    const secondaryContainer = await page.evaluate(() => {
      const probe = document.createElement('div');
      probe.style.background = 'var(--secondaryContainer)';
      document.body.append(probe);
      const colour = getComputedStyle(probe).backgroundColor;
      probe.remove();
      return colour;
    });
    assert.notEqual(secondaryContainer, 'rgba(0, 0, 0, 0)');
    assert.equal(await chip.evaluate((e) => getComputedStyle(e).backgroundColor), secondaryContainer);
    await chip.click();
    await text('Filter: all').waitFor();

    // A segment reports its own value, as written, and becomes the pressed one.
    const quote = page.getByRole('button', { name: 'Quote' });
    await quote.click();
    await text('Picked: \'); window.pwned = 4; //"').waitFor();
    assert.equal(await quote.getAttribute('aria-pressed'), 'true');
    const style = page.getByRole('button', { name: 'Style' });
    await style.click();
    await text('Picked: a} body { display: none').waitFor();
    assert.equal(await quote.getAttribute('aria-pressed'), 'false');
    assert.equal(await style.getAttribute('aria-pressed'), 'true');
    assert.notEqual(await page.evaluate(() => getComputedStyle(document.body).display), 'none');

    // The rows are the list's entries as text; adding and removing changes them.
    await text('</script><script>window.pwned = 1</script>').waitFor();
    await text('"><img src=x onerror="window.pwned = 2">').waitFor();
    await page.getByRole('button', { name: 'Add task' }).click();
    const added = text('<b onmouseover="window.pwned = 5">added</b>');
    await added.waitFor();
    await added.hover();
    await text('</script><script>window.pwned = 1</script>').click();
    await text('</script><script>window.pwned = 1</script>').waitFor({ state: 'detached' });
    assert.equal(await added.count(), 1);

    // The markup's #AARRGGBB colour is drawn as the build draws it; a colour holding CSS syntax
    // sets nothing.
    const swatch = page.locator('div[style*="width: 40px"]');
    assert.equal(await swatch.evaluate((e) => getComputedStyle(e).backgroundColor), 'rgb(33, 150, 243)');
    await page.getByRole('button', { name: 'Half red' }).click();
    await page.waitForFunction(() => getComputedStyle(document.querySelector('div[style*="width: 40px"]')).backgroundColor === 'rgba(255, 0, 0, 0.5)');
    await page.getByRole('button', { name: 'Break the colour' }).click();
    await page.waitForFunction(() => !document.querySelector('div[style*="width: 40px"]').style.background.includes('255'));
    assert.ok(!(await swatch.getAttribute('style')).includes('javascript'));

    // The mail button is a link to the visitor's own mail handler, with no handler of its own.
    const mail = page.getByRole('link', { name: 'Write to us' });
    assert.equal(await mail.getAttribute('href'), 'mailto:ada@example.org?subject=Hi%20there');
    assert.equal(await mail.getAttribute('target'), null);

    // The expansion tile opens and closes on its header, its chevron turning with it.
    const body = text('Hidden until opened');
    assert.equal(await body.isVisible(), false);
    const header = page.locator('summary', { hasText: 'More <details open><script>' });
    await header.click();
    await body.waitFor({ state: 'visible' });
    assert.notEqual(await header.locator('.rexp-chev').evaluate((e) => getComputedStyle(e).transform), 'none');
    await header.click();
    await body.waitFor({ state: 'hidden' });

    // A tab shows the view of its place, as the app's tab controller does.
    await text('First view').waitFor();
    assert.equal(await text('Second view </div>').isVisible(), false);
    await page.getByRole('button', { name: "Tab 'two'" }).click();
    await text('Second view </div>').waitFor();
    assert.equal(await text('First view').isVisible(), false);
    assert.equal(await page.getByRole('button', { name: "Tab 'two'" }).getAttribute('aria-pressed'), 'true');
    assert.equal(await page.getByRole('button', { name: 'Tab <one>' }).getAttribute('aria-pressed'), 'false');

    // The dropdown is the browser's select; the handler hears the chosen item's value.
    const select = page.getByRole('combobox', { name: 'Size' });
    assert.equal(await select.inputValue(), 's');
    await select.selectOption({ index: 1 });
    await text('Size: b\'"><x').waitFor();
    assert.equal(await select.locator('option').nth(1).textContent(), 'Big "</option><script>window.pwned = 9</script>');

    // A valid submit saves the field into its Form's variable.
    await page.locator('input[name="email"]').fill('</script><b onclick="window.pwned = 8">x');
    await text('Saved: ').waitFor();
    await page.getByRole('button', { name: 'Send' }).click();
    await text('Saved: </script><b onclick="window.pwned = 8">x').waitFor();

    assert.equal(await pwned(), undefined, 'a hostile value ran as script');
  } catch (error) {
    problems.push(error.stack || String(error));
  } finally {
    await context.close();
    await server.close();
  }
  return problems;
}

checkOneSite(process.argv.slice(2), 'hostile', checkControls, 'the hostile controls stay data in Chromium').catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
