import { bytesToBase64 } from './panel.js';

// The document chooser is the page's file chooser; the chosen file's bytes go
// to the host, which keeps a local copy for the app.
export function install(api) {
  const asked = new Set();
  api.on('document_picker', async (message) => {
    if (!Number.isInteger(message.request) || asked.has(message.request)) return;
    asked.add(message.request);
    let files = [];
    try {
      const chosen = await api.pickFiles({
        accept: Array.isArray(message.accept) ? message.accept.join(',') : '',
        multiple: Boolean(message.multiple),
      });
      files = chosen.map((file) => ({ name: file.name, mimeType: file.mimeType, bytes: bytesToBase64(file.bytes) }));
    } catch {
      files = [];
    }
    api.send({ type: 'document_picker', request: message.request, files });
  });
}
