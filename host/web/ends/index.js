// The page parts of the host's ends, each in a module named after its kind.
// Messages (host → page / page → host):
//   clipboard            {text} / {text}: the clipboard both ways
//   connectivity         {online} (the kept state, on connection) / {online}
//   links                — / {link}: the system opens the app with a link
//   url_launcher         {url}: a new tab
//   share                {sheet: {text, origin, bytes?, fileName?, mimeType?}} / {closed: true}
//   document_picker      {request, accept, multiple} / {request, files: [{name, mimeType, bytes (base64)}]}
//   print                {request, jobName, bytes (base64)} / {request, printed}
//   local_notifications  {banner: {id, at, title?, body?}}
//   push                 {dialog} | {banner: push} / {dialog, value} | {send: {title?, body?, data?}} | {open: push}
//   tracking             {dialog} / {dialog, value}
//   focus_alert          {kind}: a tone
//   focus_blocked_apps_view {id, label, blockedApps, style} / {repaint: true}
//   extension            {views: [{title, size, list, missing}]}
//   context_menu         {menu: {id, x, y, width, height, items} | null} / {menu: id, picked: index} | {menu: id, dismissed: true}
import { install as installClipboard } from './clipboard.js';
import { install as installConnectivity } from './connectivity.js';
import { install as installContextMenu } from './context_menu.js';
import { install as installDocumentPicker } from './document_picker.js';
import { install as installExtension } from './extension.js';
import { install as installFocusAlert } from './focus_alert.js';
import { install as installBlockedAppsView } from './focus_blocked_apps_view.js';
import { install as installLinks } from './links.js';
import { install as installLocalNotifications } from './local_notifications.js';
import { install as installPrint } from './print.js';
import { install as installPush } from './push.js';
import { install as installSaveDialog } from './save_dialog.js';
import { install as installShare } from './share.js';
import { install as installTracking } from './tracking.js';
import { install as installUrlLauncher } from './url_launcher.js';

const kEnds = [
  installConnectivity,
  installLinks,
  installPush,
  installClipboard,
  installUrlLauncher,
  installShare,
  installDocumentPicker,
  installPrint,
  installLocalNotifications,
  installTracking,
  installFocusAlert,
  installBlockedAppsView,
  installExtension,
  installSaveDialog,
  installContextMenu,
];

export function installEnds(api) {
  for (const install of kEnds) {
    try {
      install(api);
    } catch (error) {
      // One broken end must not take the others down.
      console.error('[ends] an end failed to install:', error);
    }
  }
}
