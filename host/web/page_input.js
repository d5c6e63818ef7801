// The person's input, sent to the host as "input" messages in the view's
// logical pixels (host/page_input.hpp). The host hit-tests and runs gestures;
// the page only reports.

const VELOCITY_WINDOW_MS = 100;

export class PageInput {
  // `stage` holds the canvas; `viewSize()` is the view in logical pixels.
  constructor(stage, send, viewSize) {
    this.stage = stage;
    this.send = send;
    this.viewSize = viewSize;
    this.pointers = new Map();
    this.field = null;
    this.element = null;
    this.composing = false;
    this.install();
  }

  position(event) {
    const box = this.stage.getBoundingClientRect();
    const [w, h] = this.viewSize();
    return [((event.clientX - box.left) * w) / box.width, ((event.clientY - box.top) * h) / box.height];
  }

  install() {
    const stage = this.stage;
    stage.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      const [x, y] = this.position(event);
      this.pointers.set(event.pointerId, [{ t: event.timeStamp, x, y }]);
      try {
        stage.setPointerCapture(event.pointerId);
      } catch {
        // Synthetic events have no capture; the moves still come to the stage.
      }
      this.send({ type: 'input', kind: 'pointerDown', pointer: event.pointerId, x, y });
    });
    stage.addEventListener('pointermove', (event) => {
      const samples = this.pointers.get(event.pointerId);
      if (!samples) return;
      const [x, y] = this.position(event);
      samples.push({ t: event.timeStamp, x, y });
      while (samples.length > 2 && event.timeStamp - samples[0].t > VELOCITY_WINDOW_MS) samples.shift();
      this.send({ type: 'input', kind: 'pointerMove', pointer: event.pointerId, x, y });
    });
    const end = (event) => {
      const samples = this.pointers.get(event.pointerId);
      if (!samples) return;
      this.pointers.delete(event.pointerId);
      if (event.type === 'pointercancel') {
        this.send({ type: 'input', kind: 'pointerCancel', pointer: event.pointerId });
        return;
      }
      const [x, y] = this.position(event);
      samples.push({ t: event.timeStamp, x, y });
      const first = samples.find((s) => event.timeStamp - s.t <= VELOCITY_WINDOW_MS) ?? samples[0];
      const dt = (event.timeStamp - first.t) / 1000;
      const vx = dt > 0 ? (x - first.x) / dt : 0;
      const vy = dt > 0 ? (y - first.y) / dt : 0;
      this.send({ type: 'input', kind: 'pointerUp', pointer: event.pointerId, x, y, vx, vy });
    };
    stage.addEventListener('pointerup', end);
    stage.addEventListener('pointercancel', end);
    stage.addEventListener(
      'wheel',
      (event) => {
        event.preventDefault();
        const [x, y] = this.position(event);
        const unit = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? this.viewSize()[1] : 1;
        this.send({ type: 'input', kind: 'wheel', x, y, dx: event.deltaX * unit, dy: event.deltaY * unit });
      },
      { passive: false },
    );
    window.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        this.send({ type: 'input', kind: 'key', key: 'Escape' });
      }
    });
    // The browser's back is the back gesture: a guard entry keeps the page here.
    history.replaceState({ quorvel: 'base' }, '');
    history.pushState({ quorvel: 'guard' }, '');
    window.addEventListener('popstate', () => {
      this.send({ type: 'input', kind: 'back' });
      history.pushState({ quorvel: 'guard' }, '');
    });
  }

  // The host's "textInput": an input element over the focused field, or none.
  showField(message) {
    if (message.field === null || message.field === undefined) {
      this.field = null;
      if (this.element) {
        this.element.remove();
        this.element = null;
      }
      return;
    }
    const multiline = Boolean(message.multiline);
    const wanted = multiline ? 'TEXTAREA' : 'INPUT';
    if (!this.element || this.element.tagName !== wanted) {
      this.element?.remove();
      this.element = document.createElement(multiline ? 'textarea' : 'input');
      this.element.className = 'text-input';
      this.element.setAttribute('autocomplete', 'off');
      this.wire(this.element);
      this.stage.appendChild(this.element);
    }
    const element = this.element;
    const changedField = this.field?.field !== message.field;
    this.field = message;
    if (!multiline) element.type = message.obscure ? 'password' : inputType(message.keyboardType);
    element.readOnly = Boolean(message.readOnly);
    element.setAttribute('enterkeyhint', enterKeyHint(message.action));
    element.setAttribute('aria-label', 'text field');
    const [w, h] = this.viewSize();
    const box = this.stage.getBoundingClientRect();
    const kx = box.width / w;
    const ky = box.height / h;
    const [l, t, rw, rh] = message.rect;
    Object.assign(element.style, { left: `${l * kx}px`, top: `${t * ky}px`, width: `${rw * kx}px`, height: `${rh * ky}px` });
    if (message.obscure) {
      // The secret stays in the app: this element only ever holds what is typed now.
      element.value = '';
    } else if (!this.composing) {
      const text = message.text ?? '';
      if (changedField || element.value !== text) element.value = text;
      // A tap on the canvas moves the app's caret without touching the text: the element follows.
      if (message.selection) {
        const [base, extent] = message.selection;
        const start = Math.min(base, extent);
        const end = Math.max(base, extent);
        if (element.selectionStart !== start || element.selectionEnd !== end) {
          element.setSelectionRange(start, end, base > extent ? 'backward' : 'forward');
        }
      }
    }
    if (document.activeElement !== element) element.focus({ preventScroll: true });
  }

  wire(element) {
    element.addEventListener('compositionstart', () => {
      this.composing = true;
    });
    element.addEventListener('compositionend', () => {
      this.composing = false;
      this.sendText();
    });
    element.addEventListener('beforeinput', (event) => {
      if (!this.field?.obscure) return;
      event.preventDefault();
      const field = this.field.field;
      if (event.inputType === 'insertText' || event.inputType === 'insertFromPaste' || event.inputType === 'insertReplacementText') {
        const text = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
        if (text) this.send({ type: 'input', kind: 'edit', field, insert: text });
      } else if (event.inputType === 'deleteContentBackward') {
        this.send({ type: 'input', kind: 'edit', field, deleteBackward: true });
      } else if (event.inputType === 'deleteContentForward') {
        this.send({ type: 'input', kind: 'edit', field, deleteForward: true });
      }
    });
    element.addEventListener('input', () => {
      if (!this.composing && !this.field?.obscure) this.sendText();
    });
    element.addEventListener('keydown', (event) => {
      // Enter while composing confirms the input method's text: the element keeps it.
      if (!this.field || event.key !== 'Enter' || event.isComposing || this.composing) return;
      const field = this.field;
      if (event.shiftKey && field.multiline && field.keys) {
        // The app breaks the line its own way; the element's text follows from the host.
        event.preventDefault();
        this.send({ type: 'input', kind: 'key', field: field.field, key: 'Enter', shift: true });
      } else if (!(field.multiline && field.action === 'newline')) {
        event.preventDefault();
        this.send({ type: 'input', kind: 'action', field: field.field, action: field.action ?? 'done' });
      }
    });
    element.addEventListener('focus', () => {
      if (this.field) this.send({ type: 'input', kind: 'focus', field: this.field.field });
    });
  }

  sendText() {
    const element = this.element;
    if (!element || !this.field) return;
    const backward = element.selectionDirection === 'backward';
    const selection = backward ? [element.selectionEnd, element.selectionStart] : [element.selectionStart, element.selectionEnd];
    this.send({ type: 'input', kind: 'edit', field: this.field.field, text: element.value, selection });
  }
}

function inputType(keyboardType) {
  switch (keyboardType) {
    case 'emailAddress':
      return 'email';
    case 'url':
      return 'url';
    case 'phone':
      return 'tel';
    default:
      return 'text';
  }
}

function enterKeyHint(action) {
  return ['done', 'go', 'search', 'send', 'next', 'previous'].includes(action) ? action : 'enter';
}
