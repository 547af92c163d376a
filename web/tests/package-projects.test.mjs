// The package as its users' projects take it: its tarball installed by npm
// into new projects of every kind, each computing one schedule, a payment
// and a batch, and each answer held to the native program's:
//   - node: an ES module project, a CommonJS project (npm init's default),
//     and TypeScript compiled with "module": "nodenext" in either;
//   - browsers: pages bundled by esbuild (quorvandelite/inline, esbuild's
//     default output), vite and webpack (the package as it is, its .wasm
//     copied by the bundler), each with no plugin and no option, loaded in
//     Debian's headless chromium.
// Run from the tests' own packages (esbuild, vite, webpack, typescript,
// puppeteer-core, pinned by the lock file).
//   QV_NPM: the package's folder; QV_NATIVE: the native program.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { build as esbuild } from 'esbuild';
import puppeteer from 'puppeteer-core';
import { build as viteBuild } from 'vite';
import webpack from 'webpack';

const npmDir = process.env.QV_NPM;
const native = process.env.QV_NATIVE;
assert.ok(npmDir && native, 'QV_NPM and QV_NATIVE must name the package and the native program');
const tsc = join(process.cwd(), 'node_modules', '.bin', 'tsc');

const work = mkdtempSync(join(tmpdir(), 'quorvandelite-projects-'));
const run = (program, args, cwd) => execFileSync(program, args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
run('npm', ['pack', '--silent', '--pack-destination', work, npmDir], work);
const tarball = join(work, readdirSync(work).find((name) => name.endsWith('.tgz')));

// A new project of npm init's, of `type` ('commonjs' or 'module'), with the
// package installed from its tarball.
function project(name, type) {
  const folder = join(work, name);
  mkdirSync(folder);
  run('npm', ['init', '-y'], folder);
  if (type === 'module') run('npm', ['pkg', 'set', 'type=module'], folder);
  run('npm', ['install', '--silent', '--no-audit', '--no-fund', tarball], folder);
  return folder;
}

// What every project computes, in JavaScript or TypeScript alike: a
// payment, a schedule in texts and in numbers, and a batch.
const calls = `const table = schedule(1000, 12, 3);
const numbers = schedule(1000, 12, 3, { numbers: true });
const run = batch('1000,12,3\\n0,0,0\\n');
const answer = {
  payment: payment(40000, 10.5, 60),
  rows: table.rows.map((row) => [row.month, row.balance, row.interest, row.interestToDate].join(',')),
  balances: Array.from(numbers.rows.balance),
  batch: run.output,
  failedLines: run.failedLines,
};
`;
const nativeOutput = (...args) => spawnSync(native, args, { input: args[0] === 'batch' ? '1000,12,3\n0,0,0\n' : undefined, encoding: 'utf8' }).stdout;
const rows = nativeOutput('schedule', '1000', '12', '3', '--format', 'csv').trimEnd().split('\n').slice(1);
const expected = {
  payment: nativeOutput('payment', '40000', '10.5', '60').trim(),
  rows,
  // A balance of whole cents is the double nearest its text.
  balances: rows.map((row) => Number(row.split(',')[1])),
  batch: nativeOutput('batch'),
  failedLines: 1,
};

after(() => rmSync(work, { recursive: true, force: true }));

test('node runs the package from an ES module, CommonJS, and TypeScript with nodenext in either kind of project', () => {
  const javascript = {
    module: `import { payment, schedule, batch } from 'quorvandelite';\n${calls}console.log(JSON.stringify(answer));\n`,
    commonjs: `const { payment, schedule, batch } = require('quorvandelite');\n${calls}console.log(JSON.stringify(answer));\n`,
  };
  const typescript = `import { payment, schedule, batch } from 'quorvandelite';
import type { BatchResult, Schedule, ScheduleNumbers } from 'quorvandelite';
${calls.replace('const table =', 'const table: Schedule =').replace('const numbers =', 'const numbers: ScheduleNumbers =').replace('const run =', 'const run: BatchResult =')}console.log(JSON.stringify(answer));
`;
  const tsconfig = JSON.stringify({
    compilerOptions: { module: 'nodenext', moduleResolution: 'nodenext', target: 'es2022', strict: true, outDir: 'out' },
    files: ['index.ts'],
  });
  for (const type of ['module', 'commonjs']) {
    const folder = project(`node-${type}`, type);
    writeFileSync(join(folder, 'index.js'), javascript[type]);
    assert.deepEqual(JSON.parse(run('node', ['index.js'], folder)), expected, `node, ${type}`);

    const typed = project(`typescript-${type}`, type);
    writeFileSync(join(typed, 'index.ts'), typescript);
    writeFileSync(join(typed, 'tsconfig.json'), tsconfig);
    run(tsc, ['-p', '.'], typed);
    assert.deepEqual(JSON.parse(run('node', ['out/index.js'], typed)), expected, `TypeScript with nodenext, ${type}`);
  }
});

// The pages: each bundler's own folder in one project, served from there.
let browser;
let server;
let origin;
let profile;
before(async () => {
  profile = mkdtempSync(join(tmpdir(), 'quorvandelite-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args });
});
after(async () => {
  await browser?.close();
  server?.kill();
  rmSync(profile, { recursive: true, force: true });
});

function serve(folder) {
  server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'], { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    server.stdout.on('data', (data) => {
      const port = /port (\d+)/.exec(String(data));
      if (port) resolve(`http://127.0.0.1:${port[1]}`);
    });
    server.on('exit', (code) => reject(new Error(`the server ended with ${code}`)));
  });
}

// The page's program: the calls, then a stream fed a File, as a page hands
// on a file that its user picked.
const pageProgram = (from) => `import { payment, schedule, batch, batchStream } from '${from}';
${calls}
const file = new File(['1000,12,3\\n0,0,0\\n'], 'loans.csv');
const stream = batchStream();
new Response(file.stream().pipeThrough(stream)).text().then(async (streamed) => {
  window.answer = { ...answer, streamed, streamedFailedLines: await stream.failedLines };
}, (error) => { window.answer = { error: String(error) }; });
`;
const page = (script, module) =>
  `<!doctype html><meta charset="utf-8"><title>a bundled page</title><link rel="icon" href="data:,"><script ${module ? 'type="module" ' : ''}src="${script}"></script>\n`;

test('pages bundled by esbuild, vite and webpack with no plugin and no option compute in chromium', async () => {
  const folder = project('pages', 'module');
  const bundlers = {
    // esbuild's defaults for a page: one script, an immediately invoked function.
    async esbuild(dir) {
      writeFileSync(join(dir, 'main.js'), pageProgram('quorvandelite/inline'));
      await esbuild({ entryPoints: [join(dir, 'main.js')], bundle: true, outfile: join(dir, 'dist', 'main.js'), logLevel: 'silent' });
      writeFileSync(join(dir, 'dist', 'index.html'), page('main.js', false));
    },
    async vite(dir) {
      writeFileSync(join(dir, 'main.js'), pageProgram('quorvandelite'));
      writeFileSync(join(dir, 'index.html'), page('./main.js', true));
      await viteBuild({ root: dir, base: './', logLevel: 'silent', configFile: false });
    },
    async webpack(dir) {
      writeFileSync(join(dir, 'main.js'), pageProgram('quorvandelite'));
      const stats = await new Promise((resolve, reject) =>
        webpack({ mode: 'production', context: dir, entry: './main.js', output: { path: join(dir, 'dist') } },
          (error, result) => (error ? reject(error) : resolve(result))));
      assert.ok(!stats.hasErrors(), stats.toString('errors-only'));
      writeFileSync(join(dir, 'dist', 'index.html'), page('main.js', false));
    },
  };
  for (const [name, bundle] of Object.entries(bundlers)) {
    mkdirSync(join(folder, name));
    await bundle(join(folder, name));
  }
  origin = await serve(folder);
  for (const name of Object.keys(bundlers)) {
    const tab = await browser.newPage();
    const problems = [];
    tab.on('pageerror', (error) => problems.push(String(error)));
    tab.on('console', (message) => message.type() === 'error' && problems.push(message.text()));
    tab.on('requestfailed', (request) => problems.push(`${request.url()}: ${request.failure()?.errorText}`));
    await tab.goto(`${origin}/${name}/dist/index.html`);
    await tab.waitForFunction(() => window.answer !== undefined, { timeout: 20000 });
    const answer = await tab.evaluate(() => window.answer);
    assert.deepEqual(problems, [], name);
    assert.deepEqual(answer, { ...expected, streamed: expected.batch, streamedFailedLines: 1 }, name);
    await tab.close();
  }
});
