import { base64ToBytes } from './panel.js';

// Saving a file: the browser's download is the save dialog.
export function install(api) {
  api.on('save_dialog', (message) => {
    if (typeof message.fileName !== 'string' || typeof message.bytes !== 'string') return;
    api.download(message.fileName, base64ToBytes(message.bytes), message.mimeType ?? 'application/octet-stream');
  });
}
