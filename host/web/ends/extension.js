// The widgets extension's views, laid out and painted by the host, each drawn
// in a canvas of the page's extension panel by the page's own renderer.
export function install(api) {
  const panel = api.extensionPanel;
  if (!panel) return;
  // The page's renderer, loaded on use when the api does not hand it over.
  const renderer = api.drawDisplayList
    ? Promise.resolve({ drawDisplayList: api.drawDisplayList })
    : import('../display_list_renderer.js');
  const figures = new Map();

  const figureFor = (key, title) => {
    let entry = figures.get(key);
    if (entry) return entry;
    const figure = document.createElement('figure');
    figure.className = 'extension-view';
    figure.setAttribute('role', 'img');
    const canvas = document.createElement('canvas');
    const caption = document.createElement('figcaption');
    figure.append(canvas, caption);
    panel.append(figure);
    entry = { figure, canvas, caption, title };
    figures.set(key, entry);
    return entry;
  };

  api.on('extension', async (message) => {
    if (!Array.isArray(message.views)) return;
    const { drawDisplayList } = await renderer;
    const seen = new Set();
    message.views.forEach((view, index) => {
      // Two live activities share a title: the place keeps them apart.
      const key = `${index}:${view.title}`;
      seen.add(key);
      const entry = figureFor(key, view.title);
      const missing = Array.isArray(view.missing) && view.missing.length > 0 ? ` (missing icons: ${view.missing.join(', ')})` : '';
      entry.caption.textContent = view.title + missing;
      entry.figure.setAttribute('aria-label', `Widget ${view.title}`);
      drawDisplayList(entry.canvas, view.list);
    });
    for (const [key, entry] of figures) {
      if (!seen.has(key)) {
        entry.figure.remove();
        figures.delete(key);
      }
    }
  });
}
