// The page: the full-screen calculator drawn from the screen model's cells,
// the keys given to it as a terminal would send them, the screen's text to
// copy, and a way to start again when it ends.
import createCalculatorModule from './calculator.mjs';
import { BoxGeometry, boxClass, boxRules } from './box-drawing.mjs';

const stage = document.getElementById('stage');
const frame = document.getElementById('frame');
const screen = document.getElementById('screen');
const ended = document.getElementById('ended');
const restart = document.getElementById('restart');
const copyScreen = document.getElementById('copy-screen');
const keyboardInput = document.getElementById('keyboard-input');

// The rows' elements and, for copying, their text; both made once the
// module tells the screen's size.
const rowElements = [];
const rowTexts = [];

// The last screen drawn, for the rows that changed and for tests.
const shown = { rows: [], cursorRow: 1, cursorColumn: 1, cursorShown: false, border: 0 };

function escapeHtml(text) {
  return text.replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[c]);
}

// One row as runs of cells with the same colours; the cursor's cell and
// each box-drawing character are runs of their own.
function rowHtml(cells, row, cursorColumn) {
  let html = '';
  let text = '';
  let run = '';
  let runClass = null;
  let cellsInRun = 0;
  // Each run as wide as its cells, whatever the font's advance adds up to,
  // so that every cell starts on a whole device pixel.
  const flush = () => {
    if (run) html += `<span class="${runClass}" style="--cells: ${cellsInRun}">${escapeHtml(run)}</span>`;
    run = '';
    cellsInRun = 0;
  };
  for (let column = 0; column < cells.columns; column++) {
    const at = row * cells.columns + column;
    const character = String.fromCodePoint(cells.characters[at]);
    let cellClass = `f${cells.foregrounds[at]} b${cells.backgrounds[at]}${cells.blinking[at] ? ' blink' : ''}`;
    if (column + 1 === cursorColumn) cellClass += ' cursor';
    const alone = column + 1 === cursorColumn || character in BoxGeometry;
    if (character in BoxGeometry) cellClass += ` box ${boxClass(character)}`;
    if (cellClass !== runClass || alone) {
      flush();
      runClass = cellClass;
    }
    run += character;
    cellsInRun++;
    text += character;
    if (alone) {
      flush();
      runClass = null;
    }
  }
  flush();
  return { html, text };
}

function draw(cells, cursorRow, cursorColumn, cursorShown, border) {
  for (let row = 0; row < cells.rows; row++) {
    const { html, text } = rowHtml(cells, row, cursorShown && row + 1 === cursorRow ? cursorColumn : 0);
    if (html !== shown.rows[row]) {
      rowElements[row].innerHTML = html;
      shown.rows[row] = html;
      rowTexts[row] = text;
    }
  }
  if (border !== shown.border) frame.style.background = `var(--pc${border})`;
  Object.assign(shown, { cursorRow, cursorColumn, cursorShown, border });
}

const boxStyle = document.createElement('style');
document.head.append(boxStyle);

// The font's advance per pixel of its size, measured once.
function fontAdvance(columns, fontSize) {
  const measure = document.createElement('span');
  measure.setAttribute('aria-hidden', 'true');
  Object.assign(measure.style, {
    position: 'absolute', visibility: 'hidden', whiteSpace: 'pre', left: '0', top: '0',
    fontFamily: getComputedStyle(frame).fontFamily, fontSize: `${fontSize}px`,
  });
  measure.textContent = 'M'.repeat(columns);
  document.body.append(measure);
  const width = measure.getBoundingClientRect().width;
  measure.remove();
  return width / columns;
}

// Sizes the screen for the stage and the device's pixels: a cell W device
// pixels wide and 2W high, as large as fits with a frame at least a cell
// wide on every side, the frame filling the stage's width or height. The
// frame is laid out in device pixels and scaled down by the pixel ratio,
// so that every edge inside it falls on a whole device pixel at any ratio
// (lengths of 0.8 CSS pixels, at 1.25, would not).
function layout() {
  const rows = rowElements.length;
  if (rows === 0) return;
  const columns = rowTexts[0].length;
  const ratio = window.devicePixelRatio || 1;
  const box = stage.getBoundingClientRect();
  const width = Math.floor(box.width * ratio);
  const height = Math.floor(box.height * ratio);
  const byWidth = width / (columns + 2);
  const byHeight = height / (2 * rows + 2);
  const cell = Math.max(1, Math.floor(Math.min(byWidth, byHeight)));
  const cellsWidth = columns * cell;
  const cellsHeight = rows * 2 * cell;
  let padX;
  let padY;
  if (byWidth <= byHeight) {
    padX = Math.floor((width - cellsWidth) / 2);
    padY = Math.min(padX, Math.floor((height - cellsHeight) / 2));
  } else {
    padY = Math.floor((height - cellsHeight) / 2);
    padX = Math.min(padY, Math.floor((width - cellsWidth) / 2));
  }
  const frameWidth = cellsWidth + 2 * padX;
  const frameHeight = cellsHeight + 2 * padY;
  const left = Math.round(box.left * ratio + (width - frameWidth) / 2) / ratio - box.left;
  const top = Math.round(box.top * ratio + (height - frameHeight) / 2) / ratio - box.top;
  const px = (devicePixels) => `${devicePixels}px`;
  Object.assign(frame.style, {
    transform: `translate(${left}px, ${top}px) scale(${1 / ratio})`, width: px(frameWidth), height: px(frameHeight),
    padding: `${px(padY)} ${px(padX)}`,
  });
  // The font's advance made the cell's width, the rest made up by spacing.
  layout.advance ??= fontAdvance(columns, 100) / 100;
  const fontSize = cell / layout.advance;
  const spacing = cell - fontAdvance(columns, fontSize);
  Object.assign(screen.style, {
    width: px(cellsWidth), fontSize: `${fontSize}px`, letterSpacing: `${spacing}px`, lineHeight: px(2 * cell),
  });
  screen.style.setProperty('--cell-width', px(cell));
  screen.style.setProperty('--cursor-height', px(Math.max(1, Math.round(cell / 4))));
  for (const element of rowElements) element.style.height = px(2 * cell);
  boxStyle.textContent = boxRules(cell, 2 * cell);
}

// Again whenever the stage or the device's pixel ratio (a zoom, another
// screen) changes.
new ResizeObserver(() => layout()).observe(stage);
function watchRatio() {
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
    layout();
    watchRatio();
  }, { once: true });
}
watchRatio();

let module = null;
// Keys are taken while the calculator runs, and while the page loads, as
// a terminal keeps what was typed before a program started; not while the
// ended page offers to start again.
let takingKeys = true;

// The calculator's input, oldest first: each piece the bytes a terminal
// sends for one key or for text typed at once. Until the module has loaded
// a piece waits as the key or the text, and is made bytes then.
const input = [];
// The module's buffers for a key's texts and its bytes.
const KeyBufferSize = 64;
let keyBuffers = null;
const utf8 = new TextEncoder();

// `text` as a NUL-ended UTF-8 string at `pointer`; false if it does not fit.
function putString(text, pointer, capacity) {
  const { read, written } = utf8.encodeInto(text, module.HEAPU8.subarray(pointer, pointer + capacity - 1));
  module.HEAPU8[pointer + written] = 0;
  return read === text.length;
}

function keyOf(event) {
  return {
    key: event.key ?? '', code: event.code ?? '', shift: event.shiftKey, ctrl: event.ctrlKey, alt: event.altKey,
    meta: event.metaKey, altGraph: event.getModifierState?.('AltGraph') ?? false,
  };
}

// The calls go straight to the module's functions, not through ccall,
// which while the calculator waits (ASYNCIFY) would answer with a promise.
function keyBytes({ key, code, shift, ctrl, alt, meta, altGraph }) {
  const { keyText, codeText, bytes } = keyBuffers;
  if (!putString(key, keyText, KeyBufferSize) || !putString(code, codeText, KeyBufferSize)) return new Uint8Array();
  const length = module._qv_page_key_bytes(keyText, codeText, Number(shift), Number(ctrl), Number(alt), Number(meta),
    Number(altGraph), bytes, KeyBufferSize);
  return module.HEAPU8.slice(bytes, bytes + length);
}

function textBytes(text) {
  const capacity = utf8.encode(text).length + 1;
  const buffer = module._malloc(2 * capacity);
  try {
    putString(text, buffer, capacity);
    const length = module._qv_page_text_bytes(buffer, buffer + capacity, capacity);
    return module.HEAPU8.slice(buffer + capacity, buffer + capacity + length);
  } finally {
    module._free(buffer);
  }
}

const bytesOf = (piece) => (piece instanceof Uint8Array ? piece : 'text' in piece ? textBytes(piece.text) : keyBytes(piece));

// Queues a key; tells whether the calculator takes it (a key a terminal
// sends nothing for stays the browser's).
function pressKey(key) {
  if (!takingKeys) return false;
  if (!module) {
    input.push(key);
    return true;
  }
  const bytes = keyBytes(key);
  if (bytes.length > 0) input.push(bytes);
  return bytes.length > 0;
}

function typeText(text) {
  if (!takingKeys || text === '') return;
  input.push(module ? textBytes(text) : { text });
}

// Where the selection on the screen is, if there is one.
function screenSelection() {
  const selection = document.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  return screen.contains(range.commonAncestorContainer) || range.commonAncestorContainer === screen ? range : null;
}

// A point of a range as (row, column) of the screen's text.
function cellOf(node, offset) {
  const rowElement = (node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement).closest('.row');
  if (!rowElement) return node === screen ? { row: offset, column: 0 } : null;
  const before = document.createRange();
  before.setStart(rowElement, 0);
  before.setEnd(node, offset);
  return { row: rowElements.indexOf(rowElement), column: before.toString().length };
}

// The selected text as plain text, one line per row it covers.
function selectedText(range) {
  const start = cellOf(range.startContainer, range.startOffset);
  const end = cellOf(range.endContainer, range.endOffset);
  if (!start || !end) return range.toString();
  const lines = [];
  for (let row = start.row; row <= Math.min(end.row, rowTexts.length - 1); row++) {
    const from = row === start.row ? start.column : 0;
    const to = row === end.row ? end.column : rowTexts[row].length;
    if (row === end.row && to === 0 && row > start.row) break;
    lines.push(rowTexts[row].slice(from, to));
  }
  return lines.join('\n');
}

// The copy's text, when the page makes it: the whole screen for the
// "Copy screen" control, else the selection.
let copyingWholeScreen = false;
const wholeScreenText = () => rowTexts.join('\n');

document.addEventListener('copy', (event) => {
  const range = copyingWholeScreen ? null : screenSelection();
  if (!copyingWholeScreen && !range) return;
  event.clipboardData.setData('text/plain', copyingWholeScreen ? wholeScreenText() : selectedText(range));
  event.preventDefault();
});

copyScreen.addEventListener('click', async () => {
  const text = wholeScreenText();
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Where the clipboard's API is not given (an insecure origin), the
    // browser's own copy command, told to take the whole screen.
    copyingWholeScreen = true;
    try {
      document.execCommand('copy');
    } finally {
      copyingWholeScreen = false;
    }
  }
  copyScreen.dataset.copied = String(Number(copyScreen.dataset.copied ?? 0) + 1);
});

document.addEventListener('keydown', (event) => {
  // Text an input method or a phone's keyboard composes comes as input.
  if (event.isComposing || event.keyCode === 229) return;
  // With text selected on the screen, the browser's copy keys copy it; with
  // none, Ctrl+C is the break, as in the terminal.
  if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'c' && screenSelection()) return;
  if (pressKey(keyOf(event))) event.preventDefault();
});

document.addEventListener('paste', (event) => {
  const text = event.clipboardData?.getData('text/plain') ?? '';
  if (!takingKeys) return;
  event.preventDefault();
  typeText(text);
});

// A phone's keyboard and input methods type into the hidden field: their
// key presses come as key code 229 (left to these events) and their text
// as input events. Text committed at once is typed; text an input method
// composes is typed as it grows, its corrections as Backspaces, so that
// the calculator's line always shows what the field shows.
let composed = '';
function retype(text) {
  let same = 0;
  while (same < composed.length && same < text.length && composed[same] === text[same]) same++;
  for (let i = same; i < composed.length; i++) pressKey(namedKey('Backspace'));
  typeText(text.slice(same));
  composed = text;
}

const namedKey = (key, { code = key, ctrl = false } = {}) =>
  ({ key, code, shift: false, ctrl, alt: false, meta: false, altGraph: false });

keyboardInput.addEventListener('beforeinput', (event) => {
  if (event.isComposing || event.inputType === 'insertCompositionText') return;
  event.preventDefault();
  if (event.inputType === 'insertText' || event.inputType === 'insertReplacementText') typeText(event.data ?? '');
  else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') pressKey(namedKey('Enter'));
  else if (event.inputType === 'deleteContentBackward') pressKey(namedKey('Backspace'));
});
keyboardInput.addEventListener('compositionstart', () => {
  composed = '';
});
keyboardInput.addEventListener('input', (event) => {
  if (event.isComposing) retype(keyboardInput.value);
});
keyboardInput.addEventListener('compositionend', (event) => {
  retype(event.data ?? keyboardInput.value);
  composed = '';
  keyboardInput.value = '';
});

const finePointer = matchMedia('(pointer: fine)');
const focusKeyboardInput = () => keyboardInput.focus({ preventScroll: true });
// A tap or a click on the screen, unless it selected text, brings the
// keyboard up (on a phone) and the keys to the calculator.
screen.addEventListener('click', () => {
  if (!screenSelection()) focusKeyboardInput();
});

// The keys a phone's keyboard lacks. They keep the focus where it is, so
// that the phone's keyboard stays up.
for (const button of document.querySelectorAll('#keys button')) {
  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('click', () => {
    pressKey(namedKey(button.dataset.key, { code: button.dataset.code ?? button.dataset.key, ctrl: 'ctrl' in button.dataset }));
  });
}

function beep() {
  try {
    const audio = (beep.context ??= new AudioContext());
    const tone = audio.createOscillator();
    tone.frequency.value = 800;
    tone.connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.1);
  } catch {
    // No sound: the beep is only a hint.
  }
}

const page = {
  draw,
  inputSize: () => (input.length === 0 ? -1 : input[0].length),
  takeInput: () => input.shift(),
  discardInput: () => {
    input.length = 0;
  },
  beep,
};

async function run() {
  ended.hidden = true;
  takingKeys = true;
  document.body.dataset.state = 'running';
  if (finePointer.matches) focusKeyboardInput();
  const cause = await module.ccall('qv_page_run', 'number', [], [], { async: true });
  takingKeys = false;
  document.body.dataset.state = 'ended';
  document.body.dataset.endCause = String(cause);
  ended.hidden = false;
  restart.focus();
}

restart.addEventListener('click', () => {
  input.length = 0;
  run();
});

// The palette from the module: a custom property a colour, and the classes
// of the cells' foregrounds and backgrounds.
function applyPalette() {
  const rules = [];
  const size = module._qv_page_palette_size();
  for (let color = 0; color < size; color++) {
    const rgb = module._qv_page_palette_rgb(color).toString(16).padStart(6, '0');
    document.documentElement.style.setProperty(`--pc${color}`, `#${rgb}`);
    rules.push(`.f${color} { color: var(--pc${color}); }`, `.b${color} { background: var(--pc${color}); }`);
  }
  const style = document.createElement('style');
  style.textContent = rules.join('\n');
  document.head.append(style);
}

function buildRows() {
  const rows = module._qv_page_rows();
  const columns = module._qv_page_columns();
  for (let row = 0; row < rows; row++) {
    const element = document.createElement('div');
    element.className = 'row';
    element.textContent = ' '.repeat(columns);
    screen.append(element);
    rowElements.push(element);
    rowTexts.push(' '.repeat(columns));
  }
}

// Served (not opened from disk): installable as an app, and kept for use
// with no network by the service worker. The manifest's link goes in only
// here, since a page opened from disk cannot fetch it.
if (location.protocol === 'http:' || location.protocol === 'https:') {
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.append(manifest);
  navigator.serviceWorker?.register('sw.js').catch(() => {
    // No worker (a private window, say): the page works online all the same.
  });
}

module = await createCalculatorModule({ page });
keyBuffers = Object.fromEntries(['keyText', 'codeText', 'bytes'].map((name) => [name, module._malloc(KeyBufferSize)]));
applyPalette();
buildRows();
layout();
// What was typed while the module loaded, as the terminal would have sent it.
input.splice(0, input.length, ...input.map(bytesOf).filter((bytes) => bytes.length > 0));
// What the tests read besides #screen: the cursor and the border as the
// model has them, and the module's heap in use.
window.calculatorPage = { shown, heapInUse: () => module._qv_page_heap_in_use() };
run();
