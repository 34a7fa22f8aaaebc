// A stand-in for the host, installed into the page before its scripts run, under the shell's real
// page scripts (src/injected/core.js, dialog.js, notification.js): the fake gives the core script
// a native send function of the same shape as the web-process extension's, send(key, text,
// callback), answers each call's JSON text with JSON text {ok, value} or {ok, error} like the host
// does, and delivers events through __SHELL__.core.__dispatch as the host does. It records every
// call and console line in one timeline, and plays the tab pages: scripts evaluated in a tab web
// view run against that tab's simulated page, and what they emit is delivered with the tab's
// label as source.
//
// installFakeShell runs inside the browser: it must stay self-contained (no imports, no closures
// over Node). The configuration comes in the page address's "fake" query parameter, so that one
// browser page can be reused for many runs.

export const PAGE_KEY = 'page-test-key';

// The init script of a page under the fake host: the fake, then the shell's scripts in the order
// the extension injects them.
export function fakeShellScript(scripts) {
  return `(function () {
  var send = (${installFakeShell})(${JSON.stringify(PAGE_KEY)});
  if (send) (${scripts.core})(send, ${JSON.stringify(PAGE_KEY)});
})();
${scripts.dialog}
${scripts.notification}`;
}

// Sets up the fake host and returns the send function for the core script, or null when the
// page address carries no configuration.
function installFakeShell(pageKey) {
  const raw = new URLSearchParams(location.search).get('fake');
  if (raw === null) return null;
  const config = JSON.parse(raw);
  const clone = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));
  const describe = (value) => {
    if (value instanceof Error) return String(value);
    if (typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean' || value === null) {
      return value;
    }
    try {
      return clone(value);
    } catch {
      return String(value);
    }
  };

  const fake = {
    timeline: [],
    tabEmits: [],  // events that simulated tab pages emit: {label, event}
    webviews: [{ label: 'main', windowLabel: 'main' }],
    pages: {},
    nextId: 1,
    listeners: [],
    failures: { ...(config.failures || {}) },
    held: new Set(),
    pending: [],
    tabPage: { readyState: 'complete', title: '', shell: true, ...(config.tabPage || {}) },
    permissionGranted: config.permissionGranted === true,
    requestAnswer: config.requestAnswer || 'granted',
  };
  window.__fake = fake;

  for (const level of ['log', 'info', 'warn', 'error']) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      fake.timeline.push({ kind: 'console', level, args: args.map(describe) });
      original(...args);
    };
  }

  fake.fire = (event, payload, source) => {
    for (const listener of fake.listeners) {
      if (listener.event === event) {
        window.__SHELL__.core.__dispatch(listener.handler, { event, id: listener.id, payload: clone(payload), source: source ?? null });
      }
    }
  };

  // Runs a script in the simulated page of tab web view `label`.
  const runInTabPage = (label, js) => {
    const page = fake.pages[label];
    if (!page) return;
    const emit = (event, payload) => {
      fake.tabEmits.push({ label, event });
      queueMicrotask(() => fake.fire(event, payload, label));
      return Promise.resolve(null);
    };
    const win = page.shell ? { __SHELL__: { event: { emit } } } : {};
    const doc = { readyState: page.readyState, title: page.title, activeElement: null };
    try {
      new Function('window', 'document', 'location', js)(win, doc, { href: page.href });
    } catch (error) {
      fake.timeline.push({ kind: 'tab-page-error', label, message: String(error) });
    }
  };

  const answer = (cmd, args) => {
    const known = (label) => fake.webviews.some((view) => view.label === label);
    switch (cmd) {
      case 'plugin:event|listen': {
        const id = fake.nextId++;
        fake.listeners.push({ id, event: args.event, handler: args.handler });
        return id;
      }
      case 'create_tab_webview':
        if (known(args.label)) throw `a webview with label \`${args.label}\` already exists`;
        fake.webviews.push({ label: args.label, windowLabel: 'main' });
        fake.pages[args.label] = {
          href: args.url,
          title: fake.tabPage.title,
          readyState: fake.tabPage.readyState,
          shell: fake.tabPage.shell,
        };
        return null;
      case 'plugin:webview|get_all_webviews':
        return clone(fake.webviews);
      case 'plugin:webview|webview_close':
        fake.webviews = fake.webviews.filter((view) => view.label !== args.label);
        delete fake.pages[args.label];
        return null;
      case 'plugin:webview|webview_hide':
      case 'plugin:webview|webview_show':
      case 'plugin:webview|set_webview_focus':
      case 'plugin:webview|set_webview_position':
      case 'plugin:webview|set_webview_size':
      case 'plugin:dialog|message':
      case 'plugin:notification|notify':
        return null;
      case 'eval_in_webview':
        if (!known(args.label)) throw `webview ${args.label} not found`;
        runInTabPage(args.label, args.js);
        return null;
      case 'plugin:notification|is_permission_granted':
        return fake.permissionGranted;
      case 'plugin:notification|request_permission':
        return fake.requestAnswer;
      default:
        throw `Command ${cmd} not found`;
    }
  };

  const settle = (cmd, args, resolve, reject) => {
    if (Object.prototype.hasOwnProperty.call(fake.failures, cmd)) {
      reject(fake.failures[cmd]);
      return;
    }
    try {
      resolve(answer(cmd, args));
    } catch (error) {
      reject(error);
    }
  };

  // Calls of a held command wait until the test releases them.
  fake.hold = (cmd) => fake.held.add(cmd);
  fake.release = (cmd) => {
    fake.held.delete(cmd);
    const waiting = fake.pending.filter((call) => call.cmd === cmd);
    fake.pending = fake.pending.filter((call) => call.cmd !== cmd);
    for (const call of waiting) settle(call.cmd, call.args, call.resolve, call.reject);
  };

  // The extension's send(key, text, callback): the host reads {cmd, args} from the text and
  // answers once, later, with JSON text. A call without the key is dropped unanswered.
  const send = (callKey, text, callback) => {
    if (callKey !== pageKey) {
      fake.timeline.push({ kind: 'wrong-key' });
      return;
    }
    const { cmd, args } = JSON.parse(text);
    fake.timeline.push({ kind: 'invoke', cmd, args: clone(args) });
    const reply = (answer) => queueMicrotask(() => callback(JSON.stringify(answer)));
    const resolve = (value) => reply({ ok: true, value: value === undefined ? null : value });
    const reject = (error) => reply({ ok: false, error: String(error) });
    if (fake.held.has(cmd)) {
      fake.pending.push({ cmd, args, resolve, reject });
    } else {
      settle(cmd, args, resolve, reject);
    }
  };

  localStorage.clear();
  if (config.storage) {
    for (const [key, value] of Object.entries(config.storage)) localStorage.setItem(key, value);
  }
  for (const method of config.storageFails || []) {
    Storage.prototype[method] = () => {
      throw new DOMException('storage is not available', 'SecurityError');
    };
  }
  if (config.platform) {
    Object.defineProperty(Navigator.prototype, 'platform', { get: () => config.platform });
    Object.defineProperty(Navigator.prototype, 'userAgent', { get: () => config.userAgent || config.platform });
  }
  return send;
}
