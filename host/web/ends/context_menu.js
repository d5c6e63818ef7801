// The system edit menu (cut, copy, paste…): a small menu of the page's own at
// the rectangle the app gives, in the view's logical pixels. A choice or a
// press elsewhere closes it, and the host hears which menu it was about.
const GAP = 8; // logical pixels between the rectangle and the menu

export function install(api) {
  const element = document.createElement('div');
  element.className = 'context-menu';
  element.setAttribute('role', 'menu');
  element.setAttribute('aria-label', 'Edit menu');
  element.hidden = true;
  api.stage.append(element);
  let shownId = null;

  // The app's gestures stay out of the menu: it is no part of the canvas.
  for (const kind of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'wheel']) {
    element.addEventListener(kind, (event) => event.stopPropagation());
  }

  const close = () => {
    element.hidden = true;
    element.replaceChildren();
    shownId = null;
  };
  const answer = (fields) => {
    const id = shownId;
    if (id === null) return;
    close();
    api.send({ type: 'context_menu', menu: id, ...fields });
  };

  const show = (menu) => {
    const [w, h] = api.viewSize();
    element.replaceChildren(
      ...menu.items.map((title, index) => {
        const item = document.createElement('button');
        item.type = 'button';
        item.setAttribute('role', 'menuitem');
        item.textContent = String(title);
        item.addEventListener('click', () => answer({ picked: index }));
        return item;
      }),
    );
    shownId = menu.id;
    element.hidden = false;
    // Above the rectangle, centred on it; below it when there is no room above.
    const above = menu.y - GAP;
    const below = menu.y + menu.height + GAP;
    const roomAbove = above >= element.offsetHeight * (h / Math.max(1, api.stage.clientHeight));
    Object.assign(element.style, {
      left: `${((menu.x + menu.width / 2) / w) * 100}%`,
      top: `${((roomAbove ? above : below) / h) * 100}%`,
      transform: `translate(-50%, ${roomAbove ? '-100%' : '0'})`,
    });
  };

  api.on('context_menu', (message) => {
    const menu = message.menu;
    if (menu === null) {
      close();
      return;
    }
    if (typeof menu !== 'object' || !Array.isArray(menu.items) || typeof menu.id !== 'number') return;
    for (const key of ['x', 'y', 'width', 'height']) {
      if (!Number.isFinite(menu[key])) return;
    }
    show(menu);
  });

  // A press anywhere else closes the menu, as a system menu does; the press
  // itself still reaches the app.
  document.addEventListener(
    'pointerdown',
    (event) => {
      if (shownId !== null && !element.contains(event.target)) answer({ dismissed: true });
    },
    true,
  );
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && shownId !== null) answer({ dismissed: true });
  });
}
