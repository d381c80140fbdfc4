// A player in another tab or app learns that it is their turn: the tab's title says so while
// the tab is hidden, and, with the player's permission, a system notification the moment the
// turn comes. The permission is asked when the player first waits for the friend's roll,
// never as the page loads.
'use strict';

(function () {
  const caption = document.title;
  let wasYours = false;
  let asked = false;

  function notify(text) {
    if (typeof Notification !== 'function' || Notification.permission !== 'granted') return;
    try {
      const notice = new Notification(text, { tag: 'mox-turn', lang: 'de', icon: 'mox-128.png' });
      notice.onclick = () => {
        window.focus();
        notice.close();
      };
    } catch (error) {
      // Some browsers (Chrome on Android) show notifications only through a service worker.
      if (navigator.serviceWorker) {
        navigator.serviceWorker.ready.then((worker) => worker.showNotification(text, { tag: 'mox-turn', lang: 'de' }))
          .catch(() => {});
      }
    }
  }

  window.MoxTurnNotice = {
    // Called whenever the session changes; yours: whether it is this player's turn now.
    show(yours, text, titlePrefix) {
      const hidden = document.visibilityState === 'hidden';
      document.title = yours && hidden ? titlePrefix + caption : caption;
      if (yours && !wasYours && hidden) notify(text);
      wasYours = yours;
    },
    // The player has just rolled and now waits for the friend: the moment to ask, once.
    ask() {
      if (asked || typeof Notification !== 'function' || Notification.permission !== 'default') return;
      asked = true;
      Promise.resolve(Notification.requestPermission()).catch(() => {});
    },
  };
})();
