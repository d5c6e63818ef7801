// Small builders for the dev panel's controls, one labelled section per end.
export function section(api, title) {
  const box = document.createElement('section');
  box.className = 'ends-section';
  box.setAttribute('aria-label', title);
  const heading = document.createElement('h3');
  heading.textContent = title;
  box.append(heading);
  api.devPanel.append(box);
  return box;
}

export function textInput(parent, label, placeholder = '') {
  const wrapper = document.createElement('label');
  wrapper.textContent = label + ' ';
  const input = document.createElement('input');
  input.type = 'text';
  input.placeholder = placeholder;
  input.setAttribute('aria-label', label);
  wrapper.append(input);
  parent.append(wrapper);
  return input;
}

export function button(parent, label, onClick) {
  const element = document.createElement('button');
  element.type = 'button';
  element.textContent = label;
  element.addEventListener('click', onClick);
  parent.append(element);
  return element;
}

export function checkbox(parent, label, onChange) {
  const wrapper = document.createElement('label');
  const input = document.createElement('input');
  input.type = 'checkbox';
  input.setAttribute('aria-label', label);
  input.addEventListener('change', () => onChange(input.checked));
  wrapper.append(input, ' ' + label);
  parent.append(wrapper);
  return input;
}

// A polite live region: what an end did, for people and the end-to-end tests.
export function status(parent, label) {
  const element = document.createElement('p');
  element.setAttribute('role', 'status');
  element.setAttribute('aria-label', label);
  element.setAttribute('aria-live', 'polite');
  parent.append(element);
  return element;
}

// An ARGB integer as a CSS colour.
export function cssColor(argb) {
  const value = Number(argb) >>> 0;
  const alpha = ((value >>> 24) & 0xff) / 255;
  return `rgba(${(value >>> 16) & 0xff}, ${(value >>> 8) & 0xff}, ${value & 0xff}, ${alpha})`;
}

export function bytesToBase64(bytes) {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

export function base64ToBytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
