// Links the app opens outside itself: a new tab (the host only sends web,
// mail and phone links).
export function install(api) {
  api.on('url_launcher', (message) => {
    if (typeof message.url === 'string') api.openUrl(message.url);
  });
}
