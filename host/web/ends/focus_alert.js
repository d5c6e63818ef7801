import { section, status } from './panel.js';

// Notes (Hz) of the tone each alert sounds: a pause falls, work rises, the
// session's end is a short chord broken in three.
const kTones = {
  breakStart: [784, 587],
  workStart: [587, 784],
  sessionEnd: [523, 659, 784],
};
const kNoteSeconds = 0.18;

export function install(api) {
  const box = section(api, 'Focus alerts');
  const played = status(box, 'Last focus alert');
  let context = null;
  api.on('focus_alert', (message) => {
    const notes = kTones[message.kind];
    if (!notes) return;
    played.textContent = `Played ${message.kind}`;
    try {
      context ??= new AudioContext();
      // The browser may hold the context until the person interacts with the page.
      context.resume?.().catch(() => {});
      const start = context.currentTime + 0.01;
      notes.forEach((frequency, index) => {
        const oscillator = context.createOscillator();
        const gain = context.createGain();
        oscillator.type = 'sine';
        oscillator.frequency.value = frequency;
        const at = start + index * kNoteSeconds;
        gain.gain.setValueAtTime(0.0001, at);
        gain.gain.exponentialRampToValueAtTime(0.25, at + 0.02);
        gain.gain.exponentialRampToValueAtTime(0.0001, at + kNoteSeconds);
        oscillator.connect(gain).connect(context.destination);
        oscillator.start(at);
        oscillator.stop(at + kNoteSeconds);
      });
    } catch {
      // No audio device: the status line still says what played.
    }
  });
}
