// Whether the window takes input. While the worker searches for a puzzle it shows a
// busy cursor and takes no clicks and no keys, as a window does whose New blocks
// it; once the game has ended it takes nothing.
const busyCover = document.getElementById('busy');

export let busy = true;
export let ended = false;

export function setBusy(value) {
  busy = value;
  busyCover.hidden = !value;
}

export function end() {
  ended = true;
}
