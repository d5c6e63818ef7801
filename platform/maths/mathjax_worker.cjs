'use strict';
// The app's maths typesetter: TeX in, SVG out, one JSON object per line.
//   request:  {"id": 7, "tex": "\\frac{a}{b}", "display": false}
//   answer:   {"id": 7, "svg": "<svg ...>", "width": 0.81, "height": 1.06, "ascent": 0.71}  (em)
//   refusal:  {"id": 7, "error": "Missing close brace"}
// Usage: node mathjax_worker.cjs <node_modules folder>
const path = require('path');
const readline = require('readline');

const modules = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'node_modules'));
const load = (name) => require(path.join(modules, 'mathjax-full', 'js', name));

const {mathjax} = load('mathjax.js');
const {TeX} = load('input/tex.js');
const {SVG} = load('output/svg.js');
const {liteAdaptor} = load('adaptors/liteAdaptor.js');
const {RegisterHTMLHandler} = load('handlers/html.js');
load('input/tex/AllPackages.js');

// Packages whose result depends only on the formula: no macro definitions or
// equation numbers carried from one formula to the next (answers are cached by
// source), no links, styles or scripts in the output, and errors are refusals
// rather than red text.
const packages = [
  'base', 'ams', 'amscd', 'bbox', 'boldsymbol', 'braket', 'cancel', 'cases', 'centernot', 'color',
  'colortbl', 'empheq', 'enclose', 'extpfeil', 'gensymb', 'mathtools', 'mhchem', 'physics',
  'textcomp', 'textmacros', 'upgreek', 'verb',
];

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);
const tex = new TeX({packages, tags: 'none', formatError: (jax, error) => { throw error; }});
const svg = new SVG({fontCache: 'none'});
const document = mathjax.document('', {InputJax: tex, OutputJax: svg});

function typeset(source, display) {
  const container = document.convert(source, {display, em: 16, ex: 8, containerWidth: 80 * 16});
  const root = adaptor.firstChild(container);
  const box = (adaptor.getAttribute(root, 'viewBox') || '').split(/\s+/).map(Number);
  if (box.length !== 4 || box.some((v) => !Number.isFinite(v))) throw new Error('no viewBox');
  // The size comes from the caller's font size, not from MathJax's ex.
  for (const name of ['width', 'height', 'style', 'role', 'focusable']) adaptor.removeAttribute(root, name);
  return {
    svg: adaptor.outerHTML(root),
    width: box[2] / 1000,
    height: box[3] / 1000,
    ascent: -box[1] / 1000,
  };
}

function answer(line) {
  let request;
  try {
    request = JSON.parse(line);
  } catch (error) {
    return {id: null, error: 'malformed request'};
  }
  try {
    return {id: request.id, ...typeset(String(request.tex), Boolean(request.display))};
  } catch (error) {
    return {id: request.id, error: String((error && error.message) || error)};
  }
}

const input = readline.createInterface({input: process.stdin, crlfDelay: Infinity});
input.on('line', (line) => {
  if (line.trim() === '') return;
  process.stdout.write(JSON.stringify(answer(line)) + '\n');
});
input.on('close', () => process.exit(0));
