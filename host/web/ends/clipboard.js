// The system clipboard: what the app copies lands in the browser's clipboard,
// and what the person copies or pastes in the page becomes the app's.
export function install(api) {
  let last = null;
  api.on('clipboard', (message) => {
    if (typeof message.text !== 'string' || message.text === last) return;
    last = message.text;
    navigator.clipboard?.writeText(message.text).catch(() => {
      // Without the page's focus or permission the browser keeps its own.
    });
  });
  const give = (text) => {
    if (typeof text !== 'string' || text === last) return;
    last = text;
    api.send({ type: 'clipboard', text });
  };
  for (const kind of ['copy', 'cut', 'paste']) {
    document.addEventListener(kind, (event) => {
      if (kind === 'paste') {
        give(event.clipboardData?.getData('text/plain'));
      } else {
        // The copied text is set after the event; read the selection instead.
        give(String(document.getSelection() ?? ''));
      }
    });
  }
  window.addEventListener('focus', () => {
    navigator.clipboard?.readText().then(give, () => {});
  });
}
