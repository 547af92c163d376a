// The page in Debian's headless chromium, served by python3 -m http.server:
// the end-to-end scenarios' keys typed into it, and each screen read from
// #screen compared with the terminal's end-to-end fixtures (characters,
// colours, cursor).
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

// What #screen shows: each cell's character and colours, and the cursor.
async function readScreen(page) {
  return page.evaluate(() => {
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
    return screen;
  });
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
  if (fixture.cursorShown !== undefined && (screen.cursor !== null) !== fixture.cursorShown)
    difference += `the cursor is ${screen.cursor ? 'shown' : 'hidden'}\n`;
  if (fixture.cursorRow !== undefined && screen.cursor &&
      (screen.cursor.row !== fixture.cursorRow || screen.cursor.column !== fixture.cursorColumn))
    difference += `the cursor is at ${screen.cursor.row},${screen.cursor.column}, wanted ${fixture.cursorRow},${fixture.cursorColumn}\n`;
  return difference;
}

// The keys of a scenario as the terminal tests write them: "\r" Enter,
// "\b" Backspace, and the arrows by name.
const Named = { '\r': 'Enter', '\b': 'Backspace' };
async function type(page, keys) {
  for (const key of keys) {
    if (key.startsWith('Arrow')) await page.keyboard.press(key);
    else for (const c of key) await page.keyboard.press(Named[c] ?? c);
  }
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

async function typeAndSeeScreen(page, keys, name) {
  const fixture = loadFixture(name);
  await type(page, keys);
  const difference = await until(page, (screen) => fixtureDifference(screen, fixture));
  assert.equal(difference, '', `after ${JSON.stringify(keys)} the screen is not ${name}:\n${difference}`);
}

async function typeAndSeeRow(page, keys, row, start) {
  await type(page, keys);
  const difference = await until(page, (screen) => {
    const text = screen.characters[row - 1].join('');
    return text.startsWith(start) ? '' : `row ${row} is |${text}|, wanted it to start with |${start}|`;
  });
  assert.equal(difference, '');
}

async function waitForState(page, state) {
  await page.waitForFunction((s) => document.body.dataset.state === s, { timeout: 5000 }, state);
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
    server.on('exit', (code) => reject(new Error(`http.server ended with ${code}`)));
  });
}

before(async () => {
  origin = await serve(site);
  npmOrigin = await serve(npm);
  profile = mkdtempSync(join(tmpdir(), 'quorvandelite-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args });
});

after(async () => {
  await browser?.close();
  for (const server of servers) server.kill();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

async function openPage() {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const start = Date.now();
  await page.goto(`${origin}/`, { waitUntil: 'load' });
  const difference = await until(page, (screen) =>
    screen.characters[14]?.join('').includes('QUORVANDELITE CALCULATOR') ? '' : 'no title screen');
  assert.equal(difference, '');
  page.loadToTitleMs = Date.now() - start;
  page.errors = errors;
  return page;
}

test('two loans through every screen, ending by 4', async () => {
  const page = await openPage();
  console.log(`# load to the drawn title screen: ${page.loadToTitleMs} ms`);
  // The title's one blinking line: the program's name, in light blue.
  const title = await readScreen(page);
  const blinking = title.blink.flatMap((row, r) => row.flatMap((b, c) => (b === '*' ? [`${r + 1},${c + 1}`] : [])));
  const name = title.characters[14].join('').indexOf('QUORVANDELITE CALCULATOR');
  assert.deepEqual(blinking, [...'QUORVANDELITE CALCULATOR'].flatMap((ch, i) => (ch === ' ' ? [] : [`15,${name + i + 1}`])));
  assert.equal(title.foreground[14][name], '9');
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
  await type(page, ['x \r', 'ArrowUp']);
  await typeAndSeeScreen(page, ['r'], 'title_after_restart.txt');
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await typeAndSeeScreen(page, ['10000\r10\r12\r'], 'payment_menu_10000.txt');
  await type(page, ['4\r']);
  await waitForState(page, 'ended');
  assert.equal(await page.$eval('#ended', (e) => e.hidden), false);
  // Started again: the title screen, and a loan taken as the first time.
  await page.click('#restart');
  await waitForState(page, 'running');
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await typeAndSeeScreen(page, ['1000\r12\r36\r'], 'payment_menu_1000.txt');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('D at the restart prompt and x at the title end the program', async () => {
  for (const [keys, fixture, end] of [[['3\r'], 'restart_prompt.txt', 'D'], [['3\r'], 'restart_prompt.txt', 'R']]) {
    const page = await openPage();
    await type(page, [' ']);
    await typeAndSeeScreen(page, ['1000\r12\r36\r'], 'payment_menu_1000.txt');
    await typeAndSeeScreen(page, keys, fixture);
    if (end === 'R') {
      await typeAndSeeScreen(page, ['R'], 'title_after_restart.txt');
      await type(page, ['x']);
    } else {
      await type(page, ['D']);
    }
    await waitForState(page, 'ended');
    await page.close();
  }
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

test('Ctrl+C breaks off the program, which can start again', async () => {
  const page = await openPage();
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  await waitForState(page, 'ended');
  await page.click('#restart');
  await waitForState(page, 'running');
  await typeAndSeeScreen(page, [' '], 'entry_amount.txt');
  await page.close();
});

test('the npm package works in the browser too', async () => {
  const page = await browser.newPage();
  await page.goto(`${npmOrigin}/package.json`);
  const answers = await page.evaluate(async (url) => {
    const { payment, schedule, batch, CalculatorError } = await import(url);
    let stop = null;
    try {
      payment(1000, 0, 12);
    } catch (error) {
      stop = [error instanceof CalculatorError, error.errorNumber, error.location];
    }
    return { payment: payment(40000, 10.5, 60), last: schedule('1000', '12', '3').rows.at(-1), failed: batch('1,1,1\n0,0,0\n').failedLines, stop };
  }, `${npmOrigin}/quorvandelite.mjs`);
  assert.deepEqual(answers, {
    payment: '859.76',
    last: { month: '3', balance: '0.00', interest: '3.37', interestToDate: '20.07' },
    failed: 1,
    stop: [true, 11, 1628],
  });
  await page.close();
});
