// The page part of the system edit menu (host/web/ends/context_menu.js) in
// headless Chromium (Debian's) driven by playwright-core: placed at the app's
// rectangle, its choice or a press elsewhere answered to the host, the press on
// the menu kept from the app's canvas, titles shown as text. Run by CTest
// (label e2e) with QUORVEL_WEB_ROOT.
import assert from 'node:assert/strict';
import { runSteps, withStagePage } from './stage_page.mjs';

// A stage of a 390 × 844 view at one CSS pixel per logical pixel, and the
// `api` the page hands its ends, recording what the end sends.
const PAGE = `<!doctype html><html><head><link rel="stylesheet" href="/style.css"></head>
<body style="margin:0"><div id="stage" class="stage" style="position:relative;width:390px;height:844px"></div>
<script type="module">
  const stage = document.getElementById('stage');
  const handlers = new Map();
  window.sent = [];
  window.stagePresses = 0;
  stage.addEventListener('pointerdown', () => { window.stagePresses += 1; });
  window.deliver = (message) => handlers.get(message.type)?.(message);
  const { install } = await import('/ends/context_menu.js');
  install({ stage, viewSize: () => [390, 844], send: (m) => window.sent.push(m), on: (type, h) => handlers.set(type, h) });
  window.ready = true;
</script></body></html>`;

let passed = false;
await withStagePage(PAGE, async (page) => {
  const menu = page.getByRole('menu', { name: 'Edit menu' });
  const show = (fields) =>
    page.evaluate((m) => window.deliver({ type: 'context_menu', menu: m }), { id: 1, x: 100, y: 300, width: 80, height: 20, items: ['Couper', 'Copier', 'Coller'], ...fields });
  const sent = () => page.evaluate(() => window.sent.splice(0));
  const box = async () => menu.boundingBox();

  const steps = [
    ['a menu shows above the rectangle, centred on it, its items in order', async () => {
      await show({});
      await menu.waitFor();
      assert.deepEqual(await page.getByRole('menuitem').allTextContents(), ['Couper', 'Copier', 'Coller']);
      const b = await box();
      assert.ok(Math.abs(b.x + b.width / 2 - 140) <= 1, `centre ${b.x + b.width / 2}`);
      assert.ok(b.y + b.height <= 300 && b.y + b.height >= 290, `bottom ${b.y + b.height}`);
    }],
    ['with no room above, it shows below the rectangle', async () => {
      await show({ y: 4 });
      const b = await box();
      assert.ok(b.y >= 24 && b.y <= 34, `top ${b.y}`);
    }],
    ['a choice closes the menu and names it and the item; the canvas never sees the press', async () => {
      await show({ id: 2 });
      await page.getByRole('menuitem', { name: 'Copier' }).click();
      await menu.waitFor({ state: 'hidden' });
      assert.deepEqual(await sent(), [{ type: 'context_menu', menu: 2, picked: 1 }]);
      assert.equal(await page.evaluate(() => window.stagePresses), 0);
    }],
    ['a press elsewhere dismisses it, and still reaches the canvas', async () => {
      await show({ id: 3 });
      await page.mouse.click(300, 700);
      await menu.waitFor({ state: 'hidden' });
      assert.deepEqual(await sent(), [{ type: 'context_menu', menu: 3, dismissed: true }]);
      assert.equal(await page.evaluate(() => window.stagePresses), 1);
    }],
    ['Escape dismisses it; the host hiding it sends nothing back', async () => {
      await show({ id: 4 });
      await page.keyboard.press('Escape');
      await menu.waitFor({ state: 'hidden' });
      await show({ id: 5 });
      await page.evaluate(() => window.deliver({ type: 'context_menu', menu: null }));
      await menu.waitFor({ state: 'hidden' });
      assert.deepEqual(await sent(), [{ type: 'context_menu', menu: 4, dismissed: true }]);
    }],
    ['titles are text, never mark-up; a malformed menu is ignored', async () => {
      await show({ id: 6, items: ['<img src=x onerror="window.injected=1">'] });
      assert.deepEqual(await page.getByRole('menuitem').allTextContents(), ['<img src=x onerror="window.injected=1">']);
      assert.equal(await page.evaluate(() => window.injected), undefined);
      await page.evaluate(() => window.deliver({ type: 'context_menu', menu: { id: 7, x: 'a', y: 0, width: 1, height: 1, items: [] } }));
      assert.deepEqual(await page.getByRole('menuitem').allTextContents(), ['<img src=x onerror="window.injected=1">']);
    }],
  ];
  passed = await runSteps(steps);
});
process.exit(passed ? 0 : 1);
