import { cssColor, section } from './panel.js';

// The host's native row of blocked apps, drawn in the dev panel's native
// views with the style map the app gave (a device that cannot block apps
// shows none).
export function install(api) {
  const box = section(api, 'Native views');
  const rows = new Map();
  api.on('focus_blocked_apps_view', (message) => {
    if (!Number.isInteger(message.id) || !message.style) return;
    let row = rows.get(message.id);
    if (!row) {
      row = document.createElement('div');
      row.className = 'blocked-apps-row';
      row.setAttribute('role', 'group');
      const plus = document.createElement('span');
      plus.className = 'plus';
      plus.textContent = '+';
      plus.setAttribute('aria-hidden', 'true');
      const label = document.createElement('span');
      label.className = 'label';
      row.append(plus, label);
      rows.set(message.id, row);
      box.append(row);
    }
    const { style } = message;
    row.setAttribute('aria-label', `Blocked apps: ${message.label}`);
    Object.assign(row.style, {
      display: 'flex',
      alignItems: 'center',
      gap: '8px',
      height: '32px',
      padding: '0 8px',
      borderRadius: '16px',
      border: `1px solid ${cssColor(style.border)}`,
      background: style.isDark ? '#1c1c1e' : '#ffffff',
      color: style.isDark ? '#ffffff' : '#1c1c1e',
    });
    const plus = row.querySelector('.plus');
    Object.assign(plus.style, {
      display: 'inline-flex',
      alignItems: 'center',
      justifyContent: 'center',
      width: '24px',
      height: '24px',
      borderRadius: '12px',
      background: cssColor(style.plusFill),
      color: cssColor(style.plusText),
      fontWeight: '600',
    });
    row.querySelector('.label').textContent = message.label;
  });
  // Rows already made are drawn again for this page.
  api.send({ type: 'focus_blocked_apps_view', repaint: true });
}
