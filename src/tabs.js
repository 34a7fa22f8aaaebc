// Adding, activating and closing tabs, and the strip in the toolbar that shows them.
import { arrowIcon, el } from './markup.js';
import { closeWebview, hideWebview } from './shell.js';
import { ignoreFailure } from './settle.js';
import { state } from './state.js';
import { activeTab, findTab, renderTabs, setTabStrip } from './tab_list.js';
import { setLoadedFlag, setLoading } from './viewport.js';
import { layoutTab, loadTabView, revealView, startPolling, stopPolling, submitTabUrl } from './views.js';

const DEFAULT_TAB_TITLE = '智能客服';
const NEW_TAB_TITLE = '新标签页';

export function newTabId() {
  if (globalThis.crypto && typeof globalThis.crypto.randomUUID === 'function') {
    return `tab-${globalThis.crypto.randomUUID()}`;
  }
  return `tab-${Date.now()}-${Math.random()}`;
}

export function hasBlankTab() {
  return state.openTabs.some((tab) => !tab.isDefault && !tab.urlLocked);
}

export async function addTab() {
  let tab;
  try {
    const isDefault = state.openTabs.length === 0;
    tab = {
      id: newTabId(),
      title: isDefault ? DEFAULT_TAB_TITLE : NEW_TAB_TITLE,
      url: isDefault ? state.currentDefaultUrl : '',
      view: null,
      isDefault,
      urlLocked: isDefault,
    };
    state.openTabs.push(tab);
    await activateTab(tab.id);
    renderTabs();
    setLoadedFlag();
  } catch (error) {
    console.error('创建标签页失败:', error);
    return;
  }
  if (!tab.isDefault) {
    return;
  }
  try {
    await loadTabView(tab, state.currentDefaultUrl);
    startPolling(tab);
  } catch (error) {
    setLoading(false);
    console.error('默认标签 Webview 创建失败:', error);
  }
}

export async function activateTab(id) {
  if (id === state.activeTabId) {
    return;
  }
  const previous = activeTab();
  if (previous && previous.view) {
    await ignoreFailure(hideWebview(previous.view));
  }
  state.activeTabId = id ?? null;
  const current = activeTab();
  if (current && current.view) {
    await layoutTab(current);
    await revealView(current.view);
  }
  renderTabs();
  setLoadedFlag();
}

// Takes a non-default tab out of the list; its web view is left alone.
export function removeTab(id) {
  const index = state.openTabs.findIndex((tab) => tab.id === id);
  if (index < 0 || state.openTabs[index].isDefault) {
    return undefined;
  }
  stopPolling(id);
  const [removed] = state.openTabs.splice(index, 1);
  setLoadedFlag();
  const neighbour = state.openTabs[index] ?? state.openTabs[index - 1];
  if (removed.id === state.activeTabId) {
    activateTab(neighbour ? neighbour.id : null).catch(() => {});
  } else {
    renderTabs();
  }
  return removed;
}

export async function closeTab(id) {
  const tab = findTab(id);
  if (!tab || tab.isDefault) {
    return;
  }
  if (tab.view) {
    await ignoreFailure(closeWebview(tab.view));
  }
  removeTab(id);
}

function renderTab(tab) {
  const active = tab.id === state.activeTabId;
  const element = el('div', { class: active ? 'tab active' : 'tab', 'data-tab-id': tab.id });
  if (active && !tab.urlLocked && !tab.isDefault) {
    const input = el('input', { type: 'text', class: 'tab-input', placeholder: '输入或粘贴链接' });
    input.value = tab.url || '';
    element.append(input, el('button', { type: 'button', class: 'tab-go', 'aria-label': '加载' }, [arrowIcon()]));
  } else {
    element.append(el('span', { class: 'tab-title' }, [tab.title || NEW_TAB_TITLE]));
  }
  if (!tab.isDefault) {
    element.append(el('button', { type: 'button', class: 'tab-close', 'aria-label': '关闭标签页' }, ['\u00d7']));
  }
  return element;
}

// Draws the strip from the list; the add button stays disabled while a blank tab exists.
function drawStrip() {
  state.els.tabList.replaceChildren(...state.openTabs.map(renderTab));
  state.els.addTab.disabled = hasBlankTab();
}

setTabStrip(drawStrip);

// One listener serves every tab of the strip.
export function onTabListClick(event) {
  const strip = state.els.tabList;
  const target = event.target instanceof Element ? event.target : null;
  if (!target || !strip.contains(target)) {
    return;
  }
  const within = (selector) => {
    const found = target.closest(selector);
    return found && strip.contains(found) ? found : null;
  };
  if (within('.tab-close')) {
    const tabElement = within('.tab[data-tab-id]');
    const tab = tabElement ? findTab(tabElement.getAttribute('data-tab-id')) : undefined;
    if (tab && !tab.isDefault) {
      closeTab(tab.id);
    }
    return;
  }
  if (within('.tab-go')) {
    const tabElement = within('.tab');
    const id = tabElement ? tabElement.getAttribute('data-tab-id') : null;
    const tab = id ? findTab(id) : undefined;
    if (!tab) {
      return;
    }
    const input = tabElement.querySelector('.tab-input');
    submitTabUrl(tab, input ? input.value : '');
    return;
  }
  const tabElement = within('.tab');
  if (tabElement) {
    activateTab(tabElement.getAttribute('data-tab-id')).catch(() => {});
  }
}
