// The shell's notification service: the page-level Notification interface through the shell.
// Runs after the core script; extends __SHELL__ when it exists and does nothing otherwise.
export default function shellNotification() {
  'use strict';
  var shell = window.__SHELL__;
  if (!shell) return;
  var invoke = shell.core.invoke;
  var permission = 'default';

  function ShellNotification(title, options) {
    var opts = Object.assign({}, options || {});
    opts.title = title;
    this.title = title;
    this.body = opts.body;
    invoke('plugin:notification|notify', { options: opts });
  }
  Object.defineProperty(ShellNotification, 'permission', {
    get: function () { return permission; },
    set: function () { throw new Error('Readonly property'); },
    enumerable: true
  });
  ShellNotification.requestPermission = function () {
    return invoke('plugin:notification|request_permission', {}).then(function (answer) {
      permission = (answer === 'prompt' || answer === 'prompt-with-rationale') ? 'default' : answer;
      return answer;
    });
  };
  Object.defineProperty(window, 'Notification', { value: ShellNotification, writable: true, configurable: true });
  Object.defineProperty(shell, 'notification', {
    value: Object.freeze({
      isPermissionGranted: function () { return invoke('plugin:notification|is_permission_granted', {}); },
      requestPermission: ShellNotification.requestPermission,
      sendNotification: function (options) {
        if (typeof options === 'string') options = { title: options };
        return invoke('plugin:notification|notify', { options: options });
      }
    })
  });
  invoke('plugin:notification|is_permission_granted', {}).then(function (granted) {
    if (granted === true) permission = 'granted';
    else if (granted === false) permission = 'denied';
    else permission = 'default';
  }, function () {});
}
