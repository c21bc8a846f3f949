/*
 * Builds the HTML of the login page and the console pages, and holds the base style sheet and the
 * script as constants. Head opens the document for both kinds of page; ConsolePage then picks a
 * page skeleton and writes the page name, job and CSRF token into data attributes of the body. In
 * the browser the script reads those attributes, starts the function that belongs to the page and
 * talks to the JSON API. The two sides are tied by element ids, classes and input names, so a
 * change to a skeleton needs the same change in the script.
 */
#include "console/console_pages.h"

#include "console/html_escape.h"
#include "console/job_admin_page.h"

namespace vx {
namespace {

// Takes the title as raw text and escapes it here, so callers must not escape it first. It closes
// the head but leaves body and html open; LoginPage and ConsolePage write the rest and the closing
// tags.
std::string Head(const std::string& title) {
  // Without the viewport line a phone lays the page out at desktop width, and the max-width:700px
  // rules of the layout sheet would not apply.
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" +
         HtmlEscape(title) +
         " - Vantorix</title><link rel=\"stylesheet\" href=\"/static/console.css\"></head>\n";
}

// The script adds its click listener to #logout as soon as it loads and does not test for null, so
// a page that loads the script must contain this button. Logging out is a button and not a link
// because it is a POST that carries the CSRF token.
const char kNav[] = R"(<header><span class="brand">Vantorix</span>
<nav><a href="/">Jobs</a><a href="/new-job">New job</a><a href="/log">Job log</a><a href="/transfer">Import and export</a>
<button id="logout" type="button">Log out</button></nav></header>
)";

// The table bodies stay empty here; dashboard() replaces their rows every two seconds. The script
// appends cells by position, so the headings must keep its order: eight cells for a job and five
// for a host. It also marks children[7], the eighth cell, as next-start, so a column added before
// it shifts that index.
const char kDashboard[] = R"(<main>
<section id="service" class="panel"><h2>Service</h2><dl id="service-values"></dl></section>
<section class="panel"><h2>Jobs <span id="now" class="muted"></span></h2>
<table id="jobs"><thead><tr><th>Job</th><th>Runs</th><th>Status</th><th>Hold</th><th>Last start</th>
<th>Last end</th><th>Last result</th><th>Next start</th></tr></thead><tbody></tbody></table>
<p id="jobs-note" class="muted"></p></section>
<section class="panel"><h2>Hosts</h2>
<table id="hosts"><thead><tr><th>Host</th><th>Role</th><th>Epoch</th><th>Since</th>
<th>Last seen</th></tr></thead><tbody></tbody></table>
<p id="hosts-note" class="muted"></p></section>
</main>
)";

// jobPage() fills #values with one row per value, grouped in fieldsets, and builds #job-status
// anew on each poll. Run, Hold and Release are disabled whenever the API reports no interface, and
// the reason then shows in #action-note and as their tooltip. Save sits outside the form as a
// plain button, so its click handler gathers the changed inputs itself.
const char kJob[] = R"(<main>
<section class="panel"><h2>Status</h2><dl id="job-status"></dl>
<div class="actions"><button id="run" type="button">Run now</button>
<button id="hold" type="button">Hold</button><button id="release" type="button">Release</button>
<span id="action-note" class="muted"></span></div>
<p id="action-result" role="status"></p></section>
<section class="panel"><h2>Values</h2>
<p class="muted">Values not set show their default. Every value is checked against the catalogue;
a save writes all changed values in one transaction and tells the service to reload its jobs.</p>
<form id="values"></form>
<p><button id="save" type="button">Save changes</button> <span id="save-result" role="status"></span></p>
</section>
<section class="panel"><h2>Job log</h2><pre id="log" class="log"></pre></section>
</main>
)";

// The filter starts with the job from the page's address, so /log?job=x opens on that job. A
// change of the filter or the tick box restarts the log from the beginning of followLog. Clearing
// the tick stops the polling but leaves the lines already shown, and a new filter then has no
// effect until following is switched on again.
const char kLog[] = R"(<main>
<section class="panel"><h2>Job log</h2>
<p><label>Job <input id="filter" type="text" placeholder="all jobs"></label>
<label><input id="follow" type="checkbox" checked> follow new lines</label></p>
<pre id="log" class="log"></pre></section>
</main>
)";

// The import goes through the script because the POST needs the CSRF header, which a plain form
// cannot send. The required attribute keeps the browser from firing submit without a file, so the
// handler can take files[0] untested. The radio values go out unchanged as the kind parameter. The
// exports are GET requests that need only the session cookie, so ordinary links are enough.
const char kTransfer[] = R"(<main>
<section class="panel"><h2>Import</h2>
<form id="import"><p><label>File <input id="import-file" type="file" required></label></p>
<p><label><input type="radio" name="kind" value="reg" checked> .reg file</label>
<label><input type="radio" name="kind" value="jobs"> job list save file</label>
<label><input id="replace" type="checkbox"> replace jobs that exist</label></p>
<p><button type="submit">Import</button> <span id="import-result" role="status"></span></p></form>
</section>
<section class="panel"><h2>Export</h2>
<p><a href="/api/export?kind=reg" download="vantorix-jobs.reg">The job group as a .reg file</a></p>
<p><a href="/api/export?kind=jobs" download="vantorix-jobs.vxj">The job group as a job list save file</a></p>
</section>
</main>
)";

}  // namespace

// A plain form post that needs no script. It carries no CSRF token, since there is no session yet
// to take one from. An empty message leaves out the alert paragraph altogether.
std::string LoginPage(const std::string& message) {
  return Head("Log in") +
         "<body class=\"login\"><main><form method=\"post\" action=\"/login\" class=\"panel\">"
         "<h1>Vantorix</h1>" +
         (message.empty() ? ""
                          : "<p class=\"error\" role=\"alert\">" + HtmlEscape(message) + "</p>") +
         "<p><label>Password <input type=\"password\" name=\"password\" autofocus "
         "autocomplete=\"current-password\" required></label></p>"
         "<p><button type=\"submit\">Log in</button></p></form></main></body></html>\n";
}

// A page name outside the four tested ones gets the dashboard's title and skeleton, but data-page
// still carries the name as given. The script starts a page function only for dashboard, job, log
// and transfer; on new-job it sets up just the shared parts, such as the log out button.
std::string ConsolePage(const std::string& page, const std::string& job, const std::string& csrf) {
  // The job name stays unescaped here because Head escapes the title; doing it twice would show
  // entity text in the browser's tab.
  std::string title = page == "job"        ? job
                      : page == "log"      ? "Job log"
                      : page == "transfer" ? "Import and export"
                      : page == "new-job"  ? "New job"
                                           : "Jobs";
  // Tests the same names as the title above, so a new page needs an entry in both chains, and one
  // in the script's page table if it has a function there.
  std::string body = page == "job"        ? kJob
                     : page == "log"      ? kLog
                     : page == "transfer" ? kTransfer
                     : page == "new-job"  ? NewJobForm()
                                          : kDashboard;
  // The job name can come straight from the query string, so it is escaped at each place it is
  // written: title, attribute and heading. The token travels in the page because the session
  // cookie is HttpOnly and the script cannot read it. The scripts come last so that the elements
  // they look up already exist, and console.js comes first so that its functions are defined when
  // the other two run.
  return Head(title) + "<body data-page=\"" + HtmlEscape(page) + "\" data-job=\"" +
         HtmlEscape(job) + "\" data-csrf=\"" + HtmlEscape(csrf) + "\">" + kNav +
         (page == "job" ? "<h1 class=\"job-title\">" + HtmlEscape(job) + "</h1>" : "") + body +
         "<script src=\"/static/console.js\"></script>"
         "<script src=\"/static/job-admin.js\"></script>"
         "<script src=\"/static/runs.js\"></script></body></html>\n";
}

const char* ConsoleStyle() {
  // Many of these classes are set by the script and must keep their names: ok, failed, held,
  // active, muted, gone, not-today, unset and changed. The three columns of .value match the
  // label, input and hint that jobPage() appends to a row. In the header, nav takes the free
  // width, and the automatic left margin then pushes #logout to the right edge.
  return R"(body{font:14px/1.4 system-ui,sans-serif;margin:0;background:#f4f5f7;color:#1d2330}
header{display:flex;align-items:center;gap:2em;background:#1d2330;color:#fff;padding:.6em 1.2em}
header a{color:#cfe0ff;margin-right:1.2em;text-decoration:none}header a:hover{text-decoration:underline}
.brand{font-weight:700;font-size:1.2em}nav{display:flex;align-items:center;flex:1}
#logout{margin-left:auto}main{padding:1em 1.2em;max-width:1200px}
h1.job-title{margin:.6em 1.2em 0;font-size:1.5em;word-break:break-all}
.panel{background:#fff;border:1px solid #d8dce3;border-radius:6px;padding:.8em 1.2em;margin-bottom:1em}
h2{font-size:1.1em;margin:.2em 0 .6em}table{border-collapse:collapse;width:100%}
th,td{text-align:left;padding:.35em .6em;border-bottom:1px solid #e6e8ec;vertical-align:top}
th{background:#f0f2f5;font-weight:600}dl{display:grid;grid-template-columns:max-content auto;gap:.2em 1.2em;margin:0}
dt{color:#5a6270}dd{margin:0}.muted{color:#6b7280;font-weight:400;font-size:.9em}
.ok{color:#0a7a2f}.failed,.error{color:#b42318}.held{color:#9a6700;font-weight:600}
.active{color:#1d4ed8;font-weight:600}tr.not-today td,tr.gone td{color:#9aa1ab}pre.log{background:#111827;color:#e5e7eb;padding:.8em;
max-height:28em;overflow:auto;white-space:pre-wrap;word-break:break-all;font-size:12px}
fieldset{border:1px solid #e6e8ec;border-radius:4px;margin:0 0 .8em}legend{font-weight:600}
.value{display:grid;grid-template-columns:14em 16em auto;gap:.6em;align-items:start;padding:.2em 0}
.value label{font-family:monospace}.value input{width:100%;box-sizing:border-box}
.value input.changed{background:#fff7d6}.value.unset input{color:#6b7280}
.actions{margin-top:.8em;display:flex;gap:.6em;align-items:center}button{padding:.35em .9em}
body.login main{display:flex;justify-content:center;margin-top:10vh}body.login form{min-width:20em}
)";
}

// All requests go through api(): with a payload it sends a POST with the CSRF token, without one a
// GET. A 401 moves the browser to /login and also throws, so the caller does not go on with
// missing data. Other failures throw the reply's error text, which the click handlers show.
// every() runs its work at once and then on a timer; the busy flag skips a tick while the last run
// still waits, so slow replies do not pile up, and a failed run is logged and tried again at the
// next tick.
const char* ConsoleScript() {
  // followLog starts at -1 and then sends back the next value of the last reply, so a poll
  // continues where the previous one ended. It keeps the last 2000 lines and scrolls only if the
  // view was within 4 pixels of the bottom before they were added. GROUPS is searched in order and
  // the first match wins: bCheckStartDir belongs to Program although the later bCheck pattern fits
  // it too. A save sends only inputs that differ from data-original; if one was edited, one value
  // is posted, and load() then sets new originals.
  return R"JS('use strict';
const body = document.body;
const csrf = body.dataset.csrf;

async function api(path, payload, raw) {
  const options = {credentials: 'same-origin', headers: {}};
  if (payload !== undefined) {
    options.method = 'POST';
    options.headers['X-CSRF-Token'] = csrf;
    if (raw) {
      options.body = payload;
      options.headers['Content-Type'] = 'application/octet-stream';
    } else {
      options.body = JSON.stringify(payload);
      options.headers['Content-Type'] = 'application/json';
    }
  }
  const response = await fetch(path, options);
  if (response.status === 401) {
    location.href = '/login';
    throw new Error('logged out');
  }
  const data = await response.json();
  if (!response.ok) throw new Error(data.error || response.statusText);
  return data;
}

function el(tag, text, cls) {
  const node = document.createElement(tag);
  if (text !== undefined && text !== null) node.textContent = text;
  if (cls) node.className = cls;
  return node;
}

function dl(target, pairs) {
  target.replaceChildren();
  for (const [name, value, cls] of pairs) {
    target.append(el('dt', name), el('dd', value === '' ? '-' : value, cls));
  }
}

function nextStartText(job, planning) {
  if (job.nextStart) return job.nextStart;
  if (job.hold !== '0') return 'held';
  return planning ? 'planning...' : 'none in the next 24 hours';
}

function holdText(hold) { return hold === '0' || hold === '' ? 'no' : 'held'; }
function resultClass(result) { return result === 'failed' ? 'failed' : result === 'succeeded' ? 'ok' : ''; }
function statusText(job) { return job.status || (job.running ? 'running' : (job.hold !== '0' ? 'held' : 'waiting')); }

function every(ms, work) {
  let busy = false;
  const run = async () => {
    if (busy) return;
    busy = true;
    try { await work(); } catch (error) { console.log(error); } finally { busy = false; }
  };
  run();
  return setInterval(run, ms);
}

document.getElementById('logout').addEventListener('click', async () => {
  try { await api('/logout', {}); } finally { location.href = '/login'; }
});

function showService(service, now) {
  dl(document.getElementById('service-values'), [
    ['State', service.running ? 'running' : 'stopped', service.running ? 'ok' : 'failed'],
    ['Last start', service.lastStart], ['Last end', service.lastEnd],
    ['Job group', service.group],
    ['Outside control', service.interface ? 'on' : 'off: ' + service.interfaceNote],
    ['Jobs', service.suspended ? 'suspended: no job starts until resumed' : 'not suspended',
     service.suspended ? 'failed' : '']]);
  document.getElementById('now').textContent = 'as of ' + now;
}

function lastSeenText(host) {
  if (host.lastSeenMs === null) return '';
  const ago = (host.lastSeenMs / 1000).toFixed(1) + ' s ago';
  return host.gone ? 'gone, last seen ' + ago : ago;
}

function showHosts(hosts, error) {
  const rows = document.querySelector('#hosts tbody');
  rows.replaceChildren();
  for (const host of hosts) {
    const row = el('tr');
    row.dataset.host = host.host;
    const shared = host.lastSeenMs !== null;
    row.append(el('td', host.own ? host.host + ' (this machine)' : host.host),
               el('td', host.role, host.gone ? '' : host.role === 'active' ? 'ok' : ''),
               el('td', shared ? String(host.epoch) : '-'), el('td', host.since || '-'),
               el('td', lastSeenText(host) || '-', host.gone ? 'failed' : ''));
    if (host.gone) row.className = 'gone';
    rows.append(row);
  }
  document.getElementById('hosts-note').textContent =
      error ? 'The hosts were not read: ' + error
            : hosts.length === 0 ? 'No host has announced itself yet.' : '';
}

function dashboard() {
  every(2000, async () => {
    const data = await api('/api/jobs');
    showService(data.service, data.now);
    showHosts(data.hosts, data.hostsError);
    const rows = document.querySelector('#jobs tbody');
    rows.replaceChildren();
    for (const job of data.jobs) {
      const row = el('tr');
      row.dataset.job = job.name;
      const link = el('a', job.name);
      link.href = '/job?name=' + encodeURIComponent(job.name);
      const name = el('td');
      name.append(link);
      row.append(name, el('td', job.when), el('td', statusText(job), job.running ? 'active' : ''),
                 el('td', holdText(job.hold), job.hold !== '0' ? 'held' : ''),
                 el('td', job.lastStart), el('td', job.lastEnd),
                 el('td', job.lastResult, resultClass(job.lastResult)),
                 el('td', nextStartText(job, data.planning)));
      row.children[7].className = 'next-start';
      if (!job.today) row.className = 'not-today';
      rows.append(row);
    }
    document.getElementById('jobs-note').textContent = data.jobs.length === 0
        ? 'The job group has no jobs.'
        : data.jobs.some(job => !job.today) ? 'Greyed: jobs with no start today.' : '';
  });
}

const GROUPS = [
  ['Schedule', /^(iHour|iMin|iSec|iCustom|sCustomTime|iFrequency|sFreq|bCalOption|iRunLate|bGlobalDateExclude|bExclDates|sExcl|bCust|iCust)/],
  ['Program', /^(iJobType|sProgram|sCommand|bCheckStartDir|sStartDir|iWin|bEndScreenSaver|sSysTarget)/],
  ['Before the start', /^(iCheckPreStart|bCheck|iPre|sPre|bPre|sVar|iVar|bVar|iDiskFree|sDiskFree)/],
  ['How it ends', /^(iTermination|bUse|iShutdownType|bForceClose|iJobComplete)/],
  ['After the run', /^(bPost|iPost|sPost|bDoPostJob|bDeleteJob)/],
  ['Hold and run-time status', /^(iHold|sLast|bLast)/],
];

function groupOf(name) {
  for (const [title, pattern] of GROUPS) if (pattern.test(name)) return title;
  return 'Other values';
}

function followLog(target, job) {
  let next = -1;
  target.replaceChildren();
  return every(2000, async () => {
    const filter = job();
    const data = await api('/api/log?job=' + encodeURIComponent(filter) + '&from=' + next);
    next = data.next;
    const stick = target.scrollTop + target.clientHeight >= target.scrollHeight - 4;
    for (const line of data.lines) target.append(el('div', line));
    while (target.childNodes.length > 2000) target.firstChild.remove();
    if (stick) target.scrollTop = target.scrollHeight;
  });
}

async function jobPage() {
  const name = body.dataset.job;
  const form = document.getElementById('values');
  const inputs = new Map();
  const load = async () => {
    const data = await api('/api/job?name=' + encodeURIComponent(name));
    form.replaceChildren();
    inputs.clear();
    const sets = new Map();
    for (const value of data.values) {
      const title = groupOf(value.name);
      if (!sets.has(title)) {
        const set = el('fieldset');
        set.append(el('legend', title));
        sets.set(title, set);
      }
      const row = el('div', undefined, value.set ? 'value' : 'value unset');
      const label = el('label', value.name);
      const input = el('input');
      input.name = value.name;
      input.value = value.value;
      input.dataset.original = value.value;
      input.id = 'value-' + value.name.replace(/[^A-Za-z0-9]/g, '_');
      label.htmlFor = input.id;
      input.addEventListener('input', () => input.classList.toggle('changed', input.value !== input.dataset.original));
      let hint = value.meaning;
      if (value.kind) hint += ' (' + value.kind + (value.min !== undefined ? ', ' + value.min + ' to ' + value.max : '') + ')';
      if (!value.set) hint += ' - default';
      row.append(label, input, el('span', hint, 'muted'));
      sets.get(title).append(row);
      inputs.set(value.name, input);
    }
    const order = GROUPS.map(g => g[0]).concat(['Other values']);
    for (const title of order) if (sets.has(title)) form.append(sets.get(title));
    for (const button of ['run', 'hold', 'release']) {
      document.getElementById(button).disabled = !data.interface;
      document.getElementById(button).title = data.interface ? '' : data.interfaceNote;
    }
    document.getElementById('action-note').textContent = data.interface ? '' : data.interfaceNote;
  };
  await load();
  document.getElementById('save').addEventListener('click', async () => {
    const values = {};
    for (const [valueName, input] of inputs) {
      if (input.value !== input.dataset.original) values[valueName] = input.value;
    }
    const result = document.getElementById('save-result');
    if (Object.keys(values).length === 0) {
      result.textContent = 'Nothing changed.';
      result.className = 'muted';
      return;
    }
    try {
      const answer = await api('/api/job/save?name=' + encodeURIComponent(name), {values});
      result.textContent = 'Saved ' + answer.saved + ' value(s); the service reloads its jobs.';
      result.className = 'ok';
      await load();
    } catch (error) {
      result.textContent = 'Not saved: ' + error.message;
      result.className = 'error';
    }
  });
  for (const action of ['run', 'hold', 'release']) {
    document.getElementById(action).addEventListener('click', async () => {
      const result = document.getElementById('action-result');
      result.textContent = 'Waiting for the service...';
      result.className = 'muted';
      try {
        const answer = await api('/api/job/action', {job: name, action});
        result.textContent = action + ': ' + answer.message;
        result.className = 'ok';
        await load();
      } catch (error) {
        result.textContent = action + ': ' + error.message;
        result.className = 'error';
      }
    });
  }
  every(2000, async () => {
    const data = await api('/api/jobs');
    const job = data.jobs.find(j => j.name.toLowerCase() === name.toLowerCase());
    if (!job) return;
    dl(document.getElementById('job-status'), [
      ['Status', statusText(job), job.running ? 'active' : ''],
      ['Hold', holdText(job.hold), job.hold !== '0' ? 'held' : ''], ['Runs', job.when],
      ['Last start', job.lastStart], ['Last end', job.lastEnd],
      ['Last result', job.lastResult, resultClass(job.lastResult)],
      ['Next start', nextStartText(job, data.planning), 'next-start']]);
  });
  followLog(document.getElementById('log'), () => name);
}

function logPage() {
  const filter = document.getElementById('filter');
  const follow = document.getElementById('follow');
  filter.value = body.dataset.job;
  let timer = null;
  const start = () => {
    if (timer) clearInterval(timer);
    timer = follow.checked ? followLog(document.getElementById('log'), () => filter.value.trim()) : null;
  };
  filter.addEventListener('change', start);
  follow.addEventListener('change', start);
  start();
}

function transferPage() {
  document.getElementById('import').addEventListener('submit', async event => {
    event.preventDefault();
    const file = document.getElementById('import-file').files[0];
    const kind = document.querySelector('input[name=kind]:checked').value;
    const replace = document.getElementById('replace').checked ? '1' : '0';
    const result = document.getElementById('import-result');
    try {
      const answer = await api('/api/import?kind=' + kind + '&replace=' + replace, file, true);
      result.textContent = answer.message;
      result.className = 'ok';
    } catch (error) {
      result.textContent = 'Not imported: ' + error.message;
      result.className = 'error';
    }
  });
}

const page = ({dashboard, job: jobPage, log: logPage, transfer: transferPage})[body.dataset.page];
if (page) page();
)JS";
}

}  // namespace vx
