#include "core/page_scripts.h"

#include <nlohmann/json.hpp>

namespace orvane::shell {

// The core API, a function expression: the web-process extension calls it once in each new
// document of a declared page, before any script of the page, with the native send function and
// the per-run key. Neither ever leaves this closure. Each call is sent as the key and the JSON
// text {cmd, args} (or {cmd, bytes}) and answered once with JSON text {ok, value} or {ok, error}.
// The message is built and serialised with built-ins taken here, on objects without a prototype,
// so that nothing the page defines later (a toJSON or a setter on Object.prototype, a replaced
// JSON or Promise) is called with the key in reach.
const std::string_view CORE_PAGE_SCRIPT = R"JS((function (send, KEY) {
  'use strict';
  if (window.__SHELL__) return;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var PromiseOf = Promise;
  var create = Object.create;
  var freeze = Object.freeze;
  var defineProperty = Object.defineProperty;
  var isView = ArrayBuffer.isView;
  var ArrayBufferOf = ArrayBuffer;
  var Uint8ArrayOf = Uint8Array;
  var StringOf = String;
  var logError = console.error;
  var callbacks = create(null);
  var nextCallback = 1;

  function transformCallback(fn, once) {
    var id = nextCallback++;
    var entry = create(null);
    entry.fn = fn;
    entry.once = !!once;
    callbacks[id] = entry;
    return id;
  }

  function dispatchCallback(id, record) {
    var entry = callbacks[id];
    if (!entry) return;
    if (entry.once) delete callbacks[id];
    try { entry.fn(record); } catch (e) { logError(e); }
  }

  function byteList(data) {
    var bytes = data instanceof ArrayBufferOf ? new Uint8ArrayOf(data)
      : new Uint8ArrayOf(data.buffer, data.byteOffset, data.byteLength);
    var list = [];
    for (var i = 0; i < bytes.length; i++) list[i] = bytes[i];
    return list;
  }

  function invoke(cmd, args) {
    return new PromiseOf(function (resolve, reject) {
      var message = create(null);
      var text;
      try {
        message.cmd = StringOf(cmd);
        if (args instanceof ArrayBufferOf || isView(args)) {
          message.bytes = byteList(args);
        } else {
          message.args = args === undefined ? {} : args;
        }
        text = stringify(message);
      } catch (e) {
        reject(StringOf(e));
        return;
      }
      send(KEY, text, function (reply) {
        var answer;
        try { answer = parse(reply); } catch (e) { reject('the shell answered with unreadable text'); return; }
        if (answer.ok === true) resolve(answer.value === undefined ? null : answer.value);
        else reject(answer.error);
      });
    });
  }

  function listen(event, handler) {
    var id = transformCallback(handler);
    return invoke('plugin:event|listen', { event: event, target: { kind: 'Any' }, handler: id })
      .then(function (eventId) {
        return function () {
          delete callbacks[id];
          return invoke('plugin:event|unlisten', { event: event, eventId: eventId });
        };
      });
  }

  function Webview(label, windowLabel) {
    this.label = label;
    this.windowLabel = windowLabel;
  }
  Webview.prototype.hide = function () { return invoke('plugin:webview|webview_hide', { label: this.label }); };
  Webview.prototype.show = function () { return invoke('plugin:webview|webview_show', { label: this.label }); };
  Webview.prototype.setFocus = function () { return invoke('plugin:webview|set_webview_focus', { label: this.label }); };
  Webview.prototype.close = function () { return invoke('plugin:webview|webview_close', { label: this.label }); };
  Webview.prototype.setPosition = function (x, y) {
    return invoke('plugin:webview|set_webview_position', { label: this.label, value: { Logical: { x: x, y: y } } });
  };
  Webview.prototype.setSize = function (width, height) {
    return invoke('plugin:webview|set_webview_size',
      { label: this.label, value: { Logical: { width: width, height: height } } });
  };

  function getAllWebviews() {
    return invoke('plugin:webview|get_all_webviews', {}).then(function (list) {
      return list.map(function (w) { return new Webview(w.label, w.windowLabel); });
    });
  }

  var api = {
    core: { invoke: invoke, transformCallback: transformCallback },
    event: {
      listen: listen,
      emit: function (event, payload) { return invoke('plugin:event|emit', { event: event, payload: payload }); },
      emitTo: function (target, event, payload) {
        return invoke('plugin:event|emit_to', { target: target, event: event, payload: payload });
      }
    },
    webview: {
      Webview: Webview,
      getAllWebviews: getAllWebviews,
      getByLabel: function (label) {
        return getAllWebviews().then(function (all) {
          return all.find(function (w) { return w.label === label; }) || null;
        });
      }
    }
  };
  defineProperty(api.core, '__dispatch', { value: dispatchCallback });
  freeze(api.core);
  freeze(api.event);
  freeze(api.webview);
  defineProperty(window, '__SHELL__', { value: api, enumerable: false });
})
)JS";

// The dialog service: a message box, and alert/confirm through it in local pages only (the
// permission table grants the message box to local pages alone; in a remote page a replaced
// alert would be refused and vanish, so remote pages keep the engine's own).
const std::string_view DIALOG_PAGE_SCRIPT = R"JS((function () {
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
})();
)JS";

// The notification service: the page-level Notification interface through the shell.
const std::string_view NOTIFICATION_PAGE_SCRIPT = R"JS((function () {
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
})();
)JS";

}  // namespace orvane::shell
