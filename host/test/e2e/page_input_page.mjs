// The page's input element (host/web/page_input.js) in headless Chromium
// (Debian's) driven by playwright-core: what it sends the host for typing,
// Enter and Shift+Enter, for a text field and for an editor's input node (no
// area, takes keys), and how it follows the host's text and caret. Run by CTest
// (label e2e) with QUORVEL_WEB_ROOT.
import assert from 'node:assert/strict';
import { runSteps, withStagePage } from './stage_page.mjs';

// A stage of a 390 × 844 view at one CSS pixel per logical pixel; the input
// records what it sends.
const PAGE = `<!doctype html><html><head><link rel="stylesheet" href="/style.css"></head>
<body style="margin:0"><div id="stage" class="stage" style="position:relative;width:390px;height:844px"></div>
<script type="module">
  const { PageInput } = await import('/page_input.js');
  window.sent = [];
  window.input = new PageInput(document.getElementById('stage'), (m) => window.sent.push(m), () => [390, 844]);
  window.ready = true;
</script></body></html>`;

const LEAD = '\u200B';
const editorInput = (fields) => ({
  type: 'textInput', field: 7, rect: [10, 40, 0, 0], text: `${LEAD}Hello`, selection: [6, 6],
  keyboardType: 'multiline', action: 'newline', multiline: true, keys: true, ...fields,
});

let passed = false;
await withStagePage(PAGE, async (page) => {
  const show = (message) => page.evaluate((m) => window.input.showField(m), message);
  // What the input sent since the last call, focus reports left out.
  const sent = async () => (await page.evaluate(() => window.sent.splice(0))).filter((m) => m.kind !== 'focus');
  const value = () => page.evaluate(() => window.input.element.value);

  const steps = [
    ['an editor input without area takes the typing; Shift+Enter goes as the key and adds nothing', async () => {
      await show(editorInput({}));
      await page.keyboard.type('!');
      await page.keyboard.press('Shift+Enter');
      assert.deepEqual(await sent(), [
        { type: 'input', kind: 'edit', field: 7, text: `${LEAD}Hello!`, selection: [7, 7] },
        { type: 'input', kind: 'key', field: 7, key: 'Enter', shift: true },
      ]);
      assert.equal(await value(), `${LEAD}Hello!`);
    }],
    ['plain Enter stays the input\'s newline', async () => {
      await page.keyboard.press('Enter');
      assert.deepEqual(await sent(), [{ type: 'input', kind: 'edit', field: 7, text: `${LEAD}Hello!\n`, selection: [8, 8] }]);
    }],
    ['a caret the app moved, on the same text, is where the next typing goes', async () => {
      await show(editorInput({ text: `${LEAD}Hello!\n`, selection: [8, 8] }));
      await show(editorInput({ text: `${LEAD}Hello!\n`, selection: [3, 3] }));
      await page.keyboard.type('y');
      assert.deepEqual(await sent(), [{ type: 'input', kind: 'edit', field: 7, text: `${LEAD}Heyllo!\n`, selection: [4, 4] }]);
    }],
    ['a multiline field without keys keeps Shift+Enter as its newline', async () => {
      await show({ type: 'textInput', field: 8, rect: [10, 100, 200, 60], text: 'ab', selection: [2, 2],
        keyboardType: 'multiline', action: 'newline', multiline: true });
      await page.keyboard.press('Shift+Enter');
      assert.deepEqual(await sent(), [{ type: 'input', kind: 'edit', field: 8, text: 'ab\n', selection: [3, 3] }]);
    }],
    ['Enter in a single-line field is its action', async () => {
      await show({ type: 'textInput', field: 9, rect: [10, 200, 200, 30], text: 'x', selection: [1, 1],
        keyboardType: 'text', action: 'done' });
      await page.keyboard.press('Shift+Enter');
      await page.keyboard.press('Enter');
      assert.deepEqual(await sent(), [
        { type: 'input', kind: 'action', field: 9, action: 'done' },
        { type: 'input', kind: 'action', field: 9, action: 'done' },
      ]);
    }],
  ];
  passed = await runSteps(steps);
});
process.exit(passed ? 0 : 1);
