import { base64ToBytes } from './panel.js';

// The print dialog: the page asks first (a browser cannot tell a cancelled
// print), then prints the PDF from a hidden frame.
export function install(api) {
  const asked = new Set();
  api.on('print', async (message) => {
    if (!Number.isInteger(message.request) || asked.has(message.request)) return;
    asked.add(message.request);
    let printed = false;
    try {
      const choice = await api.showDialog({
        title: 'Print',
        message: message.jobName ?? '',
        actions: [
          { label: 'Cancel', value: 'cancel' },
          { label: 'Print', value: 'print' },
        ],
      });
      if (choice === 'print' && typeof message.bytes === 'string') {
        const url = URL.createObjectURL(new Blob([base64ToBytes(message.bytes)], { type: 'application/pdf' }));
        const frame = document.createElement('iframe');
        frame.style.display = 'none';
        frame.src = url;
        document.body.append(frame);
        await new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
        frame.contentWindow?.print();
        setTimeout(() => {
          frame.remove();
          URL.revokeObjectURL(url);
        }, 60000);
        printed = true;
      }
    } catch (error) {
      console.error('[print] the document could not be printed:', error);
    }
    api.send({ type: 'print', request: message.request, printed });
  });
}
