// Start-up of the tab-strip page.
import { writeShellMarkup } from './markup.js';
import {
  checkNotificationPermission,
  installSendTestNotification,
  installTestNotify,
} from './notifications.js';
import { detectPlatform } from './platform.js';
import { listenInsertResult, listenQuickReply } from './quick_reply.js';
import {
  onSettingsKeydown,
  onSettingsOverlayClick,
  openSettings,
  readDefaultLoginUrl,
  resetSettings,
  saveSettings,
} from './settings.js';
import { initPageState, state } from './state.js';
import { addTab, onTabListClick } from './tabs.js';
import { listenReady, listenTabUrl, relayoutAll } from './views.js';

// No context menu over the toolbar (tab strip and round buttons); elsewhere the engine's own.
function onContextMenu(event) {
  if (event.target instanceof Element && event.target.closest('.toolbar')) {
    event.preventDefault();
  }
}

function start() {
  state.currentDefaultUrl = readDefaultLoginUrl();
  detectPlatform();

  const app = document.getElementById('app');
  if (!app) {
    throw new Error('根节点 #app 缺失');
  }
  writeShellMarkup(app);
  initPageState(app);
  const els = state.els;

  new ResizeObserver(() => relayoutAll()).observe(els.viewport);
  window.addEventListener('resize', () => relayoutAll());

  els.addTab.addEventListener('click', () => addTab());
  els.settingsBtn.addEventListener('click', () => openSettings());
  els.settingsSave.addEventListener('click', () => saveSettings());
  els.settingsReset.addEventListener('click', () => resetSettings());
  els.settingsModal.addEventListener('click', onSettingsOverlayClick);
  els.settingsUrlInput.addEventListener('keydown', onSettingsKeydown);

  installSendTestNotification();
  document.addEventListener('contextmenu', onContextMenu);
  els.tabList.addEventListener('click', onTabListClick);
  installTestNotify();

  console.log('🚀 应用初始化开始...');
  console.log('💡 在主窗口控制台执行: testNotify()');

  checkNotificationPermission();
  relayoutAll();
  listenReady();
  listenTabUrl();
  listenInsertResult();
  listenQuickReply();
  addTab();

  console.log('✅ 应用初始化完成');
}

start();
