// The page: builds the window from the definition that the game's worker hands
// over, draws the state the worker sends and routes the player's events to it.
// It decides nothing about the game.
'use strict';

(() => {
  // test-only {
  // The test site's page, opened with ?test (and a fixed seed): a hook to read the
  // puzzle. The site that ships has no such lines.
  const params = new URLSearchParams(location.search);
  const testing = params.has('test');
  // } test-only
  const kEndedText = 'Tallimo has ended.';
  const kRestartText = 'Start a new game';

  const stage = document.getElementById('stage');
  const win = document.getElementById('window');
  const menuBar = document.getElementById('mMenu');
  const client = document.getElementById('client');
  const busyCover = document.getElementById('busy');
  const box = document.getElementById('box');
  const boxTitle = document.getElementById('boxTitle');
  const boxText = document.getElementById('boxText');
  const boxOk = document.getElementById('boxOk');

  let workerScript = 'worker.js';
  // test-only {
  // ?plain: New over plain workers on an isolated page too, to compare the two.
  if (testing && params.has('plain'))
    workerScript += '?plain';
  // } test-only
  const worker = new Worker(workerScript);
  let definition = null;
  let busy = true;
  let ended = false;
  const controls = new Map(); // name -> element
  const fields = [];          // [row * 6 + column] -> {shape, caption}
  const menuItems = new Map(); // name -> element
  const tabStops = [];        // buttons in tab order

  // Every request carries an id, which its answer names; the worker answers in order.
  let nextId = 1;
  const pending = new Map();
  function request(message) {
    const id = nextId++;
    worker.postMessage({...message, id});
    return new Promise((resolve, reject) => pending.set(id, {resolve, reject}));
  }
  worker.onmessage = (event) => {
    const answer = event.data;
    const waiting = pending.get(answer.id);
    if (!waiting)
      return;
    pending.delete(answer.id);
    if (answer.error)
      waiting.reject(new Error(answer.error));
    else
      waiting.resolve(answer);
  };

  // While the worker searches for a puzzle the window shows a busy cursor and takes
  // no clicks and no keys, as a window does whose New blocks it.
  function setBusy(value) {
    busy = value;
    busyCover.hidden = !value;
  }

  function element(tag, className, parent) {
    const node = document.createElement(tag);
    if (className)
      node.className = className;
    if (parent)
      parent.appendChild(node);
    return node;
  }

  function place(node, box) {
    node.style.left = box.left + 'px';
    node.style.top = box.top + 'px';
    node.style.width = box.width + 'px';
    node.style.height = box.height + 'px';
  }

  // ---- The window, from its definition ----

  function buildWindow() {
    const w = definition.window;
    document.title = w.title;
    win.style.width = w.width + 'px';
    win.style.height = (w.menuHeight + w.clientHeight) + 'px';
    menuBar.style.height = w.menuHeight + 'px';
    client.style.width = w.width + 'px';
    client.style.height = w.clientHeight + 'px';
    client.style.fontSize = w.fontHeight + 'px';
    buildMenu();
    for (const control of definition.controls) {
      if (control.name === definition.boardBefore)
        buildBoard();
      buildControl(control);
    }
    tabStops.sort((a, b) => a.tabOrder - b.tabOrder);
  }

  function buildControl(control) {
    let node;
    if (control.kind === 'button') {
      node = element('button', 'button', client);
      node.type = 'button';
      node.textContent = control.text;
      // Only the tab order's buttons are tab stops; the others take focus when clicked.
      node.tabIndex = control.tabOrder >= 0 ? control.tabOrder + 1 : -1;
      if (control.tabOrder >= 0)
        tabStops.push({node, tabOrder: control.tabOrder});
      node.addEventListener('click', () => buttonClick(control.name));
    } else {
      node = element('div', control.kind, client);
      node.textContent = control.text;
      if (control.kind === 'memo') {
        node.style.background = definition.window.memoColor;
        node.setAttribute('role', 'textbox');
        node.setAttribute('aria-multiline', 'true');
        node.setAttribute('aria-readonly', 'true');
      }
    }
    node.id = control.name;
    place(node, control.box);
    node.style.fontSize = control.fontHeight + 'px';
    node.style.fontWeight = control.bold ? 'bold' : 'normal';
    controls.set(control.name, node);
  }

  // The board is a grid of six rows of six cells; each cell is a field's square,
  // named for a screen reader with the field's place and content, and holds its
  // caption.
  function buildBoard() {
    const board = element('div', 'board', client);
    board.id = 'board';
    board.setAttribute('role', 'grid');
    board.setAttribute('aria-readonly', 'true');
    board.setAttribute('aria-label', definition.window.title);
    let row = null;
    for (const field of definition.fields) {
      if (field.column === 0) {
        row = element('div', 'row', board);
        row.setAttribute('role', 'row');
      }
      const shape = element('div', 'shape', row);
      shape.id = field.shape;
      shape.setAttribute('role', 'gridcell');
      place(shape, field.shapeBox);
      const caption = element('div', 'caption', shape);
      caption.id = field.caption;
      caption.setAttribute('aria-hidden', 'true');
      caption.textContent = definition.caption.text;
      caption.style.fontSize = definition.caption.fontHeight + 'px';
      // The caption sits at its own place in the window, inside its square's outline.
      caption.style.left = (field.captionBox.left - field.shapeBox.left - 1) + 'px';
      caption.style.top = (field.captionBox.top - field.shapeBox.top - 1) + 'px';
      caption.style.width = field.captionBox.width + 'px';
      caption.style.height = field.captionBox.height + 'px';
      shape.addEventListener('click', (event) => {
        // The caption takes the click, as in the window. A screen reader's click on
        // the cell itself (a click without a pointer, detail 0) counts as one too.
        if (event.target === caption || event.detail === 0)
          fieldClick(field.row, field.column);
      });
      fields.push({shape, caption, row});
    }
  }

  // The menu bar's menus open on a click, and on hovering once one is open; an
  // item's click closes the menu and runs its command.
  function buildMenu() {
    let menu = null;
    let submenu = null;
    let openMenu = null;
    const closeAll = () => {
      for (const open of menuBar.querySelectorAll('.open'))
        open.classList.remove('open');
      for (const popup of menuBar.querySelectorAll('.popup'))
        popup.hidden = true;
      for (const title of menuBar.querySelectorAll('.menu-title'))
        title.setAttribute('aria-expanded', 'false');
      openMenu = null;
    };
    const open = (menuNode) => {
      closeAll();
      menuNode.classList.add('open');
      menuNode.querySelector('.popup').hidden = false;
      menuNode.querySelector('.menu-title').setAttribute('aria-expanded', 'true');
      openMenu = menuNode;
    };
    for (const item of definition.menu) {
      if (item.depth === 0) {
        menu = element('div', 'menu', menuBar);
        const title = element('button', 'menu-title', menu);
        title.type = 'button';
        title.id = item.name;
        title.tabIndex = -1;
        title.textContent = item.caption;
        title.setAttribute('role', 'menuitem');
        title.setAttribute('aria-haspopup', 'menu');
        title.setAttribute('aria-expanded', 'false');
        const popup = element('ul', 'popup', menu);
        popup.setAttribute('role', 'menu');
        popup.setAttribute('aria-label', item.caption);
        popup.hidden = true;
        const thisMenu = menu;
        title.addEventListener('click', (event) => {
          event.stopPropagation();
          if (openMenu === thisMenu)
            closeAll();
          else
            open(thisMenu);
        });
        title.addEventListener('mouseenter', () => {
          if (openMenu && openMenu !== thisMenu)
            open(thisMenu);
        });
        submenu = null;
        continue;
      }
      const parent = item.depth === 1 ? menu.querySelector(':scope > .popup')
                                      : submenu.querySelector(':scope > .popup');
      const node = element('li', item.separator ? 'separator' : 'item', parent);
      node.id = item.name;
      menuItems.set(item.name, node);
      if (item.separator) {
        node.setAttribute('role', 'separator');
        continue;
      }
      node.tabIndex = -1;
      element('span', 'check', node).textContent = '\u2713';
      element('span', 'label', node).textContent = item.caption;
      node.setAttribute('role', item.checkable ? 'menuitemcheckbox' : 'menuitem');
      const hasSubmenu = item.depth === 1 && isSubmenu(item);
      if (hasSubmenu) {
        submenu = node;
        node.classList.add('submenu');
        node.setAttribute('aria-haspopup', 'menu');
        element('span', 'submenu-arrow', node).textContent = '\u25B8';
        const popup = element('ul', 'popup', node);
        popup.setAttribute('role', 'menu');
        popup.setAttribute('aria-label', item.caption);
        popup.hidden = true;
        const showSub = (show) => {
          for (const other of parent.querySelectorAll(':scope > .submenu')) {
            other.classList.toggle('open', show && other === node);
            other.querySelector(':scope > .popup').hidden = !(show && other === node);
          }
        };
        node.addEventListener('mouseenter', () => showSub(true));
        node.addEventListener('click', (event) => {
          if (event.target.closest('.popup') === popup)
            return;
          event.stopPropagation();
          showSub(true);
        });
        continue;
      }
      if (item.depth === 1) {
        node.addEventListener('mouseenter', () => {
          for (const other of parent.querySelectorAll(':scope > .submenu')) {
            other.classList.remove('open');
            other.querySelector(':scope > .popup').hidden = true;
          }
        });
      }
      node.addEventListener('click', (event) => {
        event.stopPropagation();
        closeAll();
        menuClick(item.name);
      });
    }
    document.addEventListener('click', closeAll);
    // A menu takes no focus: it stays where it was, on a button of the window.
    menuBar.addEventListener('mousedown', (event) => event.preventDefault());
    document.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && openMenu)
        closeAll();
    });
  }

  // A menu entry opens a submenu when the next entry lies deeper.
  function isSubmenu(item) {
    const index = definition.menu.indexOf(item);
    const next = definition.menu[index + 1];
    return next !== undefined && next.depth > item.depth;
  }

  // ---- Drawing the state ----

  function draw(state) {
    state.fields.forEach((field, index) => {
      const {shape, caption} = fields[index];
      shape.hidden = !field.shapeVisible;
      shape.style.background = field.fill;
      caption.hidden = !field.captionVisible;
      if (caption.textContent !== field.text)
        caption.textContent = field.text;
      caption.style.color = field.color;
      shape.setAttribute('aria-label', field.name);
    });
    // A row of hidden fields is no row of the board.
    for (const row of new Set(fields.map((f) => f.row)))
      row.hidden = fields.every((f) => f.row !== row || f.shape.hidden);
    const focused = document.activeElement;
    for (const [name, enabled] of Object.entries(state.enabled))
      controls.get(name).disabled = !enabled;
    // A button disabled while it has the focus hands it on along the tab order, as the
    // window's toolkit does (Done, after its verdict, to the 1 button).
    if (focused && focused.disabled)
      focusNextStop(focused, 1);
    for (const [name, checked] of Object.entries(state.checked))
      menuItems.get(name).setAttribute('aria-checked', String(checked));
    // test-only {
    if (testing)
      window.tallimoTest.state = state;
    // } test-only
  }

  // ---- Events ----

  // Handlers still running, for tests that wait until the page is idle; one that
  // waits for a box to be closed counts only once the box is closed.
  let running = 0;
  let played = false; // whether the player has done anything yet
  function tracked(handler) {
    return async (...args) => {
      played = true;
      ++running;
      try {
        return await handler(...args);
      } finally {
        --running;
      }
    };
  }

  async function send(message) {
    const answer = await request(message);
    draw(answer.state);
    return answer;
  }

  const menuClick = tracked(async (name) => {
    if (busy || ended)
      return;
    if (name === 'mPuzzleNew')
      return newPuzzle();
    if (name === 'mPuzzleExit')
      return exitGame();
    if (name === 'mHelpCopyright')
      return showBox(definition.window.title, definition.texts.copyright);
    if (name === 'mHelpAbout')
      return showBox(definition.texts.aboutTitle, definition.texts.about);
    if (name === 'mHelpWebsite')
      return void window.open(definition.texts.websiteUrl, '_blank', 'noopener');
    return send({type: 'command', name});
  });

  async function newPuzzle() {
    const focused = document.activeElement;
    setBusy(true);
    try {
      await send({type: 'command', name: 'mPuzzleNew'});
    } finally {
      setBusy(false);
      if (focused && focused !== document.body)
        focused.focus();
    }
  }

  const buttonClick = tracked(async (name) => {
    if (busy || ended)
      return;
    if (name !== 'btDone')
      return send({type: 'command', name});
    const answer = await send({type: 'done'});
    if (!answer.verdict)
      return;
    await showBox(definition.window.title, answer.verdict);
    // The commands switch only once the box is closed.
    await send({type: 'doneClosed'});
  });

  const fieldClick = tracked(async (r, c) => {
    if (busy || ended)
      return;
    await send({type: 'field', r, c});
  });

  // An information box: modal, closed by OK, Enter, Space or Escape; focus goes back
  // to where it was.
  function showBox(title, text) {
    const focused = document.activeElement;
    boxTitle.textContent = title;
    boxText.textContent = text.replaceAll('\r\n', '\n');
    return new Promise((resolve) => {
      const closed = () => {
        box.removeEventListener('close', closed);
        if (focused && focused !== document.body)
          focused.focus();
        resolve();
      };
      box.addEventListener('close', closed);
      box.showModal();
      boxOk.focus();
    });
  }
  boxOk.addEventListener('click', () => box.close());
  box.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      box.close();
    } else if (event.key === 'Tab') {
      event.preventDefault();
      boxOk.focus();
    }
  });

  // A page may close only a window that a script opened; anywhere else the game ends
  // in its page and offers a new one.
  function exitGame() {
    window.close();
    ended = true;
    worker.terminate();
    win.hidden = true;
    document.getElementById('endedText').textContent = kEndedText;
    const restart = document.getElementById('restart');
    restart.textContent = kRestartText;
    restart.addEventListener('click', () => location.reload());
    document.getElementById('ended').hidden = false;
    restart.focus();
  }

  // Tab and Shift+Tab go round the tab order's enabled buttons, as in the window;
  // Enter does not press a button, keys do nothing while New runs.
  document.addEventListener('keydown', (event) => {
    if (box.open || ended)
      return;
    if (busy) {
      event.preventDefault();
      event.stopImmediatePropagation();
      return;
    }
    if (event.key === 'Enter' && event.target.classList.contains('button')) {
      event.preventDefault();
      return;
    }
    if (event.key !== 'Tab')
      return;
    event.preventDefault();
    focusNextStop(document.activeElement, event.shiftKey ? -1 : 1);
  }, true);

  // The enabled tab stop after (step 1) or before (-1) the given element, wrapping
  // around; the first or last one from an element that is no tab stop.
  function focusNextStop(from, step) {
    const all = tabStops.map((stop) => stop.node);
    const at = all.indexOf(from);
    for (let k = 1; k <= all.length; ++k) {
      const index = at < 0 ? (step > 0 ? k - 1 : all.length - k)
                           : (at + step * k + all.length * k) % all.length;
      if (!all[index].disabled) {
        all[index].focus();
        return;
      }
    }
  }

  // ---- Fitting the viewport ----

  // The whole window, scaled down to fit and never cut off; never enlarged, so that
  // on a large screen it is the design's pixels.
  function fit() {
    if (!definition)
      return;
    const width = definition.window.width;
    const height = definition.window.menuHeight + definition.window.clientHeight;
    const scale = Math.min(1, stage.clientWidth / width, stage.clientHeight / height);
    const left = Math.max(0, Math.floor((stage.clientWidth - width * scale) / 2));
    const top = Math.max(0, Math.floor((stage.clientHeight - height * scale) / 2));
    win.style.transform = scale === 1 ? 'none' : `scale(${scale})`;
    win.style.left = left + 'px';
    win.style.top = top + 'px';
    win.dataset.scale = String(scale);
  }
  window.addEventListener('resize', fit);

  // ---- Start ----

  async function start() {
    // test-only {
    if (testing)
      window.tallimoTest = {
        aPuzzle: async () => (await request({type: 'puzzle'})).aPuzzle,
        bench: (size, numbers, puzzles, seed, walkers = false) =>
          request({type: 'bench', size, numbers, puzzles, seed, walkers}),
        busy: () => busy,
        pending: () => pending.size + (box.open ? 0 : running),
        walkers: () => request({type: 'walkers'}),
        menu: (name) => menuClick(name),
        breakWalkers: (kill, failing) => request({type: 'breakWalkers', kill, failing}),
      };
    // } test-only
    // Seeded once per load from the clock in milliseconds.
    let seed = Date.now();
    // test-only {
    if (testing && params.has('seed'))
      seed = Number(params.get('seed'));
    // } test-only
    const answer = await request({type: 'start', seed});
    definition = answer.definition;
    buildWindow();
    draw(answer.state);
    fit();
    win.hidden = false;
    controls.get('btDone').focus();
    setBusy(false);
    // test-only {
    if (testing) {
      window.tallimoTest.threads = answer.threads;
      window.tallimoTest.workers = answer.workers;
      window.tallimoTest.readyAt = performance.now();
      window.tallimoTest.ready = true;
    }
    // } test-only
    return answer.threads;
  }

  // Offline after one visit: the service worker keeps the page and, once the game
  // runs, the build it runs. When a new version takes over from an old one, the page
  // loads again from the new version, unless the player has begun: then the new
  // version comes with the next visit, and the game on the board stays.
  function registerServiceWorker(started) {
    if (!('serviceWorker' in navigator))
      return;
    const hadController = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (hadController && !played)
        location.reload();
    });
    navigator.serviceWorker.register('sw.js').catch(() => {});
    Promise.all([navigator.serviceWorker.ready, started]).then(([registration, threads]) => {
      registration.active.postMessage({keep: threads ? 'mt' : 'st'});
    });
  }

  registerServiceWorker(start());
})();
