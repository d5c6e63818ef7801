// What the page-part tests share: headless Chromium (Debian's, or
// QUORVEL_CHROMIUM) showing a page of the host's web files (QUORVEL_WEB_ROOT)
// at a made-up origin, and named steps reported one a line.
import { readFileSync } from 'node:fs';
import { join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const WEB_ROOT = process.env.QUORVEL_WEB_ROOT;
if (!WEB_ROOT) throw new Error('QUORVEL_WEB_ROOT is not set');
const CHROMIUM = process.env.QUORVEL_CHROMIUM || '/usr/bin/chromium';
const ORIGIN = 'http://page.test';

// Opens `html` as the page's document, the web files beside it, and waits for
// its script to set `window.ready`; runs `test(page)`, then closes the browser.
export async function withStagePage(html, test) {
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox'] });
  try {
    const page = await browser.newPage({ viewport: { width: 500, height: 900 } });
    await page.route(`${ORIGIN}/**`, (route) => {
      const path = new URL(route.request().url()).pathname;
      if (path === '/') return route.fulfill({ contentType: 'text/html', body: html });
      const file = normalize(join(WEB_ROOT, path));
      if (!file.startsWith(normalize(WEB_ROOT))) return route.fulfill({ status: 404 });
      const type = file.endsWith('.js') ? 'text/javascript' : file.endsWith('.css') ? 'text/css' : 'text/plain';
      try {
        return route.fulfill({ contentType: type, body: readFileSync(file) });
      } catch {
        return route.fulfill({ status: 404 });
      }
    });
    await page.goto(`${ORIGIN}/`);
    await page.waitForFunction(() => window.ready === true);
    await test(page);
  } finally {
    await browser.close();
  }
}

// Runs [name, run] steps in order, each reported; true when all passed.
export async function runSteps(steps) {
  let passed = true;
  for (const [name, run] of steps) {
    try {
      await run();
      console.log(`ok - ${name}`);
    } catch (error) {
      passed = false;
      console.log(`not ok - ${name}\n${error.stack}`);
    }
  }
  return passed;
}
