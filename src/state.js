// Page-wide state shared by the tab, web view, settings and quick-reply modules.
export const state = {
  // The default login address in force (the default tab's address).
  currentDefaultUrl: '',
  // Tab records in strip order.
  openTabs: [],
  // Id of the active tab, or null before the first tab is activated.
  activeTabId: null,
  // Tab id -> repeating report timer.
  reportTimers: new Map(),
  // Tab id -> the address of the last report its page sent; a new load starts afresh.
  reportedHrefs: new Map(),
  // Labels whose readiness report has arrived and not yet been consumed by a wait.
  readyLabels: new Set(),
  // Element references, looked up once after the markup is written.
  els: null,
};

export function initPageState(root) {
  const byId = (id) => root.querySelector(`#${id}`);
  state.els = {
    viewport: byId('viewport'),
    viewportLoading: byId('viewport-loading'),
    tabList: byId('tab-list'),
    addTab: byId('add-tab'),
    settingsBtn: byId('settings-btn'),
    settingsModal: byId('settings-modal'),
    settingsUrlInput: byId('settings-url-input'),
    settingsSave: byId('settings-save'),
    settingsReset: byId('settings-reset'),
  };
  state.openTabs = [];
  state.activeTabId = null;
  state.reportTimers = new Map();
  state.reportedHrefs = new Map();
  state.readyLabels = new Set();
}
