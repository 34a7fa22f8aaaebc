// The life of a tab's web view on the page's side: creating it over the viewport, waiting until
// its page is ready, showing, laying out, reloading it, and following its address and title.
import { normalizeUrl, titleFromUrl } from './addresses.js';
import {
  closeWebview,
  createTabWebview,
  evalInWebview,
  findWebview,
  focusWebview,
  hideWebview,
  listen,
  messageBox,
  moveWebview,
  resizeWebview,
  showWebview,
} from './shell.js';
import { settingsHoldViews } from './settings_state.js';
import { ignoreFailure, sleep } from './settle.js';
import { state } from './state.js';
import { readyScript, reportScript } from './tab_scripts.js';
import { renderTabs } from './tab_list.js';
import { setLoading, viewportRect } from './viewport.js';

export const READY_FIRST_PROBE_MS = 150;
export const READY_PROBE_INTERVAL_MS = 200;
export const READY_TIMEOUT_MS = 12000;
export const TAB_REPORT_INTERVAL_MS = 1500;
export const FALLBACK_VIEW_WIDTH = 1280;
export const FALLBACK_VIEW_HEIGHT = 720;

// A load whose tab was closed while its web view was being created. The web view has been
// closed again; callers end quietly.
export class TabClosedError extends Error {
  constructor(label) {
    super(`tab ${label} was closed while its web view was created`);
    this.name = 'TabClosedError';
  }
}

function isOpen(tab) {
  return state.openTabs.includes(tab);
}

function isActive(tab) {
  return tab.id === state.activeTabId;
}

export async function layoutTab(tab) {
  if (!tab.view) {
    return;
  }
  const rect = viewportRect();
  await moveWebview(tab.view, rect.x, rect.y);
  await resizeWebview(tab.view, rect.width, rect.height);
}

// Starts a layout per tab, hidden ones included, without waiting; a rejected move or size
// surfaces on the console only.
export function relayoutAll() {
  for (const tab of state.openTabs) {
    layoutTab(tab);
  }
}

export function evalInView(view, script) {
  return evalInWebview(view.label, script);
}

export async function createTabView(label, address) {
  const rect = viewportRect();
  await createTabWebview({
    label,
    url: address,
    x: rect.x,
    y: rect.y,
    width: rect.width || FALLBACK_VIEW_WIDTH,
    height: rect.height || FALLBACK_VIEW_HEIGHT,
  });
  const view = await findWebview(label);
  if (!view) {
    throw new Error(`webview ${label} not found after creation`);
  }
  ignoreFailure(hideWebview(view));
  return view;
}

export async function loadTabView(tab, address) {
  const wasActive = isActive(tab);
  const view = await createTabView(tab.id, address);
  if (!isOpen(tab)) {
    await ignoreFailure(closeWebview(view));
    throw new TabClosedError(tab.id);
  }
  tab.view = view;
  if (!wasActive) {
    ignoreFailure(hideWebview(view));
    return;
  }
  setLoading(true);
  try {
    await layoutTab(tab);
    await waitForReady(view, READY_TIMEOUT_MS);
  } finally {
    setLoading(false);
  }
  if (isActive(tab)) {
    await revealView(view);
  }
}

// Shows a web view, then gives it the focus; failures are ignored. Neither happens once the
// settings dialog has started to open, also when it starts while the view is being shown.
export async function revealView(view) {
  if (settingsHoldViews()) {
    return;
  }
  await ignoreFailure(showWebview(view));
  if (settingsHoldViews()) {
    return;
  }
  await ignoreFailure(focusWebview(view));
}

// Probes the tab page until its readiness report has arrived or `limit` ms have passed since
// the start, checking after each probe has been answered. Never fails.
export async function waitForReady(view, limit) {
  const start = Date.now();
  // A report that the previous page under this label sent after its own wait had ended must
  // not end this wait before the new page has loaded.
  state.readyLabels.delete(view.label);
  await sleep(READY_FIRST_PROBE_MS);
  for (;;) {
    await ignoreFailure(evalInView(view, readyScript(view.label)));
    if (state.readyLabels.has(view.label) || Date.now() - start >= limit) {
      state.readyLabels.delete(view.label);
      return;
    }
    await sleep(READY_PROBE_INTERVAL_MS);
  }
}

function payloadLabel(record) {
  const payload = record && record.payload;
  return payload && typeof payload.label === 'string' ? payload.label : '';
}

// A tab page reports only for itself: the emitting web view must bear the reported label.
function fromOwnView(record, label) {
  return label !== '' && record.source === label;
}

export function listenReady() {
  return listen('qj-webview-ready', (record) => {
    const label = payloadLabel(record);
    if (fromOwnView(record, label)) {
      state.readyLabels.add(label);
    }
  });
}

export function stopPolling(id) {
  state.reportedHrefs.delete(id);
  const timer = state.reportTimers.get(id);
  if (timer !== undefined) {
    clearInterval(timer);
    state.reportTimers.delete(id);
  }
}

export function startPolling(tab) {
  stopPolling(tab.id);
  state.reportTimers.set(
    tab.id,
    setInterval(() => reportTabUrl(tab), TAB_REPORT_INTERVAL_MS),
  );
  reportTabUrl(tab);
}

// The tab page sends its report only when it would change something: when its address is not
// the tab's (the default tab, whose reports change nothing, when it has moved since its last
// report). Idle tabs then cost one evaluation per period and no event.
export async function reportTabUrl(tab) {
  if (tab.view) {
    const known = tab.isDefault ? state.reportedHrefs.get(tab.id) ?? null : tab.url;
    await ignoreFailure(evalInView(tab.view, reportScript(tab.id, known)));
  }
}

export function listenTabUrl() {
  return listen('qj-tab-url', (record) => {
    const label = payloadLabel(record);
    if (!fromOwnView(record, label)) {
      return;
    }
    const tab = state.openTabs.find((candidate) => candidate.id === label);
    const { href, title } = record.payload;
    if (tab && typeof href === 'string' && href !== '') {
      if (state.reportTimers.has(tab.id)) {
        state.reportedHrefs.set(tab.id, href);
      }
      updateTabUrl(tab, href, typeof title === 'string' ? title : undefined);
    }
  });
}

export function updateTabUrl(tab, address, title) {
  if (tab.isDefault || !address || address === tab.url) {
    return;
  }
  tab.url = address;
  const trimmed = typeof title === 'string' ? title.trim() : '';
  const position = state.openTabs.indexOf(tab) + 1 || 1;
  tab.title = trimmed || titleFromUrl(address, position);
  renderTabs();
}

export async function reloadTab(tab, address) {
  stopPolling(tab.id);
  if (tab.view) {
    const old = tab.view;
    await ignoreFailure(hideWebview(old));
    await ignoreFailure(closeWebview(old));
    tab.view = null;
  }
  updateTabUrl(tab, address);
  await loadTabView(tab, address);
  if (isOpen(tab)) {
    startPolling(tab);
  }
}

export async function submitTabUrl(tab, text) {
  const address = normalizeUrl(text);
  if (!address) {
    await ignoreFailure(messageBox('请输入合法的网址', '提示', 'warning'));
    return;
  }
  try {
    await reloadTab(tab, address);
    tab.url = address;
    tab.urlLocked = true;
    renderTabs();
  } catch (error) {
    if (error instanceof TabClosedError) {
      return;
    }
    console.error('加载URL失败:', error);
    await ignoreFailure(messageBox('页面加载失败，请检查网址。', '错误', 'error'));
  }
}
