// The page: connects to the host, draws its frames, reports input and the
// device, and hands the host ends their `api` (installEnds).
import { buildToolbar, initialSettings, layoutDevice, metricsOf, showBanner, showDialog, download, pickFiles } from './chrome.js';
import { FrameRenderer, drawDisplayList } from './display_list_renderer.js';
import { PageInput } from './page_input.js';
import { SemanticsOverlay } from './semantics_overlay.js';
import { installEnds } from './ends/index.js';

const token = new URLSearchParams(location.search).get('token') ?? '';
const settings = initialSettings();

const elements = {
  toolbar: document.getElementById('toolbar'),
  device: document.getElementById('device'),
  stage: document.getElementById('stage'),
  canvas: document.getElementById('screen'),
  semantics: document.getElementById('semantics'),
  banners: document.getElementById('banners'),
  devPanel: document.getElementById('dev-panel'),
  extensionPanel: document.getElementById('extension-panel'),
  connection: document.getElementById('connection'),
};

const handlers = new Map();
let socket = null;
const outbox = [];

function send(message) {
  if (socket?.readyState === WebSocket.OPEN) {
    socket.send(JSON.stringify(message));
  } else {
    outbox.push(message);
  }
}

function on(type, handler) {
  if (!handlers.has(type)) handlers.set(type, []);
  handlers.get(type).push(handler);
}

const viewSize = () => {
  const m = metricsOf(settings);
  return [m.width, m.height];
};
const renderer = new FrameRenderer(elements.canvas);
const input = new PageInput(elements.stage, send, viewSize);
const overlay = new SemanticsOverlay(elements.semantics, viewSize);

on('frame', (message) => renderer.push(message));
on('semantics', (message) => overlay.show(message));
on('textInput', (message) => input.showField(message));
on('error', (message) => console.warn('host refused a message:', message.message, message.about ?? ''));
// The canvas as drawn, once every frame so far is in (the host's tests compare it).
on('snapshot', async () => {
  await renderer.settled();
  send({ type: 'snapshot', png: elements.canvas.toDataURL('image/png'), frames: renderer.frames });
});

function reportDevice({ locales } = {}) {
  layoutDevice(elements.device, elements.stage, elements.canvas, settings);
  send(metricsOf(settings));
  if (locales) send({ type: 'locales', locales: settings.languages });
}

function reportLifecycle() {
  send({ type: 'lifecycle', state: document.visibilityState === 'hidden' ? 'hidden' : 'resumed' });
}

async function loadFonts() {
  try {
    const response = await fetch('/fonts/faces.json');
    if (!response.ok) return;
    const faces = await response.json();
    await Promise.all(
      faces.map(async (face) => {
        try {
          const font = new FontFace(face.family, `url(${face.url})`, { weight: String(face.weight), style: face.style ?? 'normal' });
          document.fonts.add(await font.load());
        } catch (error) {
          console.warn('font not loaded', face.family, face.weight, error);
        }
      }),
    );
  } catch (error) {
    console.warn('no font list', error);
  }
}

function connect() {
  const url = `${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/socket?token=${encodeURIComponent(token)}`;
  socket = new WebSocket(url);
  socket.addEventListener('open', () => {
    elements.connection.textContent = 'connected';
    document.body.dataset.connected = 'true';
    reportDevice({ locales: true });
    reportLifecycle();
    while (outbox.length > 0) socket.send(JSON.stringify(outbox.shift()));
  });
  socket.addEventListener('message', (event) => {
    let message;
    try {
      message = JSON.parse(event.data);
    } catch {
      return;
    }
    for (const handler of handlers.get(message.type) ?? []) {
      try {
        handler(message);
      } catch (error) {
        console.error(`handler of "${message.type}" failed`, error);
      }
    }
  });
  socket.addEventListener('close', () => {
    elements.connection.textContent = 'disconnected';
    document.body.dataset.connected = 'false';
    setTimeout(connect, 1000);
  });
}

buildToolbar(elements.toolbar, settings, (what) => reportDevice(what));
layoutDevice(elements.device, elements.stage, elements.canvas, settings);
document.addEventListener('visibilitychange', reportLifecycle);

const api = {
  send,
  on,
  devPanel: elements.devPanel,
  stage: elements.stage,
  viewSize,
  extensionPanel: elements.extensionPanel,
  showDialog,
  showBanner: (banner) => showBanner(elements.banners, banner),
  download,
  pickFiles,
  openUrl: (url) => window.open(url, '_blank', 'noopener'),
  drawDisplayList,
};

// The page's state for scripts that drive it (the end-to-end tests).
window.quorvel = { api, renderer, settings };

await loadFonts();
try {
  installEnds(api);
} catch (error) {
  console.error('host ends failed to install', error);
}
connect();
