// Offline after one visit: the service worker keeps this version of the site, with
// the one build this page runs, as the game's worker says once it has started (it
// falls back to the single-thread build where the threaded one cannot run). A
// returning visit asks for a new version once its board is out (browsers do not
// always look on their own); that version installs and waits until every page of
// this one is closed, so the game on the board is never reloaded or handed to
// another version's files.
//
// `started` resolves with whether the game runs threads.
export function registerServiceWorker(started) {
  if (!('serviceWorker' in navigator))
    return;
  const returning = navigator.serviceWorker.controller !== null;
  started.then((threads) => navigator.serviceWorker.register(
    'sw.js?build=' + (threads ? 'mt' : 'st'))).then((registration) => {
    if (returning)
      return registration.update();
  }).catch(() => {});
}
