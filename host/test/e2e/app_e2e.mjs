// The app in its page, end to end: quorvel and the local backend as built,
// headless Chromium (Debian's) driven by playwright-core. Run by CTest (label
// e2e) with the paths it needs in the environment; screenshots go to
// QUORVEL_E2E_OUT in the build tree.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};
const QUORVEL = env('QUORVEL_BIN');
const DEVBACKEND = env('QUORVEL_DEVBACKEND_BIN');
const SEED = env('QUORVEL_DEMO_SEED');
const WEB_ROOT = env('QUORVEL_WEB_ROOT');
const ASSETS = env('QUORVEL_ASSET_ROOT');
const OUT = env('QUORVEL_E2E_OUT');
const CHROMIUM = process.env.QUORVEL_CHROMIUM || '/usr/bin/chromium';
const seed = JSON.parse(readFileSync(SEED, 'utf8'));
const demo = seed.users[0];

const children = [];
const scratch = [];
process.on('exit', () => {
  for (const child of children) child.kill('SIGTERM');
  for (const dir of scratch) rmSync(dir, { recursive: true, force: true });
});

function tempDir(name) {
  const dir = mkdtempSync(join(tmpdir(), `quorvel-e2e-${name}-`));
  scratch.push(dir);
  return dir;
}

// Starts a program and resolves with the first match of `pattern` in its output.
function start(program, args, pattern) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    children.push(child);
    let output = '';
    const timer = setTimeout(() => reject(new Error(`${program} did not start:\n${output}`)), 20000);
    const read = (chunk) => {
      output += chunk;
      const match = output.match(pattern);
      if (match) {
        clearTimeout(timer);
        resolve({ child, match });
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', (chunk) => {
      output += chunk;
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${program} ended (${code}):\n${output}`));
    });
  });
}

async function startQuorvel(args) {
  const { child, match } = await start(
    QUORVEL,
    ['--port', '0', '--web-root', WEB_ROOT, '--assets', ASSETS, ...args],
    /Quorvel: +(http:\/\/127\.0\.0\.1:\d+\/\?token=\S+)/,
  );
  return { child, url: match[1] };
}

function stop(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null) return resolve();
    child.once('exit', resolve);
    child.kill('SIGTERM');
  });
}

const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox', '--disable-gpu'] });
const results = [];
async function step(name, run) {
  const started = Date.now();
  try {
    await run();
    results.push(`ok   ${name} (${Date.now() - started} ms)`);
  } catch (error) {
    results.push(`FAIL ${name}: ${error.stack ?? error}`);
  }
}

async function openPage(url, query = '') {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1400 } });
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(url + query);
  return page;
}

// Answers the prompts the app shows on start (tracking): the first choice.
async function answerPrompts(page) {
  const prompt = page.locator('dialog[open]');
  try {
    await prompt.first().waitFor({ timeout: 3000 });
  } catch {
    return;
  }
  while ((await prompt.count()) > 0) await prompt.first().getByRole('button').first().click();
}

// The app's screen as a picture: the device frame only.
async function screenshot(page, name) {
  mkdirSync(OUT, { recursive: true });
  await page.locator('#stage').screenshot({ path: join(OUT, `${name}.png`) });
}

await step('a fresh data directory shows the onboarding page', async () => {
  const { child, url } = await startQuorvel(['--data-dir', tempDir('fresh'), '--seed', SEED]);
  const page = await openPage(url);
  await page.getByText('OnboardingView', { exact: true }).waitFor({ timeout: 30000 });
  await screenshot(page, 'phone-onboarding');
  await page.close();
  await stop(child);
});

await step('a stored session opens on the sheets tab; tabs, themes, devices and offline', async () => {
  const backendDir = tempDir('backend');
  const anonKey = `e2e-${process.pid}-${Date.now()}`;
  const { match } = await start(
    DEVBACKEND,
    ['--port', '0', '--data-dir', backendDir, '--seed', SEED, '--anon-key', anonKey],
    /listening on (http:\/\/127\.0\.0\.1:\d+)/,
  );
  const backendUrl = match[1];
  // The seeded user signs in by a password grant, and the device keeps the session.
  const response = await fetch(`${backendUrl}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: anonKey, 'content-type': 'application/json' },
    body: JSON.stringify({ email: demo.email, password: demo.password }),
  });
  assert.equal(response.status, 200, await response.clone().text());
  const session = await response.json();
  const dataDir = tempDir('signed-in');
  mkdirSync(join(dataDir, 'app'), { recursive: true });
  writeFileSync(
    join(dataDir, 'app', 'preferences.json'),
    JSON.stringify({ 'supabase.auth.session': JSON.stringify(session), isOnboardingCompleted: true }, null, 2),
  );
  const { child, url } = await startQuorvel(['--data-dir', dataDir, '--backend', backendUrl, '--anon-key', anonKey]);

  const page = await openPage(url, '&theme=light');
  await page.getByText('SheetsView', { exact: true }).waitFor({ timeout: 30000 });
  await answerPrompts(page);
  await page.evaluate(() => window.quorvel.renderer.settled());
  await screenshot(page, 'phone-light');

  await page.getByLabel('Theme', { exact: true }).selectOption('dark');
  await page.waitForTimeout(500);
  await page.evaluate(() => window.quorvel.renderer.settled());
  await screenshot(page, 'phone-dark');

  await page.getByLabel('Device', { exact: true }).selectOption('tablet');
  await page.getByText('SheetsView', { exact: true }).waitFor({ timeout: 10000 });
  await page.waitForTimeout(500);
  await page.evaluate(() => window.quorvel.renderer.settled());
  await screenshot(page, 'tablet');
  await page.getByLabel('Device', { exact: true }).selectOption('phone');
  await page.getByLabel('Theme', { exact: true }).selectOption('light');

  // A tab tap changes the location: the focus tab's screen shows.
  await page.getByText('Focus', { exact: true }).first().click();
  await page.getByText('FocusView', { exact: true }).waitFor({ timeout: 10000 });

  // Going offline shows the offline banner.
  await page.getByLabel('Go offline', { exact: true }).check();
  await page.getByText(/You are offline/).first().waitFor({ timeout: 10000 });
  await screenshot(page, 'phone-offline');
  await page.close();
  await stop(child);
});

await browser.close();
for (const line of results) console.log(line);
process.exit(results.every((line) => line.startsWith('ok')) ? 0 : 1);
