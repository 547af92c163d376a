// The page in Debian's headless chromium, served by python3 -m http.server:
// the end-to-end scenarios of the terminal (tests/e2e/*.cpp) that a page can
// show (the title screen and its clock, the loan entry, the restarts, the
// ways the program ends, keys of every kind), their keys typed into it, and
// each screen read from #screen compared with the same fixtures
// (characters, colours, cursor) or the same texts; the frame in the
// screen's border colour, scaled with the cells to the window; the loan
// typed on an emulated phone; copying and pasting; the pixels of the boxes,
// the cursor and the frame at several pixel ratios; the page opened from
// disk, and again with no network.
// And the npm package loaded by a page, as a browser's program would.
//   QV_SITE: the page's folder; QV_NPM: the package's folder;
//   QV_FIXTURES: tests/e2e/fixtures.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import puppeteer from 'puppeteer-core';

const site = process.env.QV_SITE;
const npm = process.env.QV_NPM;
const fixtures = process.env.QV_FIXTURES;
assert.ok(site && npm && fixtures, 'QV_SITE, QV_NPM and QV_FIXTURES must name the page, the package and the fixtures');

const Wildcard = '¤';

// The PC palette by colour number, as a computed CSS colour.
const Palette = ['000', '00a', '0a0', '0aa', 'a00', 'a0a', 'a50', 'aaa', '555', '55f', '5f5', '5ff', 'f55', 'f5f', 'ff5', 'fff']
  .map((hex) => `rgb(${[...hex].map((digit) => parseInt(digit + digit, 16)).join(', ')})`);

// Long enough to see that nothing happens, short enough for the suite.
const QuietSpellMs = 300;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A fixture file: its cursor line and its maps (see tests/e2e/ScreenFixture.h).
function loadFixture(name) {
  const lines = readFileSync(join(fixtures, name), 'utf8').split('\n').filter((l) => !l.startsWith('#'));
  const fixture = { name };
  let uniformForeground = null;
  for (let i = 0; i < lines.length; i++) {
    const [keyword, ...words] = lines[i].trim().split(/\s+/);
    const readRows = () => {
      const rows = lines.slice(i + 1, i + 26).map((l) => {
        const cells = [...l];
        assert.ok(cells.length === 82 && cells[0] === '|' && cells[81] === '|', `${name}: a row is 80 cells between bars`);
        return cells.slice(1, 81);
      });
      i += 25;
      return rows;
    };
    if (keyword === 'cursor') {
      fixture.cursorShown = words.at(-1) === 'shown';
      if (words.length === 3) [fixture.cursorRow, fixture.cursorColumn] = words.slice(0, 2).map(Number);
    } else if (keyword === 'characters') fixture.characters = readRows();
    else if (keyword === 'foreground' && words.length === 0) fixture.foreground = readRows();
    else if (keyword === 'foreground') uniformForeground = words[0];
    else if (keyword === 'background' && words.length === 0) fixture.background = readRows();
    else if (keyword === 'background') fixture.background = Array.from({ length: 25 }, () => Array(80).fill(words[0]));
  }
  if (uniformForeground !== null)
    fixture.foreground = fixture.characters.map((row) =>
      row.map((c) => (c === Wildcard ? Wildcard : c === ' ' || c === '\u00a0' ? ' ' : uniformForeground)));
  return fixture;
}

// What #screen shows: each cell's character and colours, and the cursor;
// the border colour of the frame around it; and where the model's cursor
// stands, shown or not.
async function readScreen(page) {
  const screen = await page.evaluate(() => {
    const rows = [...document.querySelectorAll('#screen .row')];
    const screen = { characters: [], foreground: [], background: [], blink: [], cursor: null, rowCount: rows.length };
    rows.forEach((row, r) => {
      const characters = [];
      const foreground = [];
      const background = [];
      const blink = [];
      for (const span of row.querySelectorAll('span')) {
        const classes = span.className.split(' ');
        // Blinking as the page shows it: the class, and its animation running.
        const blinks = classes.includes('blink') && getComputedStyle(span).animationName === 'blink';
        const f = Number(classes.find((c) => /^f\d+$/.test(c)).slice(1));
        const b = Number(classes.find((c) => /^b\d+$/.test(c)).slice(1));
        if (classes.includes('cursor')) screen.cursor = { row: r + 1, column: characters.length + 1 };
        for (const c of span.textContent) {
          characters.push(c);
          foreground.push(c === ' ' || c === '\u00a0' ? ' ' : f.toString(16).toUpperCase());
          background.push(b.toString(16).toUpperCase());
          blink.push(blinks && c !== ' ' ? '*' : '.');
        }
      }
      if (row.querySelectorAll('span').length === 0) characters.push(...row.textContent);
      screen.characters.push(characters);
      screen.foreground.push(foreground);
      screen.background.push(background);
      screen.blink.push(blink);
    });
    screen.border = getComputedStyle(document.getElementById('frame')).backgroundColor;
    const shown = window.calculatorPage?.shown;
    screen.modelCursor = shown ? { row: shown.cursorRow, column: shown.cursorColumn } : null;
    return screen;
  });
  screen.border = Palette.indexOf(screen.border);
  return screen;
}

// `length` characters of a row from `column` on (1-based, as the e2e tests
// count).
function text(screen, row, column, length) {
  return (screen.characters[row - 1] ?? []).slice(column - 1, column - 1 + length).join('');
}

// An expected screen built piece by piece, as the program draws it (the
// e2e tests' ExpectedScreen): blank on background 0 until something is
// placed. Its maps compare as a fixture's do, blinking included.
class ExpectedScreen {
  constructor(name) {
    const map = (value) => Array.from({ length: 25 }, () => Array(80).fill(value));
    Object.assign(this, { name, characters: map(' '), foreground: map(' '), background: map('0'), blink: map('.') });
  }

  // `characters` from (row, column) in a foreground 0-31, 16-31 blinking.
  place(row, column, characters, foreground, background = 0) {
    [...characters].forEach((c, i) => {
      const at = column - 1 + i;
      const blank = c === ' ' || c === '\u00a0';
      this.characters[row - 1][at] = c;
      this.foreground[row - 1][at] = blank ? ' ' : (foreground % 16).toString(16).toUpperCase();
      this.background[row - 1][at] = (background % 8).toString(16).toUpperCase();
      this.blink[row - 1][at] = foreground >= 16 && !blank ? '*' : '.';
    });
    return this;
  }

  // Cells whose content the test does not fix (it checks them otherwise).
  anything(row, column, length) {
    for (let at = column - 1; at < column - 1 + length; at++)
      for (const map of [this.characters, this.foreground, this.background, this.blink]) map[row - 1][at] = Wildcard;
    return this;
  }
}

const TitlePrompt = 'Press SPACEBAR to continue or the X Key to EXIT';
const ProgramTitle = 'QUORVANDELITE CALCULATOR';
const boxEdge = (left, right) => `${left}${'═'.repeat(40)}${right}`;

// The title screen on a screen cleared in 7 on 0, as the e2e tests expect
// it: the credit lines are the program's own texts, so only their places
// are fixed here; the clock lines' digits change.
function expectedTitleScreen() {
  const screen = new ExpectedScreen('the title screen');
  screen.place(5, 18, boxEdge('╔', '╗'), 9);
  for (let row = 6; row <= 9; row++) screen.place(row, 18, '║', 9).place(row, 59, '║', 9);
  screen.anything(6, 28, 21).anything(7, 23, 33).anything(8, 23, 33);
  screen.place(9, 22, '      ', 11).anything(9, 28, 21);
  screen.place(10, 18, boxEdge('╚', '╝'), 9);
  screen.place(13, 18, boxEdge('╔', '╗'), 12);
  for (let row = 14; row <= 15; row++) screen.place(row, 18, '║', 12).place(row, 59, '║', 12);
  screen.anything(14, 22, 34);
  screen.place(15, 27, ProgramTitle, 25);
  screen.place(16, 18, boxEdge('╚', '╝'), 12);
  screen.anything(18, 34, 10).anything(19, 35, 8);
  screen.place(21, 15, TitlePrompt, 14);
  return screen;
}

function mapDifference(what, actual, wanted) {
  if (!wanted) return '';
  let difference = '';
  for (let r = 0; r < 25; r++) {
    const ok = actual[r]?.length === 80 && wanted[r].every((c, i) => c === Wildcard || c === actual[r][i]);
    if (!ok) difference += `${what} row ${r + 1} is    |${(actual[r] ?? []).join('')}|\n${' '.repeat(what.length)} row ${r + 1} wanted|${wanted[r].join('')}|\n`;
  }
  return difference;
}

function fixtureDifference(screen, fixture) {
  let difference = '';
  if (screen.rowCount !== 25) difference += `#screen has ${screen.rowCount} rows\n`;
  difference += mapDifference('characters', screen.characters, fixture.characters);
  difference += mapDifference('foreground', screen.foreground, fixture.foreground);
  difference += mapDifference('background', screen.background, fixture.background);
  difference += mapDifference('blinking', screen.blink, fixture.blink);
  if (fixture.cursorShown !== undefined && (screen.cursor !== null) !== fixture.cursorShown)
    difference += `the cursor is ${screen.cursor ? 'shown' : 'hidden'}\n`;
  if (fixture.cursorRow !== undefined && screen.cursor &&
      (screen.cursor.row !== fixture.cursorRow || screen.cursor.column !== fixture.cursorColumn))
    difference += `the cursor is at ${screen.cursor.row},${screen.cursor.column}, wanted ${fixture.cursorRow},${fixture.cursorColumn}\n`;
  return difference;
}

// Two screens read from the page, map by map, and the cursor.
function stateDifference(actual, wanted) {
  let difference = '';
  for (const map of ['characters', 'foreground', 'background', 'blink'])
    difference += mapDifference(map, actual[map], wanted[map]);
  const describe = (cursor) => (cursor ? `shown at ${cursor.row},${cursor.column}` : 'hidden');
  if (describe(actual.cursor) !== describe(wanted.cursor))
    difference += `the cursor is ${describe(actual.cursor)}, wanted ${describe(wanted.cursor)}\n`;
  return difference;
}

// The keys of a scenario as the terminal tests write them: "\r" Enter,
// "\b" Backspace, and the keys without a character by name.
const Named = { '\r': 'Enter', '\b': 'Backspace' };
async function type(page, keys) {
  for (const key of keys) {
    if (/^(Arrow[A-Z][a-z]+|F\d+)$/.test(key)) await page.keyboard.press(key);
    else for (const c of key) await page.keyboard.press(Named[c] ?? c);
  }
}

// The same keys sent at once, as a fast typist's: the browser takes them in
// the order sent, and not waiting for each key's answer makes a round of
// typing five times quicker.
async function typeAtOnce(page, keys) {
  await Promise.all([...keys].map((c) => page.keyboard.press(Named[c] ?? c)));
}

// Keys as a window system reports them, whatever keyboard they came from:
// the key's value, the physical key and the modifiers held, sent to the
// browser as its own key events (which puppeteer's keyboard cannot do for
// a character outside the US layout).
const ModifierBits = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };
const VirtualKeyCodes = { Tab: 9, Enter: 13, Escape: 27, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, F5: 116 };
async function pressKeyEvents(page, presses) {
  page.cdp ??= await page.createCDPSession();
  for (const press of presses) {
    const { key, code = '', modifiers = [] } = typeof press === 'string' ? { key: press } : press;
    const bits = modifiers.reduce((sum, name) => sum | ModifierBits[name], 0);
    const typesText = [...key].length === 1 && !(bits & (ModifierBits.Alt | ModifierBits.Control | ModifierBits.Meta));
    const virtualKey = VirtualKeyCodes[key] ?? (/^[a-z]$/i.test(key) ? key.toUpperCase().charCodeAt(0) : 0);
    await page.cdp.send('Input.dispatchKeyEvent', {
      type: typesText ? 'keyDown' : 'rawKeyDown', key, code, modifiers: bits, windowsVirtualKeyCode: virtualKey,
      ...(typesText ? { text: key, unmodifiedText: key } : {}),
    });
    await page.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, modifiers: bits, windowsVirtualKeyCode: virtualKey });
  }
}

// Ctrl+C, the break key.
async function pressBreak(page) {
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
}

// Once the page has drawn twice: its script sizes the screen when the
// window changes, before the next frame.
const nextFrames = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

// The window's size and pixel ratio, set without puppeteer's setViewport,
// which also turns touch emulation off and with it the mouse the browser
// was started with (see --blink-settings below).
async function setWindow(page, { width, height, deviceScaleFactor = 1 }) {
  page.cdp ??= await page.createCDPSession();
  await page.cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile: false });
  await nextFrames(page);
}

async function until(page, condition, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const screen = await readScreen(page);
    const problem = condition(screen);
    if (!problem) return '';
    if (Date.now() > end) return problem;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Types the keys and waits for the screen of a fixture (named, or an
// ExpectedScreen).
async function typeAndSeeScreen(page, keys, fixtureOrName) {
  const fixture = typeof fixtureOrName === 'string' ? loadFixture(fixtureOrName) : fixtureOrName;
  await type(page, keys);
  const difference = await until(page, (screen) => fixtureDifference(screen, fixture));
  assert.equal(difference, '', `after ${JSON.stringify(keys)} the screen is not ${fixture.name}:\n${difference}`);
}

async function typeAndSeeRow(page, keys, row, start) {
  await type(page, keys);
  const difference = await until(page, (screen) => {
    const shown = screen.characters[row - 1].join('');
    return shown.startsWith(start) ? '' : `row ${row} is |${shown}|, wanted it to start with |${start}|`;
  });
  assert.equal(difference, '', `after ${JSON.stringify(keys)}`);
}

async function waitForState(page, state) {
  await page.waitForFunction((s) => document.body.dataset.state === s, { timeout: 5000 }, state)
    .catch(async () => assert.fail(`the page is ${await stateOf(page)}, not ${state}, after 5 s`));
}

const stateOf = (page) => page.evaluate(() => document.body.dataset.state);

// What an end choice leaves, right after its clear: every cell blank in
// one colour, and the cursor shown again in the top left.
async function expectClearedEnd(page) {
  await waitForState(page, 'ended');
  const screen = await readScreen(page);
  const written = screen.characters.flat().filter((c) => c !== ' ').length;
  const backgrounds = new Set(screen.background.flat());
  assert.equal(written, 0, 'cells not blank after the clear');
  assert.equal(backgrounds.size, 1, `the clear left the backgrounds ${[...backgrounds]}`);
  assert.deepEqual(screen.cursor, { row: 1, column: 1 });
  assert.equal(await page.$eval('#ended', (e) => e.hidden), false);
}

// The places where the program waits, and how to get there from the title
// (the e2e tests' Places): steps of keys and the row start that shows each
// was taken. The loan is 1000 at 12 percent over 36 months: two full pages.
const RestartLine = `${' '.repeat(26)} <R>estart  <D>os`;
function pathTo(tail, throughMenu) {
  return [[' ', 9, 'AMOUNT OF THE LOAN   $ ? '], ...(throughMenu ? [['1000\r12\r36\r', 13, '? ']] : []), ...tail];
}
const AmountTyping = { name: 'amount half typed', path: pathTo([['12', 9, 'AMOUNT OF THE LOAN   $ ? 12']], false), typing: true };
const MenuPlace = { name: 'menu', path: pathTo([], true), typing: true };
const PageBreak = { name: 'page break', path: pathTo([['1\r', 22, ' 18 ']], true), typing: false };
const TotalsWait = {
  name: 'totals',
  path: pathTo([['1\r', 22, ' 18 '], [' ', 22, ' 36 '], [' ', 12, 'PRESS ANY KEY TO CONTINUE ']], true),
  typing: false,
};
const RestartPrompt = { name: 'restart prompt', path: pathTo([['3\r', 17, RestartLine]], true), typing: false };

// From the title screen to `place`; the line editor shows the cursor once
// it waits, the waits for one key hide it.
async function goTo(page, place) {
  for (const [keys, row, start] of place.path) await typeAndSeeRow(page, [keys], row, start);
  const difference = await until(page, (screen) =>
    (screen.cursor !== null) === place.typing ? '' : `the cursor is ${screen.cursor ? 'shown' : 'hidden'} at the ${place.name}`);
  assert.equal(difference, '');
}

const servers = [];
let origin;
let npmOrigin;
let browser;
let profile;

// python3 -m http.server on a free port, serving the folder; its address.
async function serve(folder) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'], { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
  servers.push(server);
  return new Promise((resolve, reject) => {
    server.stdout.on('data', (data) => {
      const port = /port (\d+)/.exec(String(data));
      if (port) resolve(`http://127.0.0.1:${port[1]}`);
    });
    server.once('exit', (code) => reject(new Error(`http.server ended with ${code}`)));
  });
}

before(async () => {
  origin = await serve(site);
  npmOrigin = await serve(npm);
  profile = mkdtempSync(join(tmpdir(), 'quorvandelite-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`,
    // A desktop's mouse: headless chromium has no pointer at all, where
    // the page would show the keys for a touch screen. A page with touch
    // emulated has a coarse pointer all the same.
    '--blink-settings=primaryPointerType=4,availablePointerTypes=4,primaryHoverType=2,availableHoverTypes=2'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args });
});

after(async () => {
  await browser?.close();
  for (const server of servers) server.kill();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// A new page at the drawn title screen; `timezone` makes the browser's
// local time that of another zone.
async function openPage({ timezone } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (timezone) await page.emulateTimezone(timezone);
  const start = Date.now();
  await page.goto(`${origin}/`, { waitUntil: 'load' });
  const difference = await until(page, (screen) =>
    text(screen, 21, 15, TitlePrompt.length) === TitlePrompt ? '' : 'no title screen');
  assert.equal(difference, '');
  page.loadToTitleMs = Date.now() - start;
  page.errors = errors;
  return page;
}

// The local date and time at `when` in a time zone, as the title shows them.
function clockIn(timeZone, when) {
  const parts = Object.fromEntries(new Intl.DateTimeFormat('en-US', {
    timeZone, year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit', second: '2-digit',
    hourCycle: 'h23',
  }).formatToParts(when).map(({ type, value }) => [type, value]));
  return { date: `${parts.month}-${parts.day}-${parts.year}`, time: `${parts.hour}:${parts.minute}:${parts.second}` };
}

// Seconds between two HH:MM:SS texts, the short way round midnight.
function secondsApart(left, right) {
  const seconds = (t) => t.split(':').reduce((sum, part) => sum * 60 + Number(part), 0);
  const apart = Math.abs(seconds(left) - seconds(right));
  return Math.min(apart, 86400 - apart);
}

const clockShown = (screen) =>
  /^\d\d-\d\d-\d{4}$/.test(text(screen, 18, 34, 10)) && /^\d\d:\d\d:\d\d$/.test(text(screen, 19, 35, 8));

test('the title screen: boxes, credit lines and clock in their places and colours', async () => {
  // A zone far from UTC, so that a clock in UTC would show.
  const zone = 'Pacific/Kiritimati';
  const page = await openPage({ timezone: zone });
  assert.equal(await until(page, (screen) => (clockShown(screen) ? '' : 'no clock lines')), '');
  const now = Date.now();
  const screen = await readScreen(page);
  assert.equal(fixtureDifference(screen, expectedTitleScreen()), '');
  assert.equal(screen.cursor, null, 'the cursor shows at the title');
  // The credit lines are the program's own words; each fills its place in
  // its colour and stays inside it.
  for (const [row, column, length, foreground] of [[6, 28, 21, 15], [7, 23, 33, 10], [8, 23, 33, 14], [9, 28, 21, 11],
    [14, 22, 34, 10]]) {
    assert.notEqual(screen.characters[row - 1][column - 1], ' ', `the credit line on row ${row} starts with a blank`);
    for (let c = column - 1; c < column - 1 + length; c++) {
      const where = `credit line on row ${row}, column ${c + 1}`;
      assert.equal(screen.background[row - 1][c], '0', where);
      assert.equal(screen.blink[row - 1][c], '.', where);
      if (screen.characters[row - 1][c] !== ' ') assert.equal(screen.foreground[row - 1][c], foreground.toString(16).toUpperCase(), where);
    }
  }
  // The clock lines: the browser's local date and time, in white.
  const date = text(screen, 18, 34, 10);
  assert.ok([clockIn(zone, now).date, clockIn(zone, now - 5000).date].includes(date), `the date is ${date}`);
  const time = text(screen, 19, 35, 8);
  assert.ok(secondsApart(time, clockIn(zone, now).time) <= 3, `the time is ${time}, not ${clockIn(zone, now).time}`);
  assert.deepEqual(new Set([...screen.foreground[17].slice(33, 43), ...screen.foreground[18].slice(34, 42)]), new Set(['F']));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the title\'s time moves on while no key is pressed', async () => {
  const page = await openPage();
  assert.equal(await until(page, (screen) => (clockShown(screen) ? '' : 'no clock lines')), '');
  const first = text(await readScreen(page), 19, 35, 8);
  assert.equal(await until(page, (screen) => (text(screen, 19, 35, 8) !== first ? '' : `the time stayed at ${first}`), 3000), '');
  const screen = await readScreen(page);
  assert.equal(fixtureDifference(screen, expectedTitleScreen()), '');
  assert.equal(screen.cursor, null);
  await page.close();
});

test('two loans through every screen, ending by 4', async () => {
  const page = await openPage();
  console.log(`# load to the drawn title screen: ${page.loadToTitleMs} ms`);
  await typeAndSeeScreen(page, [], expectedTitleScreen());
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await typeAndSeeRow(page, ['19'], 9, 'AMOUNT OF THE LOAN   $ ? 19');
  await typeAndSeeRow(page, ['\b'], 9, 'AMOUNT OF THE LOAN   $ ? 1 ');
  await typeAndSeeScreen(page, ['000\r12\r36\r'], 'payment_menu_1000.txt');
  await typeAndSeeScreen(page, ['2\r40\r'], 'override_menu.txt');
  await typeAndSeeScreen(page, ['1\r'], 'schedule_page1.txt');
  await typeAndSeeScreen(page, [' '], 'schedule_page2.txt');
  await typeAndSeeScreen(page, ['ArrowDown'], 'totals.txt');
  await typeAndSeeScreen(page, ['k'], 'totals_menu.txt');
  await typeAndSeeScreen(page, ['3\r'], 'restart_after_totals.txt');
  // Keys other than R and D change nothing; the R after them is taken.
  await type(page, ['x \r', 'ArrowUp']);
  await typeAndSeeScreen(page, ['r'], 'title_after_restart.txt');
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await typeAndSeeScreen(page, ['10000\r10\r12\r'], 'payment_menu_10000.txt');
  await type(page, ['4\r']);
  await expectClearedEnd(page);
  // Started again: the title screen, and a loan taken as the first time.
  await page.click('#restart');
  await waitForState(page, 'running');
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await typeAndSeeScreen(page, ['1000\r12\r36\r'], 'payment_menu_1000.txt');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The keys of the terminal's tests (tests/e2e/e2e_keys_test.cpp), typed on
// the page as the browser reports them, against the same fixtures.
test('every kind of key echoes on the amount line as in the terminal and ends the number', async () => {
  const page = await openPage();
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await pressKeyEvents(page, ['1', '2', { key: 'é', code: 'Digit2' }, '5', { key: 'ü', code: 'BracketLeft' },
    { key: '£', code: 'Digit3', modifiers: ['Shift'] }, { key: '½', code: 'Backquote' }, { key: '═' },
    { key: 'a', code: 'KeyA', modifiers: ['Control'] }, { key: 'x', code: 'KeyX', modifiers: ['Alt'] },
    { key: 'Tab', code: 'Tab', modifiers: ['Shift'] }, { key: 'F5', code: 'F5' }, { key: 'ArrowUp', code: 'ArrowUp' },
    { key: 'ArrowLeft', code: 'ArrowLeft', modifiers: ['Control'] }, { key: 'Tab', code: 'Tab' }, '7']);
  await typeAndSeeScreen(page, [], 'entry_typed_keys.txt');
  await typeAndSeeScreen(page, ['\r10\r12\r'], 'payment_menu_12.txt');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('12, a key that is not a digit, then 5: the amount is 12, as in the terminal', async () => {
  const page = await openPage();
  for (const key of [{ key: 'é', code: 'Digit2' }, { key: 'a', code: 'KeyA', modifiers: ['Control'] },
    { key: 'Tab', code: 'Tab', modifiers: ['Shift'] }, { key: 'x', code: 'KeyX', modifiers: ['Alt'] }, { key: 'F5', code: 'F5' }]) {
    await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
    await pressKeyEvents(page, ['1', '2', key, '5']);
    await typeAndSeeScreen(page, ['\r10\r12\r'], 'payment_menu_12.txt').catch((error) => assert.fail(`${JSON.stringify(key)}: ${error.message}`));
    await typeAndSeeRow(page, ['3\rR'], 21, `${' '.repeat(14)}${TitlePrompt}`);
  }
  await page.close();
});

test('the entry: a corrected amount, and the cursor shown only while a number is typed', async () => {
  const page = await openPage();
  await goTo(page, { name: 'amount', path: pathTo([], false), typing: true });
  const cursorAfter = async (keys, row, start) => {
    await typeAndSeeRow(page, [keys], row, start);
    return (await readScreen(page)).cursor;
  };
  assert.deepEqual(await cursorAfter('19', 9, 'AMOUNT OF THE LOAN   $ ? 19'), { row: 9, column: 28 });
  assert.deepEqual(await cursorAfter('\b', 9, 'AMOUNT OF THE LOAN   $ ? 1 '), { row: 9, column: 27 });
  await typeAndSeeRow(page, ['0000\r'], 10, 'INTEREST RATE %  ? ');
  let screen = await readScreen(page);
  assert.equal(text(screen, 9, 1, 30), 'AMOUNT OF THE LOAN   $ ? 10000');
  assert.notEqual(await cursorAfter('10\r12\r', 13, '? '), null, 'no cursor at the menu\'s input row');
  screen = await readScreen(page);
  assert.equal(text(screen, 1, 1, 39), ' $    10000 FOR 12 MONTHS AT 10 PERCENT');
  assert.equal(text(screen, 2, 1, 33), 'THE MONTHLY PAYMENT IS  $  879.16');
  // The schedule's page break waits with the cursor hidden.
  await typeAndSeeRow(page, ['1\r'], 16, ' 12         0.00');
  assert.equal(await until(page, (s) => (s.cursor === null ? '' : 'the cursor shows at the page break')), '');
  await page.close();
});

test('the menu: an invalid choice shows it again, and 4 ends', async () => {
  const page = await openPage();
  await typeAndSeeRow(page, [' '], 9, 'AMOUNT OF THE LOAN   $ ? ');
  await typeAndSeeRow(page, ['10000\r10\r12\r'], 13, '? ');
  const screen = await readScreen(page);
  assert.equal(text(screen, 4, 1, 40), 'ENTER YOUR NEXT ACTION PLEASE ::::::::  ');
  assert.equal(text(screen, 7, 1, 52), '1. SHOW A MONTHLY ANALYSIS OF PRINCIPAL AND INTEREST');
  assert.equal(text(screen, 12, 1, 24), 'CHOICES ARE 1,2,3, OR 4.');
  assert.deepEqual([screen.foreground[3][0], screen.background[3][0]], ['F', '1']);
  await typeAndSeeRow(page, ['9\r'], 14, 'ENTER YOUR NEXT ACTION PLEASE ::::::::  ');
  await typeAndSeeRow(page, [], 23, '? ');
  await type(page, ['4\r']);
  await expectClearedEnd(page);
  await page.close();
});

test('360 months paged to the totals', async () => {
  const page = await openPage();
  await typeAndSeeRow(page, [' '], 9, 'AMOUNT OF THE LOAN   $ ? ');
  await typeAndSeeRow(page, ['100000\r6\r360\r'], 13, '? ');
  assert.equal(text(await readScreen(page), 2, 1, 44), 'THE MONTHLY PAYMENT IS  $  599.5599999999999');
  await type(page, ['1\r']);
  for (let pageNumber = 1; pageNumber <= 20; pageNumber++) {
    await typeAndSeeRow(page, [], 22, ` ${pageNumber * 18} `);
    if (pageNumber === 20) assert.equal(text(await readScreen(page), 22, 1, 17), ' 360        0.00 ');
    await type(page, [pageNumber % 2 ? ' ' : 'ArrowDown']);
  }
  await typeAndSeeRow(page, [], 12, 'PRESS ANY KEY TO CONTINUE ');
  const totals = await readScreen(page);
  // The payment in cents carries the binary error of 599.56, so the last
  // one is not a whole number of cents.
  assert.equal(text(totals, 6, 1, 40), 'LAST PAYMENT EQUALS   590.1300000000001 ');
  assert.equal(text(totals, 7, 1, 31), 'TOTAL PAYMENTS ARE   215832.17 ');
  assert.equal(text(totals, 8, 1, 44), 'THE MONTHLY PAYMENT WAS   599.5599999999999 ');
  assert.equal(text(totals, 9, 1, 35), 'THE TOTAL INTEREST WAS   115832.17 ');
  await typeAndSeeRow(page, ['k'], 14, 'ENTER YOUR NEXT ACTION PLEASE');
  await typeAndSeeRow(page, [], 23, '? ');
  await type(page, ['4\r']);
  await expectClearedEnd(page);
  await page.close();
});

test('every end choice clears the screen and shows the cursor in the top left', async () => {
  // Each case: steps of keys, with the screen some of them must show.
  const toRestartPrompt = [[[' ']], [['1000\r12\r36\r'], 'payment_menu_1000.txt'], [['3\r'], 'restart_prompt.txt']];
  for (const [name, steps] of [
    ['X at the title', [[['X']]]],
    ['x at the title', [[['x']]]],
    // Keys other than the space bar and X are dropped one by one, in order.
    ['X at the title after other keys', [[['Y', '\r', 'ArrowUp', 'F1', '7', 'q']], [['X']]]],
    ['D at the restart prompt', [...toRestartPrompt, [['D']]]],
    ['x at the title after a start over', [...toRestartPrompt, [['R'], 'title_after_restart.txt'], [['x']]]],
  ]) {
    const page = await openPage();
    for (const [keys, fixture] of steps) {
      if (fixture) await typeAndSeeScreen(page, keys, fixture);
      else await type(page, keys);
    }
    await expectClearedEnd(page).catch((error) => assert.fail(`${name}: ${error.message}`));
    await page.close();
  }
});

test('a key typed while the page loads is kept for the program', async () => {
  const page = await browser.newPage();
  // The module's WebAssembly (inside the page) held back until the key is in.
  await page.evaluateOnNewDocument(() => {
    const instantiate = WebAssembly.instantiate;
    window.releaseWebAssembly = null;
    const released = new Promise((resolve) => { window.releaseWebAssembly = resolve; });
    WebAssembly.instantiate = (...args) => released.then(() => instantiate.apply(WebAssembly, args));
  });
  await page.goto(`${origin}/`, { waitUntil: 'load' });
  assert.equal(await stateOf(page), undefined, 'the calculator runs before its module has loaded');
  await type(page, ['x']);
  await page.evaluate(() => window.releaseWebAssembly());
  await expectClearedEnd(page);
  await page.close();
});

test('opened from disk, the page is the whole calculator, with nothing in the console', async () => {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => ['error', 'warning'].includes(message.type()) && problems.push(message.text()));
  await page.goto(`file://${join(site, 'index.html')}`, { waitUntil: 'load' });
  await typeAndSeeScreen(page, [], expectedTitleScreen());
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await typeAndSeeScreen(page, ['1000\r12\r36\r'], 'payment_menu_1000.txt');
  assert.deepEqual(problems, []);
  await page.close();
});

test('after one visit the page opens with no network, and it can be installed with its own icon', async () => {
  // A server of its own, to stop.
  const siteOrigin = await serve(site);
  const server = servers.at(-1);
  const page = await browser.newPage();
  const failed = [];
  page.on('response', (response) => response.status() >= 400 && failed.push(`${response.status()} ${response.url()}`));
  await page.goto(`${siteOrigin}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 5000 });
  const icon = await page.evaluate(async () => {
    const response = await fetch(document.querySelector('link[rel=icon]').href);
    return { ok: response.ok, type: response.headers.get('content-type') };
  });
  assert.deepEqual(icon, { ok: true, type: 'image/svg+xml' });
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  assert.deepEqual(failed, []);
  server.kill();
  await new Promise((resolve) => server.once('exit', resolve));
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  await typeAndSeeScreen(page, [], expectedTitleScreen());
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await page.close();
});

test('error stops leave their line on the screen', async () => {
  for (const [keys, fixture] of [['10000\r0\r12\r', 'error_rate_zero.txt'], ['10000\r10\r40000\r', 'error_months.txt'],
    ['10000\r10\r12\r40000\r', 'error_choice.txt']]) {
    const page = await openPage();
    await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
    await type(page, [keys]);
    await waitForState(page, 'ended');
    const difference = fixtureDifference(await readScreen(page), loadFixture(fixture));
    assert.equal(difference, '', `${fixture}:\n${difference}`);
    await page.close();
  }
});

test('the break at the title ends the program at its next clock line, the title still shown', async () => {
  const page = await openPage();
  await pressBreak(page);
  await waitForState(page, 'ended');
  const screen = await readScreen(page);
  assert.equal(fixtureDifference(screen, expectedTitleScreen()), '');
  assert.equal(text(screen, 15, 27, 24), ProgramTitle);
  await page.close();
});

test('the break while a number is typed ends the program at once, the screen as it was', async () => {
  for (const place of [AmountTyping, MenuPlace]) {
    const page = await openPage();
    await goTo(page, place);
    const before = await readScreen(page);
    await pressBreak(page);
    await waitForState(page, 'ended');
    assert.equal(stateDifference(await readScreen(page), before), '', place.name);
    await page.close();
  }
});

test('the break at a wait for one key ends the program when that key comes, which is dropped', async () => {
  for (const place of [PageBreak, TotalsWait, RestartPrompt]) {
    const page = await openPage();
    await goTo(page, place);
    const before = await readScreen(page);
    await pressBreak(page);
    await sleep(QuietSpellMs);
    assert.equal(await stateOf(page), 'running', `${place.name}: ended before a key came`);
    assert.equal(stateDifference(await readScreen(page), before), '', place.name);
    // Not acted on: the page is not turned, the report does not go on to
    // the menu, R does not start over. The cursor shows again where it was.
    await type(page, [place === RestartPrompt ? 'R' : ' ']);
    await waitForState(page, 'ended');
    assert.equal(stateDifference(await readScreen(page), { ...before, cursor: before.modelCursor }), '', place.name);
    await page.close();
  }
});

test('Ctrl+C breaks off the program, which can start again', async () => {
  const page = await openPage();
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await pressBreak(page);
  await waitForState(page, 'ended');
  await page.click('#restart');
  await waitForState(page, 'running');
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await page.close();
});

// The centre of a cell (1-based) in the page's coordinates.
async function cellPoint(page, row, column, { edge = 'middle' } = {}) {
  const box = await page.$eval('#screen', (element) => element.getBoundingClientRect().toJSON());
  const width = box.width / 80;
  const height = box.height / 25;
  const x = box.left + (column - 1) * width + { left: 1, middle: width / 2, right: width - 1 }[edge];
  return { x, y: box.top + (row - 0.5) * height };
}

async function dragSelect(page, from, to) {
  const start = await cellPoint(page, ...from, { edge: 'left' });
  const end = await cellPoint(page, ...to, { edge: 'right' });
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(end.x, end.y, { steps: 5 });
  await page.mouse.up();
}

const clipboardText = (page) => page.evaluate(() => navigator.clipboard.readText());

test('selected figures copy as plain text with the screen\'s line breaks, and Ctrl+C then does not break', async () => {
  await browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const page = await openPage();
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await typeAndSeeScreen(page, ['10000\r10\r12\r'], 'payment_menu_10000.txt');
  const screen = await readScreen(page);
  const row = (r) => screen.characters[r - 1].join('');
  for (const [what, from, to, copied] of [
    ['one figure', [2, 28], [2, 33], '879.16'],
    ['across two rows', [1, 7], [2, 33], `${row(1).slice(6)}\n${row(2).slice(0, 33)}`],
  ]) {
    await dragSelect(page, from, to);
    await pressBreak(page);
    assert.equal(await clipboardText(page), copied, what);
    assert.equal(await stateOf(page), 'running', `${what}: Ctrl+C with text selected broke the program`);
  }
  // Copied as text only: no colours come along.
  const formats = await page.evaluate(async () => (await navigator.clipboard.read()).flatMap((item) => item.types));
  assert.deepEqual(formats, ['text/plain']);
  // The calculator goes on with the keys typed after the copy.
  await typeAndSeeRow(page, ['1\r'], 16, ' 12         0.00');
  await page.close();
});

test('"Copy screen" copies the whole 80 x 25 text', async () => {
  await browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const page = await openPage();
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await page.click('#copy-screen');
  await page.waitForFunction(() => document.getElementById('copy-screen').dataset.copied === '1');
  const lines = (await clipboardText(page)).split('\n');
  assert.equal(lines.length, 25);
  assert.ok(lines.every((line) => line.length === 80), 'a line that is not 80 characters');
  assert.deepEqual(lines.map((line) => [...line]), loadFixture('entry_amount.txt').characters);
  await page.close();
});

test('pasted text is typed as a terminal types a paste', async () => {
  const page = await openPage();
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', '1000\r\n12\n36\n');
    document.getElementById('screen').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await typeAndSeeScreen(page, [], 'payment_menu_1000.txt');
  await page.close();
});

test('a thousand starts over keep the heap flat', async () => {
  const page = await openPage();
  await type(page, [' ']);
  let heapAfterFirst = 0;
  for (let round = 0; round <= 1000; round++) {
    // Two amounts in turn, so that each round's payment screen differs.
    const amount = round % 2 ? '2000' : '1000';
    await typeAtOnce(page, `${amount}\r5\r12\r`);
    const summary = ` $    ${amount} FOR 12 MONTHS AT 5 PERCENT`;
    const shown = await page.waitForFunction((start) => {
      const rows = document.querySelectorAll('#screen .row');
      return rows[0].textContent.startsWith(start) && rows[12].textContent.startsWith('? ');
    }, { polling: 'mutation', timeout: 5000 }, summary).then(() => true, () => false);
    if (!shown) assert.fail(`round ${round}: row 1 is |${text(await readScreen(page), 1, 1, 80)}|`);
    if (round === 0) heapAfterFirst = await page.evaluate(() => window.calculatorPage.heapInUse());
    if (round < 1000) await typeAtOnce(page, '3\rR ');
  }
  const heapAtEnd = await page.evaluate(() => window.calculatorPage.heapInUse());
  assert.ok(heapAtEnd - heapAfterFirst < 512 * 1024, `the heap grew from ${heapAfterFirst} to ${heapAtEnd} bytes`);
  await type(page, ['4\r']);
  await expectClearedEnd(page);
  await page.close();
});

test('the frame is black at the title, green at the entry, black after a start over and at the end', async () => {
  const page = await openPage();
  for (const [keys, fixture, border] of [[[], expectedTitleScreen(), 0], [[' '], 'entry_amount.txt', 2],
    [['1000\r12\r36\r'], 'payment_menu_1000.txt', 2], [['3\rR'], 'title_after_restart.txt', 0],
    [[' '], 'entry_amount.txt', 2]]) {
    const wanted = typeof fixture === 'string' ? loadFixture(fixture) : fixture;
    await type(page, keys);
    const difference = await until(page, (screen) =>
      fixtureDifference(screen, wanted) + (screen.border === border ? '' : `the border is ${screen.border}, wanted ${border}\n`));
    assert.equal(difference, '', `after ${JSON.stringify(keys)}, ${wanted.name}:\n${difference}`);
  }
  // Every end puts the display's colours back: the stop's screen stays in
  // a black frame.
  await type(page, ['10000\r0\r12\r']);
  await waitForState(page, 'ended');
  const screen = await readScreen(page);
  assert.equal(fixtureDifference(screen, loadFixture('error_rate_zero.txt')), '');
  assert.equal(screen.border, 0);
  await page.close();
});

test('the frame and the cells scale to the window at the 80 x 25 shape', async () => {
  const page = await openPage();
  const shapes = [];
  for (const [width, height] of [[1280, 800], [640, 400], [600, 1000], [1600, 500]]) {
    await setWindow(page, { width, height });
    const { frame, cells } = await page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      return { frame: box('frame'), cells: box('screen') };
    });
    const window = `the ${width}x${height} window`;
    assert.ok(frame.left >= 0 && frame.top >= 0 && frame.right <= width && frame.bottom <= height, `${window}: the frame is cut off`);
    // As large as the window allows, with room below for the notice of the end.
    assert.ok(frame.width >= 0.95 * width || frame.height >= 0.95 * (height - 48), `${window}: the frame is small`);
    // The frame shows on every side of the cells.
    const sides = [cells.left - frame.left, cells.top - frame.top, frame.right - cells.right, frame.bottom - cells.bottom];
    assert.ok(sides.every((side) => side >= 0.01 * frame.width), `${window}: the frame's sides are ${sides}`);
    shapes.push(cells.width / cells.height);
  }
  for (const shape of shapes) assert.ok(Math.abs(shape / shapes[0] - 1) < 0.02, `the cells' shapes are ${shapes}`);
  await page.close();
});

// What a box's vertical line looks like on the page's pixels, from the top
// of `fromRow` to the bottom of `toRow` in `column`: every pixel the line's
// colour or the background's (sharp, no blend), and each pixel column the
// line lights lit from top to bottom (no seam between the rows). Empty
// when it is so, else what is wrong.
async function verticalLineProblems(page, { fromRow, toRow, column, color }) {
  const box = await page.$eval('#screen', (element) => element.getBoundingClientRect().toJSON());
  const width = box.width / 80;
  const height = box.height / 25;
  const kinds = await pixelKinds(page, { x: box.left + (column - 1) * width, y: box.top + (fromRow - 1) * height, width,
    height: (toRow - fromRow + 1) * height }, { line: color, background: '#000000' });
  const problems = [];
  const blends = kinds.flat().filter((kind) => kind === 'blend').length;
  if (blends > 0) problems.push(`${blends} pixels blend the line's colour with the background's`);
  const middle = kinds[Math.floor(kinds.length / 2)];
  const lit = middle.flatMap((kind, x) => (kind === 'line' ? [x] : []));
  if (lit.length === 0) problems.push('no line');
  for (const x of lit) {
    const gaps = kinds.flatMap((row, y) => (row[x] === 'line' ? [] : [y + 1]));
    if (gaps.length > 0) problems.push(`pixel column ${x + 1} has gaps at pixel rows ${gaps.join(', ')}`);
  }
  return `${problems.join('; ')}${problems.length ? ` (${middle.length} x ${kinds.length} pixels)` : ''}`;
}

// The page's device pixels in a region (CSS pixels, put on whole device
// pixels so that the picture is not resampled), each named by the colour
// it is (`colors`: name to #rrggbb) or 'blend'. The region's outermost
// pixels are left out: they may fall on the neighbouring cells'.
async function pixelKinds(page, region, colors) {
  const ratio = await page.evaluate(() => window.devicePixelRatio);
  const snap = (cssPixels) => Math.round(cssPixels * ratio) / ratio;
  const clip = { x: snap(region.x), y: snap(region.y), width: snap(region.width), height: snap(region.height), scale: 1 };
  // Through the protocol, not puppeteer's screenshot, which would put back
  // a viewport of its own for the picture.
  page.cdp ??= await page.createCDPSession();
  const { data: png } = await page.cdp.send('Page.captureScreenshot', { format: 'png', clip });
  return page.evaluate(async (png, colors) => {
    const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
    const context = new OffscreenCanvas(image.width, image.height).getContext('2d');
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, image.width, image.height);
    const rgbs = Object.entries(colors).map(([name, hex]) => [name, [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16))]);
    const kinds = [];
    for (let y = 1; y < image.height - 1; y++) {
      const row = [];
      for (let x = 1; x < image.width - 1; x++) {
        const at = 4 * (y * image.width + x);
        const named = rgbs.find(([, rgb]) => rgb.every((value, i) => Math.abs(data[at + i] - value) <= 12));
        row.push(named ? named[0] : 'blend');
      }
      kinds.push(row);
    }
    return kinds;
  }, png, colors);
}

// The cursor in its cell and the frame's edge, with the blinking stopped
// where the cursor shows: each pixel the one colour or the other, the
// cursor whole rows of its cell, the frame's edge one column all the way.
async function cursorAndFrameProblems(page) {
  await page.evaluate(() => document.getAnimations().forEach((animation) => {
    animation.pause();
    animation.currentTime = 0;
  }));
  const problems = [];
  const cursor = await page.$eval('#screen .cursor', (element) => element.getBoundingClientRect().toJSON());
  const cell = await pixelKinds(page, cursor, { cursor: '#ffffff', background: '#0000aa' });
  if (cell.flat().includes('blend')) problems.push('the cursor blends with the background');
  const cursorRows = cell.filter((row) => row.every((kind) => kind === 'cursor')).length;
  if (cursorRows === 0 || cell.some((row) => new Set(row).size > 1)) problems.push(`the cursor is not whole rows: ${JSON.stringify(cell.map((row) => row.join('').replace(/cursor/g, '#').replace(/background/g, '.')))}`);
  const frame = await page.$eval('#frame', (element) => element.getBoundingClientRect().toJSON());
  const ratio = await page.evaluate(() => window.devicePixelRatio);
  // The left edge, or the top one where the frame fills the width.
  const colors = { outside: '#000000', frame: '#00aa00' };
  const straight = (rows) => new Set(rows.map((row) => row.join())).size === 1;
  const byLeft = frame.left * ratio >= 3;
  const edge = byLeft
    ? await pixelKinds(page, { x: frame.left - 3 / ratio, y: frame.top + frame.height / 4, width: 6 / ratio, height: frame.height / 2 }, colors)
    : await pixelKinds(page, { x: frame.left + frame.width / 4, y: frame.top - 3 / ratio, width: frame.width / 2, height: 6 / ratio }, colors);
  if (edge.flat().includes('blend')) problems.push('the frame\'s edge blends with the page');
  if (!straight(byLeft ? edge : edge[0].map((_, x) => edge.map((row) => row[x])))) problems.push('the frame\'s edge is not straight');
  if (!edge.flat().includes('outside') || !edge.flat().includes('frame')) problems.push('no frame\'s edge where it should be');
  return problems.join('; ');
}

const TitleBoxes = [
  { name: 'the blue box', fromRow: 6, toRow: 9, column: 18, color: '#5555ff' },
  { name: 'the red box', fromRow: 14, toRow: 15, column: 59, color: '#ff5555' },
];

test('the boxes\' vertical double lines, the cursor and the frame are whole and sharp at pixel ratios 1, 1.25, 1.5, 2 and 3', async () => {
  const page = await openPage();
  const ratios = [1, 1.25, 1.5, 2, 3];
  for (const deviceScaleFactor of ratios) {
    await setWindow(page, { width: 1000, height: 700, deviceScaleFactor });
    for (const line of TitleBoxes) {
      const problems = await verticalLineProblems(page, line);
      assert.equal(problems, '', `${line.name} at ratio ${deviceScaleFactor}: ${problems}`);
    }
  }
  // The cursor and the frame too, on the entry's blue with its green frame.
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  for (const deviceScaleFactor of ratios) {
    await setWindow(page, { width: 1000, height: 700, deviceScaleFactor });
    const problems = await cursorAndFrameProblems(page);
    assert.equal(problems, '', `at ratio ${deviceScaleFactor}: ${problems}`);
  }
  await page.close();
});

// A phone: its viewport, touch and no fine pointer, held upright or
// sideways; the page at its drawn title screen.
// A phone: its viewport, touch and no fine pointer, held upright or
// sideways; the page at its drawn title screen. Set through the protocol
// as setWindow does (puppeteer's emulation would take the pictures in CSS
// pixels).
async function openPhone({ landscape = false, deviceScaleFactor = 2.75 } = {}) {
  const page = await browser.newPage();
  const [width, height] = landscape ? [851, 393] : [393, 851];
  page.cdp = await page.createCDPSession();
  await page.cdp.send('Emulation.setDeviceMetricsOverride', {
    width, height, deviceScaleFactor, mobile: true,
    screenOrientation: landscape ? { type: 'landscapePrimary', angle: 90 } : { type: 'portraitPrimary', angle: 0 },
  });
  await page.cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.cdp.send('Emulation.setUserAgentOverride', {
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36',
  });
  await page.goto(`${origin}/`, { waitUntil: 'load' });
  assert.equal(await until(page, (screen) => (text(screen, 21, 15, TitlePrompt.length) === TitlePrompt ? '' : 'no title screen')), '');
  return page;
}

// What a phone's keyboard sends: a key press of code 229, whose text comes
// as an input event; a line end as text too. Text an input method composes
// grows in the field before it is committed.
async function softKeyboard(page, text, { composed = false } = {}) {
  const press = (type) => page.cdp.send('Input.dispatchKeyEvent', { type, key: 'Unidentified', windowsVirtualKeyCode: 229 });
  if (composed) {
    for (let length = 1; length <= text.length; length++) {
      await press('rawKeyDown');
      await page.cdp.send('Input.imeSetComposition', { text: text.slice(0, length), selectionStart: length, selectionEnd: length });
      await press('keyUp');
    }
    await page.cdp.send('Input.insertText', { text });
    return;
  }
  for (const character of text) {
    await press('rawKeyDown');
    await page.cdp.send('Input.insertText', { text: character === '\r' ? '\n' : character });
    await press('keyUp');
  }
}

// A phone keyboard's Backspace on an empty field: only its input event.
async function softBackspace(page) {
  await page.cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Unidentified', windowsVirtualKeyCode: 229 });
  await page.$eval('#keyboard-input', (field) =>
    field.dispatchEvent(new InputEvent('beforeinput', { inputType: 'deleteContentBackward', bubbles: true, cancelable: true })));
  await page.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Unidentified', windowsVirtualKeyCode: 229 });
}

const focusedId = (page) => page.evaluate(() => document.activeElement?.id);
const shows = (page, selector) => page.$eval(selector, (element) => getComputedStyle(element).display !== 'none');

test('on a phone, a tap brings up its keyboard, which types the loan through to its schedule and totals', async () => {
  const page = await openPhone();
  // Upright: the screen the full width, and a word about turning the phone.
  const frame = await page.$eval('#frame', (element) => element.getBoundingClientRect().toJSON());
  assert.ok(frame.width >= 0.97 * 393 && frame.left >= 0 && frame.right <= 393, `the frame is ${JSON.stringify(frame)}`);
  assert.equal(await shows(page, '#turn-hint'), true);
  assert.equal(await shows(page, '#keys'), true);
  const { x, y } = await cellPoint(page, 12, 40);
  await page.touchscreen.tap(x, y);
  assert.equal(await focusedId(page), 'keyboard-input', 'a tap on the screen does not bring up the keyboard');
  await softKeyboard(page, ' ');
  await typeAndSeeScreen(page, [], 'entry_amount.txt');
  await softKeyboard(page, '19');
  await typeAndSeeRow(page, [], 9, 'AMOUNT OF THE LOAN   $ ? 19');
  await softBackspace(page);
  await typeAndSeeRow(page, [], 9, 'AMOUNT OF THE LOAN   $ ? 1 ');
  await softKeyboard(page, '000\r12\r');
  await softKeyboard(page, '36', { composed: true });
  await softKeyboard(page, '\r');
  await typeAndSeeScreen(page, [], 'payment_menu_1000.txt');
  await softKeyboard(page, '2\r40\r');
  await typeAndSeeScreen(page, [], 'override_menu.txt');
  await softKeyboard(page, '1\r');
  await typeAndSeeScreen(page, [], 'schedule_page1.txt');
  await softKeyboard(page, ' ');
  await typeAndSeeScreen(page, [], 'schedule_page2.txt');
  // The keys a phone's keyboard lacks, on the page; they leave the keyboard up.
  await page.tap('#keys [data-key=ArrowDown]');
  await typeAndSeeScreen(page, [], 'totals.txt');
  assert.equal(await focusedId(page), 'keyboard-input', 'a key on the page took the focus from the keyboard');
  await softKeyboard(page, 'k');
  await typeAndSeeScreen(page, [], 'totals_menu.txt');
  await softKeyboard(page, '12');
  await typeAndSeeRow(page, [], 23, '? 12');
  await page.tap('#keys [data-key=Escape]');
  await typeAndSeeRow(page, [], 23, '?   ');
  await page.tap('#keys [data-ctrl]');
  await waitForState(page, 'ended');
  await page.close();
});

test('on a phone held sideways the screen fills the height, its boxes whole and sharp at ratio 2', async () => {
  const page = await openPhone({ landscape: true, deviceScaleFactor: 2 });
  const frame = await page.$eval('#frame', (element) => element.getBoundingClientRect().toJSON());
  assert.ok(frame.height >= 0.97 * 393 && frame.top >= 0 && frame.bottom <= 393, `the frame is ${JSON.stringify(frame)}`);
  assert.equal(await shows(page, '#turn-hint'), false);
  assert.equal(await shows(page, '#keys'), true);
  for (const line of TitleBoxes) {
    const problems = await verticalLineProblems(page, line);
    assert.equal(problems, '', `${line.name}: ${problems}`);
  }
  await page.close();
});

test('the npm package works in the browser too', async () => {
  const page = await browser.newPage();
  await page.goto(`${npmOrigin}/package.json`);
  const answers = await page.evaluate(async (url) => {
    const { payment, schedule, batch, batchStream, CalculatorError } = await import(url);
    let stop = null;
    try {
      payment(1000, 0, 12);
    } catch (error) {
      stop = [error instanceof CalculatorError, error.errorNumber, error.location];
    }
    // A file the user picked, streamed through the batch.
    const file = new File(['amount,rate,months\n1,1,1\n0,0,0\n'.repeat(2000)], 'loans.csv');
    const stream = batchStream({ schedule: true });
    const streamed = await new Response(file.stream().pipeThrough(stream)).text();
    return {
      payment: payment(40000, 10.5, 60),
      last: schedule('1000', '12', '3').rows.at(-1),
      failed: batch('1,1,1\n0,0,0\n').failedLines,
      stop,
      streamedAsBatch: streamed === batch(await file.text(), { schedule: true }).output,
      streamedFailedLines: await stream.failedLines,
    };
  }, `${npmOrigin}/quorvandelite.mjs`);
  assert.deepEqual(answers, {
    payment: '859.76',
    last: { month: '3', balance: '0.00', interest: '3.37', interestToDate: '20.07' },
    failed: 1,
    stop: [true, 11, 1628],
    streamedAsBatch: true,
    // Each 0,0,0 fails, and each header after the first is a line that fails.
    streamedFailedLines: 3999,
  });
  await page.close();
});
