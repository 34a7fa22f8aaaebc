// The default login address: its stored value and the settings dialog that changes it.
import { normalizeUrl } from './addresses.js';
import { DEFAULT_LOGIN_URL, DEFAULT_LOGIN_URL_KEY } from './defaults.js';
import { hideWebview, messageBox } from './shell.js';
import { ignoreFailure } from './settle.js';
import { isSettingsOpen, setSettingsOpening } from './settings_state.js';
import { state } from './state.js';
import { activeTab } from './tab_list.js';
import { layoutTab, reloadTab, revealView } from './views.js';

export { DEFAULT_LOGIN_URL };

export function readDefaultLoginUrl() {
  try {
    const stored = window.localStorage.getItem(DEFAULT_LOGIN_URL_KEY);
    const trimmed = typeof stored === 'string' ? stored.trim() : '';
    return trimmed || DEFAULT_LOGIN_URL;
  } catch {
    return DEFAULT_LOGIN_URL;
  }
}

// Tab web views lie over the page and would cover the dialog, so all are hidden while it is open.
export async function hideAllViews() {
  const withViews = state.openTabs.filter((tab) => tab.view);
  await Promise.all(withViews.map((tab) => ignoreFailure(hideWebview(tab.view))));
}

export async function showActiveView() {
  const tab = activeTab();
  // A save or reset can end after the dialog was opened again; it stays on top until closed.
  if (!tab || !tab.view || isSettingsOpen()) {
    return;
  }
  await layoutTab(tab);
  await revealView(tab.view);
}

export async function openSettings() {
  const { settingsModal, settingsUrlInput } = state.els;
  settingsUrlInput.value = state.currentDefaultUrl;
  setSettingsOpening(true);
  await hideAllViews();
  setSettingsOpening(false);
  settingsModal.classList.add('open');
  settingsModal.setAttribute('aria-hidden', 'false');
  settingsUrlInput.focus();
  settingsUrlInput.select();
}

export function closeSettings() {
  state.els.settingsModal.classList.remove('open');
  state.els.settingsModal.setAttribute('aria-hidden', 'true');
}

export function cancelSettings() {
  closeSettings();
  return showActiveView();
}

export async function reloadDefaultTab(url) {
  const tab = state.openTabs.find((candidate) => candidate.isDefault);
  if (!tab) {
    return;
  }
  tab.url = url;
  try {
    await reloadTab(tab, url);
  } catch (error) {
    console.error('重载默认标签失败:', error);
  }
}

export async function saveSettings() {
  const address = normalizeUrl(state.els.settingsUrlInput.value);
  if (!address) {
    await messageBox('请输入合法的网址', '提示', 'warning');
    return;
  }
  state.currentDefaultUrl = address;
  try {
    window.localStorage.setItem(DEFAULT_LOGIN_URL_KEY, address);
  } catch (error) {
    console.warn('保存默认登录地址失败:', error);
  }
  closeSettings();
  await reloadDefaultTab(address);
  await showActiveView();
}

export async function resetSettings() {
  state.currentDefaultUrl = DEFAULT_LOGIN_URL;
  try {
    window.localStorage.removeItem(DEFAULT_LOGIN_URL_KEY);
  } catch (error) {
    console.warn('重置默认登录地址失败:', error);
  }
  closeSettings();
  await reloadDefaultTab(DEFAULT_LOGIN_URL);
  await showActiveView();
}

export function onSettingsKeydown(event) {
  // Enter that confirms an input-method composition belongs to the input method.
  if (event.isComposing) {
    return;
  }
  if (event.key === 'Enter') {
    event.preventDefault();
    saveSettings();
  } else if (event.key === 'Escape') {
    cancelSettings();
  }
}

export function onSettingsOverlayClick(event) {
  if (event.target === state.els.settingsModal) {
    cancelSettings();
  }
}
