// The window's parts, as build.js makes them from the definition the worker hands
// over: what the other modules draw into and move the focus among.
export const parts = {
  definition: null,
  win: document.getElementById('window'),
  client: document.getElementById('client'),
  controls: new Map(), // name -> element
  fields: [],          // [row * 6 + column] -> {shape, caption, row}
  board: null,
  tabStops: [],        // buttons in tab order
};
