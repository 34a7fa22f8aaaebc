// A stand-in for the host, installed into the page before its scripts run. It answers every
// command like the host does, records every call and console line in one timeline, and plays
// the tab pages: scripts evaluated in a tab web view run against that tab's simulated page, and
// what they emit is delivered with the tab's label as source.
//
// Runs inside the browser: it must stay self-contained (no imports, no closures over Node).
// The configuration comes in the page address's "fake" query parameter, so that one browser page
// can be reused for many runs.
export function installFakeShell() {
  const raw = new URLSearchParams(location.search).get('fake');
  if (raw === null) return;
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
    callbacks: new Map(),
    nextId: 1,
    listeners: [],
    failures: { ...(config.failures || {}) },
    held: new Set(),
    pending: [],
    tabPage: { readyState: 'complete', title: '', shell: true, ...(config.tabPage || {}) },
    permission: config.permission || 'default',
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
        const handler = fake.callbacks.get(listener.handler);
        if (handler) handler({ event, id: listener.id, payload: clone(payload), source });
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

  const invoke = (cmd, args = {}) => {
    fake.timeline.push({ kind: 'invoke', cmd, args: clone(args) });
    return new Promise((resolve, reject) => {
      if (fake.held.has(cmd)) {
        fake.pending.push({ cmd, args, resolve, reject });
      } else {
        settle(cmd, args, resolve, reject);
      }
    });
  };

  const transformCallback = (fn) => {
    const id = fake.nextId++;
    fake.callbacks.set(id, fn);
    return id;
  };

  window.__SHELL__ = {
    core: { invoke, transformCallback },
    event: {
      listen: (event, handler) =>
        invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: transformCallback(handler) }),
      emit: (event, payload) => invoke('plugin:event|emit', { event, payload }),
    },
  };

  class FakeNotification {
    constructor(title, options = {}) {
      invoke('plugin:notification|notify', { options: { ...options, title } });
    }
    static get permission() {
      return fake.permission;
    }
    static set permission(_value) {
      throw new Error('Readonly property');
    }
    static async requestPermission() {
      const answer = await invoke('plugin:notification|request_permission');
      fake.permission = answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer;
      return answer;
    }
  }
  Object.defineProperty(window, 'Notification', { value: FakeNotification, writable: true, configurable: true });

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
}
