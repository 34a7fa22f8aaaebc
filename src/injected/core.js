// The shell's core page API (global __SHELL__: calls, events, web view handles). The build turns
// this module into a function expression; the web-process extension calls it once in each new
// document of a declared page, before any script of the page, with the native send function and
// the per-run key. Neither ever leaves this closure. Each call is sent as the key and the JSON
// text {cmd, args} (or {cmd, bytes}) and answered once with JSON text {ok, value} or {ok, error}.
// The message is built and serialised with built-ins taken at the call of this function, on
// objects without a prototype, so that nothing the page defines later (a toJSON or a setter on
// Object.prototype, a replaced JSON or Promise) is called with the key in reach.
export default function shellCore(send, KEY) {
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
}
