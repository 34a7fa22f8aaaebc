// The initialisation script of every tab web view, run at document start in the top frame after
// the shell's own scripts. It re-sources same-origin audio and video files through object URLs
// of data the page fetched itself, and remembers in window.__qjLastEditable the editable element
// that last took the focus, for quick-reply insertion.
import { isEditable } from './is_editable.js';

export default function mediaFix() {
  'use strict';
  if (window.__mediaFixInstalled) return;
  window.__mediaFixInstalled = true;

  var MEDIA_EXT = /\.(mp4|webm|mov|m4v|ogv|ogg|mp3|wav|m4a|aac|flac)(\?|$)/i;
  var handled = new WeakSet();
  var inFlight = new WeakSet();

  function isSameOriginMedia(address) {
    var resolved;
    try {
      resolved = new URL(address, location.href);
    } catch (e) {
      return false;
    }
    // An opaque origin reads "null" and is never the same as another one.
    if (resolved.origin === 'null' || resolved.origin !== location.origin) return false;
    return MEDIA_EXT.test(resolved.pathname);
  }

  function isMediaTag(tag) {
    return tag === 'VIDEO' || tag === 'AUDIO' || tag === 'SOURCE';
  }

  function reloadMedia(element) {
    var tag = element.tagName;
    if (tag === 'VIDEO' || tag === 'AUDIO') {
      element.load();
    } else if (tag === 'SOURCE') {
      // A source's new address only counts when its media element selects again.
      var parent = element.parentElement;
      if (parent && (parent.tagName === 'VIDEO' || parent.tagName === 'AUDIO')) parent.load();
    }
  }

  function fixMediaSource(element) {
    var src = element.getAttribute('src');
    if (!src || !isSameOriginMedia(src)) return;
    if (handled.has(element) || inFlight.has(element)) return;
    inFlight.add(element);
    var pending;
    try {
      pending = fetch(new URL(src, location.href).href);
    } catch (e) {
      inFlight.delete(element);
      return;
    }
    Promise.resolve(pending)
      .then(function (response) {
        if (response.status < 200 || response.status > 299) throw new Error('status ' + response.status);
        return response.blob();
      })
      .then(function (blob) {
        handled.add(element);
        element.setAttribute('src', URL.createObjectURL(blob));
        reloadMedia(element);
      })
      .catch(function () {})
      .then(function () {
        inFlight.delete(element);
      });
  }

  function scan(root) {
    try {
      var list = (root || document).querySelectorAll('video, audio, source');
      for (var i = 0; i < list.length; i++) fixMediaSource(list[i]);
    } catch (e) {}
  }

  document.addEventListener('error', function (event) {
    var target = event.target;
    if (target && target.nodeType === 1 && isMediaTag(target.tagName)) fixMediaSource(target);
  }, true);

  var observer = new MutationObserver(function (records) {
    for (var r = 0; r < records.length; r++) {
      var record = records[r];
      if (record.type === 'childList') {
        for (var n = 0; n < record.addedNodes.length; n++) {
          var node = record.addedNodes[n];
          if (node.nodeType !== 1) continue;
          if (isMediaTag(node.tagName)) fixMediaSource(node);
          else scan(node);
        }
      } else if (record.type === 'attributes' && record.target.nodeType === 1) {
        fixMediaSource(record.target);
      }
    }
  });
  // At document start there is no root element yet; observing the document itself also
  // covers the root element once the parser inserts it.
  observer.observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ['src'] });

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', function () { scan(); });
  } else {
    scan();
  }

  window.__qjLastEditable = null;
  document.addEventListener('focusin', function (event) {
    if (isEditable(event.target)) window.__qjLastEditable = event.target;
  }, true);
  document.addEventListener('DOMContentLoaded', function () {
    var active = document.activeElement;
    if (isEditable(active)) window.__qjLastEditable = active;
  });
}
