// Emits an event from a tab page through the shell's page API when the page has it. Sent, not
// waited for; nothing the page has done to that API makes the calling script fail.
export function emitEvent(event, payload) {
  try {
    const shell = window.__SHELL__;
    if (shell && shell.event && typeof shell.event.emit === 'function') {
      const pending = shell.event.emit(event, payload);
      if (pending && typeof pending.catch === 'function') pending.catch(function () {});
    }
  } catch (e) {}
}
