import { dialogAnswerer } from './dialogs.js';

// The tracking question as a dialog of the page.
export function install(api) {
  api.on('tracking', dialogAnswerer(api, 'tracking'));
}
