// Reminders the app scheduled come as banners, at their time on the host's clock.
export function install(api) {
  api.on('local_notifications', (message) => {
    const banner = message.banner;
    if (!banner || typeof banner !== 'object') return;
    api.showBanner({ title: banner.title ?? '', body: banner.body ?? '', onTap: () => {} });
  });
}
