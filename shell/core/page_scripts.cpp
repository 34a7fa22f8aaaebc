#include "core/page_scripts.h"

#include <nlohmann/json.hpp>

namespace orvane::shell {

// The core API. Calls travel as JSON text through the "orvane" script message handler and
// carry the per-run key; the host answers each with JSON text {ok, value} or {ok, error}.
// Built-ins that a page could replace later (JSON, Promise methods) are captured up front so
// that the key never passes through code the page controls.
const std::string_view CORE_PAGE_SCRIPT = R"JS((function () {
  'use strict';
  if (window.__SHELL__) return;
  // A pop-up that a tab page opened shares its opener's content manager in the engine; it is not
  // one of the shell's web views and gets no page API. Web views the shell creates have no opener.
  if (window.opener) return;
  var KEY = __ORVANE_CHANNEL_KEY__;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.orvane;
  var post = channel ? channel.postMessage.bind(channel) : null;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var callbacks = new Map();
  var nextCallback = 1;

  function transformCallback(fn, once) {
    var id = nextCallback++;
    callbacks.set(id, { fn: fn, once: !!once });
    return id;
  }

  function dispatchCallback(id, record) {
    var entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    try { entry.fn(record); } catch (e) { console.error(e); }
  }

  function invoke(cmd, args) {
    if (!post) return Promise.reject('the shell channel is not available');
    var message = { key: KEY, cmd: String(cmd) };
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      var bytes = new Uint8Array(args instanceof ArrayBuffer ? args : args.buffer);
      message.bytes = Array.prototype.slice.call(bytes);
    } else {
      message.args = args === undefined ? {} : args;
    }
    var text;
    try { text = stringify(message); } catch (e) { return Promise.reject(String(e)); }
    return post(text).then(function (reply) {
      var answer = parse(reply);
      if (answer.ok) return answer.value === undefined ? null : answer.value;
      throw answer.error;
    });
  }

  function listen(event, handler) {
    var id = transformCallback(handler);
    return invoke('plugin:event|listen', { event: event, target: { kind: 'Any' }, handler: id })
      .then(function (eventId) {
        return function () {
          callbacks.delete(id);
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
  Object.defineProperty(api.core, '__dispatch', { value: dispatchCallback });
  Object.freeze(api.core);
  Object.freeze(api.event);
  Object.freeze(api.webview);
  Object.defineProperty(window, '__SHELL__', { value: api, enumerable: false });
})();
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

std::string core_script_with_key(const std::string& key) {
    std::string script(CORE_PAGE_SCRIPT);
    const std::string quoted = nlohmann::json(key).dump();
    const auto at = script.find(CHANNEL_KEY_PLACEHOLDER);
    script.replace(at, CHANNEL_KEY_PLACEHOLDER.size(), quoted);
    return script;
}

}  // namespace orvane::shell
