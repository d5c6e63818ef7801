// The host's "semantics": labelled elements over the canvas, so screen readers
// (and the end-to-end tests) find what the canvas shows by its label.

const ROLES = { button: 'button', heading: 'heading', textbox: 'textbox', group: 'group' };

export class SemanticsOverlay {
  constructor(container, viewSize) {
    this.container = container;
    this.viewSize = viewSize;
  }

  show(message) {
    const [w, h] = this.viewSize();
    const nodes = message.nodes ?? [];
    const children = this.container.children;
    while (children.length > nodes.length) this.container.lastChild.remove();
    nodes.forEach((node, i) => {
      let element = children[i];
      if (!element) {
        element = document.createElement('div');
        this.container.appendChild(element);
      }
      const [l, t, rw, rh] = node.rect;
      Object.assign(element.style, {
        left: `${(l / w) * 100}%`,
        top: `${(t / h) * 100}%`,
        width: `${(rw / w) * 100}%`,
        height: `${(rh / h) * 100}%`,
      });
      const role = ROLES[node.role];
      if (role) {
        element.setAttribute('role', role);
        element.setAttribute('aria-label', node.label);
        element.textContent = '';
      } else {
        element.removeAttribute('role');
        element.removeAttribute('aria-label');
        element.textContent = node.label;
      }
      if (node.hint) element.setAttribute('aria-description', node.hint);
      else element.removeAttribute('aria-description');
    });
  }
}
