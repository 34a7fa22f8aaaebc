// The shell's dialog service: a message box, and alert/confirm through it in local pages only
// (the permission table grants the message box to local pages alone; in a remote page a
// replaced alert would be refused and vanish, so remote pages keep the engine's own). Runs after
// the core script; extends __SHELL__ when it exists and does nothing otherwise.
export default function shellDialog() {
  'use strict';
  var shell = window.__SHELL__;
  if (!shell) return;
  function message(text, options) {
    options = typeof options === 'string' ? { title: options } : (options || {});
    var args = { message: String(text), title: options.title, kind: options.kind };
    if (options.buttons) args.buttons = options.buttons;
    return shell.core.invoke('plugin:dialog|message', args);
  }
  Object.defineProperty(shell, 'dialog', { value: Object.freeze({ message: message }) });
  if (location.protocol === 'orvane:') {
    window.alert = function (text) { message(text === undefined ? '' : text, { kind: 'info' }); };
    window.confirm = function (text) {
      return message(text === undefined ? '' : text, { kind: 'info', buttons: 'OkCancel' });
    };
  }
}
