import { dialogAnswerer } from './dialogs.js';
import { button, section, textInput } from './panel.js';

// Push messages: the permission question as a dialog, a push sent from the dev
// panel, shown as a banner whose tap opens it in the app.
export function install(api) {
  const answer = dialogAnswerer(api, 'push');
  api.on('push', (message) => {
    if (answer(message)) return;
    const banner = message.banner;
    if (!banner || typeof banner !== 'object') return;
    api.showBanner({
      title: banner.notification?.title ?? 'Push',
      body: banner.notification?.body ?? '',
      onTap: () => api.send({ type: 'push', open: banner }),
    });
  });

  const box = section(api, 'Push');
  const title = textInput(box, 'Push title', 'Title');
  const body = textInput(box, 'Push body', 'Body');
  const data = textInput(box, 'Push data', '{"key": "value"}');
  button(box, 'Send push', () => {
    let parsed = {};
    if (data.value.trim()) {
      try {
        parsed = JSON.parse(data.value);
      } catch {
        data.setCustomValidity('Not JSON');
        data.reportValidity();
        return;
      }
    }
    data.setCustomValidity('');
    const send = { data: parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? parsed : {} };
    if (title.value) send.title = title.value;
    if (body.value) send.body = body.value;
    api.send({ type: 'push', send });
  });
}
