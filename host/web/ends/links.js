import { button, section, textInput } from './panel.js';

// Links the system opens the app with, typed in the dev panel.
export function install(api) {
  const box = section(api, 'Links');
  const input = textInput(box, 'Link', 'quorvel://…');
  const open = () => {
    const link = input.value.trim();
    if (!link) return;
    api.send({ type: 'links', link });
  };
  button(box, 'Open link', open);
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') open();
  });
}
