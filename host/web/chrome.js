// The page around the app: the device frame (phone or tablet, rotation where
// the device allows it), light and dark, the language, prompts as dialogs and
// reminders as banners.

export const DEVICES = {
  phone: { width: 390, height: 844, dpr: 3, safeArea: [0, 47, 0, 34], rotates: false },
  tablet: { width: 820, height: 1180, dpr: 2, safeArea: [0, 24, 0, 20], rotates: true },
};

export const LANGUAGES = ['en', 'fr', 'de', 'es', 'it', 'pt', 'nl', 'ja', 'ko', 'zh'];

// The device as the address names it: ?device=tablet&theme=dark&lang=fr&rotated=1.
export function initialSettings() {
  const query = new URLSearchParams(location.search);
  const device = DEVICES[query.get('device')] ? query.get('device') : 'phone';
  const themeQuery = query.get('theme');
  const dark = themeQuery ? themeQuery === 'dark' : matchMedia('(prefers-color-scheme: dark)').matches;
  const lang = query.get('lang');
  return {
    device,
    rotated: query.get('rotated') === '1' && DEVICES[device].rotates,
    dark,
    languages: lang ? [lang] : [...(navigator.languages ?? [navigator.language ?? 'en'])],
    reduceMotion: matchMedia('(prefers-reduced-motion: reduce)').matches,
    textScale: Number(query.get('textScale')) || 1,
  };
}

// The screen the app lays out for, as the "metrics" message says it.
export function metricsOf(settings) {
  const d = DEVICES[settings.device];
  const rotated = settings.rotated && d.rotates;
  const [l, t, r, b] = d.safeArea;
  return {
    type: 'metrics',
    width: rotated ? d.height : d.width,
    height: rotated ? d.width : d.height,
    dpr: Math.max(d.dpr, window.devicePixelRatio || 1),
    safeArea: rotated ? [t, 0, b, 0] : [l, t, r, b],
    brightness: settings.dark ? 'dark' : 'light',
    textScale: settings.textScale,
    reduceMotion: settings.reduceMotion,
  };
}

export function buildToolbar(toolbar, settings, changed) {
  const select = (label, options, value, onChange) => {
    const wrap = document.createElement('label');
    wrap.textContent = label;
    const element = document.createElement('select');
    element.setAttribute('aria-label', label);
    for (const [v, text] of options) {
      const option = document.createElement('option');
      option.value = v;
      option.textContent = text;
      element.appendChild(option);
    }
    element.value = value;
    element.addEventListener('change', () => onChange(element.value));
    wrap.appendChild(element);
    toolbar.appendChild(wrap);
    return element;
  };
  select('Device', [['phone', 'Phone 390×844'], ['tablet', 'Tablet 820×1180']], settings.device, (v) => {
    settings.device = v;
    if (!DEVICES[v].rotates) settings.rotated = false;
    rotate.disabled = !DEVICES[v].rotates;
    changed();
  });
  const rotate = document.createElement('button');
  rotate.textContent = 'Rotate';
  rotate.disabled = !DEVICES[settings.device].rotates;
  rotate.addEventListener('click', () => {
    settings.rotated = !settings.rotated;
    changed();
  });
  toolbar.appendChild(rotate);
  select('Theme', [['light', 'Light'], ['dark', 'Dark']], settings.dark ? 'dark' : 'light', (v) => {
    settings.dark = v === 'dark';
    changed();
  });
  const languages = [...new Set([settings.languages[0], ...LANGUAGES])];
  select('Language', languages.map((l) => [l, l]), settings.languages[0], (v) => {
    settings.languages = [v, ...settings.languages.filter((l) => l !== v)];
    changed({ locales: true });
  });
}

// The device frame at the settings' size.
export function layoutDevice(device, stage, canvas, settings) {
  const m = metricsOf(settings);
  device.classList.toggle('tablet', settings.device === 'tablet');
  document.body.classList.toggle('dark', settings.dark);
  stage.style.width = `${m.width}px`;
  stage.style.height = `${m.height}px`;
  canvas.style.width = `${m.width}px`;
  canvas.style.height = `${m.height}px`;
}

// A prompt: resolves with the value of the action chosen (null when dismissed).
export function showDialog({ title, message, actions }) {
  return new Promise((resolve) => {
    const dialog = document.createElement('dialog');
    dialog.className = 'prompt';
    dialog.setAttribute('aria-label', title ?? 'Prompt');
    const heading = document.createElement('h3');
    heading.textContent = title ?? '';
    const body = document.createElement('p');
    body.textContent = message ?? '';
    const menu = document.createElement('menu');
    let chosen = null;
    for (const action of actions?.length ? actions : [{ label: 'OK', value: 'ok' }]) {
      const button = document.createElement('button');
      button.textContent = action.label;
      button.addEventListener('click', () => {
        chosen = action.value;
        dialog.close();
      });
      menu.appendChild(button);
    }
    dialog.append(heading, body, menu);
    dialog.addEventListener('close', () => {
      dialog.remove();
      resolve(chosen);
    });
    document.body.appendChild(dialog);
    dialog.showModal();
  });
}

// A banner over the top of the screen; tapping it runs onTap, it leaves by itself.
export function showBanner(container, { title, body, onTap }) {
  const banner = document.createElement('div');
  banner.className = 'banner';
  banner.setAttribute('role', 'alert');
  const strong = document.createElement('strong');
  strong.textContent = title ?? '';
  const text = document.createElement('span');
  text.textContent = body ?? '';
  banner.append(strong, text);
  const dismiss = () => banner.remove();
  banner.addEventListener('pointerdown', (event) => event.stopPropagation());
  banner.addEventListener('click', (event) => {
    event.stopPropagation();
    dismiss();
    onTap?.();
  });
  container.appendChild(banner);
  setTimeout(dismiss, 6000);
  return dismiss;
}

export function download(fileName, bytes, mimeType) {
  const url = URL.createObjectURL(new Blob([bytes], { type: mimeType || 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = fileName;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

export function pickFiles({ accept, multiple } = {}) {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    if (accept) input.accept = Array.isArray(accept) ? accept.join(',') : accept;
    input.multiple = Boolean(multiple);
    let settled = false;
    input.addEventListener('change', async () => {
      settled = true;
      const files = await Promise.all(
        [...(input.files ?? [])].map(async (file) => ({
          name: file.name,
          mimeType: file.type || 'application/octet-stream',
          bytes: new Uint8Array(await file.arrayBuffer()),
        })),
      );
      resolve(files);
    });
    input.addEventListener('cancel', () => {
      if (!settled) resolve([]);
    });
    input.click();
  });
}
