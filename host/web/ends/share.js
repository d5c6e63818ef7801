import { base64ToBytes } from './panel.js';

// The share sheet: a dialog offering the text (copy, the browser's own share)
// or, for bytes with a file name, a download. The host learns when it closes.
export function install(api) {
  const queue = [];
  let showing = false;
  const showNext = async () => {
    if (showing || queue.length === 0) return;
    showing = true;
    const sheet = queue.shift();
    const hasFile = typeof sheet.bytes === 'string' && typeof sheet.fileName === 'string';
    const actions = [];
    if (sheet.text) actions.push({ label: 'Copy', value: 'copy' });
    if (hasFile) actions.push({ label: 'Download', value: 'download' });
    if (navigator.share) actions.push({ label: 'Share…', value: 'share' });
    actions.push({ label: 'Close', value: 'close' });
    try {
      const choice = await api.showDialog({
        title: 'Share',
        message: sheet.text ?? sheet.fileName ?? '',
        actions,
      });
      if (choice === 'copy') await navigator.clipboard?.writeText(sheet.text).catch(() => {});
      if (choice === 'download' && hasFile) {
        api.download(sheet.fileName, base64ToBytes(sheet.bytes), sheet.mimeType ?? 'application/octet-stream');
      }
      if (choice === 'share') {
        const data = { text: sheet.text };
        if (hasFile) {
          data.files = [new File([base64ToBytes(sheet.bytes)], sheet.fileName, { type: sheet.mimeType ?? '' })];
        }
        await navigator.share(data).catch(() => {});
      }
    } finally {
      api.send({ type: 'share', closed: true });
      showing = false;
      showNext();
    }
  };
  api.on('share', (message) => {
    if (!message.sheet || typeof message.sheet !== 'object') return;
    queue.push(message.sheet);
    showNext();
  });
}
