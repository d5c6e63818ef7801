import { checkbox, section } from './panel.js';

// The device's connectivity is the page's: the browser's online state, and a
// switch of the dev panel that takes the device offline.
export function install(api) {
  const box = section(api, 'Connectivity');
  let forcedOffline = false;
  const sendState = () => api.send({ type: 'connectivity', online: navigator.onLine && !forcedOffline });
  const offline = checkbox(box, 'Go offline', (checked) => {
    forcedOffline = checked;
    sendState();
  });
  window.addEventListener('online', sendState);
  window.addEventListener('offline', sendState);
  // On each connection the host gives the state it keeps (null before any):
  // a page that connects again shows it, a first page gives its own.
  api.on('connectivity', (message) => {
    if (typeof message.online !== 'boolean' || !navigator.onLine) {
      sendState();
      return;
    }
    forcedOffline = !message.online;
    offline.checked = forcedOffline;
  });
}
