// The page's only door to the shell: every command the tab-strip page sends goes through here,
// with the exact command key and arguments the host expects.

function core() {
  return window.__SHELL__.core;
}

export function invoke(cmd, args = {}) {
  return core().invoke(cmd, args);
}

// Registers `handler` for an event from any source. Resolves once the host has confirmed the
// listener; the listener stays for the page's lifetime.
export function listen(event, handler) {
  const id = core().transformCallback(handler);
  return invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: id });
}

export function createTabWebview({ label, url, x, y, width, height }) {
  return invoke('create_tab_webview', { label, url, x, y, width, height });
}

export function evalInWebview(label, js) {
  return invoke('eval_in_webview', { label, js });
}

// The handle of the web view labelled `label`, or null when the shell knows none.
export async function findWebview(label) {
  const all = await invoke('plugin:webview|get_all_webviews');
  const found = Array.isArray(all) ? all.find((entry) => entry && entry.label === label) : undefined;
  return found ? { label: found.label, windowLabel: found.windowLabel } : null;
}

export function hideWebview(view) {
  return invoke('plugin:webview|webview_hide', { label: view.label });
}

export function showWebview(view) {
  return invoke('plugin:webview|webview_show', { label: view.label });
}

export function focusWebview(view) {
  return invoke('plugin:webview|set_webview_focus', { label: view.label });
}

export function moveWebview(view, x, y) {
  return invoke('plugin:webview|set_webview_position', { label: view.label, value: { Logical: { x, y } } });
}

export function resizeWebview(view, width, height) {
  return invoke('plugin:webview|set_webview_size', { label: view.label, value: { Logical: { width, height } } });
}

export function closeWebview(view) {
  return invoke('plugin:webview|webview_close', { label: view.label });
}

// kind is "warning" or "error".
export function messageBox(message, title, kind) {
  return invoke('plugin:dialog|message', { message, title, kind });
}

// Whether notifications are granted: the page-level permission decides unless it is still
// "default", in which case the host is asked.
export async function notificationPermissionGranted() {
  const permission = window.Notification.permission;
  if (permission !== 'default') {
    return permission === 'granted';
  }
  return (await invoke('plugin:notification|is_permission_granted')) === true;
}
