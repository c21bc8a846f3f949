/*
 * Holds the browser side of the run views as two string constants, a style sheet fragment and a
 * script, both compiled into the program. The script is one function that runs as soon as it loads
 * and picks runsPage or timelinePanel from the body's data-page; on other pages it builds nothing.
 * Either one builds its panel once, polls a JSON address with every(), keeps the newest answer in
 * a closure variable and draws from that, so a resize redraws without a new request. Since el,
 * every, api and body come from outside this script, whatever defines them has to load before it.
 */
#include "console/run_history_script.h"

namespace vx {

// The class names are shared with the script, so a rename must happen in both strings. The script
// gives each table row the class that kindOf returns and toggles "selected" on the run whose
// output is open. The rule for failed rows colours td:nth-child(5), which is the Result cell in
// the order Run, Trigger, Start, Duration, Result, Exit code; a column put in before it would move
// the colour to the wrong cell. The table scrolls sideways inside .table-wrap, so a wide one
// doesn't stretch the page.
const char* RunHistoryStyle() {
  // A timeline row is a two-column grid, the job's name and its strip. The minmax(0,1fr) lets the
  // strip shrink below its content's width, and a long name is cut with an ellipsis while the
  // link's title still gives it in full. Up to 600px wide the grid falls to one column, with the
  // name above the strip; the hour labels' row has an empty name, which is hidden there so that it
  // leaves no blank line. The script measures a probe row in the page before drawing, so its
  // pictures follow whichever layout applies.
  return R"(.legend{display:flex;flex-wrap:wrap;gap:.3em 1.2em;list-style:none;padding:0;margin:.2em 0 .6em}
.legend li{display:flex;align-items:center;gap:.35em}.legend svg{width:18px;height:18px}
.chart svg,.tl-strip{display:block;width:100%}.chart{margin-bottom:.6em}
.table-wrap{overflow-x:auto;max-width:100%}tr.missed td{color:#b45309}
tr.failed td:nth-child(5){color:#b42318;font-weight:600}tr.selected td{background:#eef4ff}
.tl-row{display:grid;grid-template-columns:minmax(6em,12em) minmax(0,1fr);gap:.6em;align-items:center;
border-bottom:1px solid #eef0f3}.tl-name{overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.tl-halves{display:flex;justify-content:space-between;gap:.8em}.bar,.mark a{cursor:pointer}
@media (max-width:600px){.tl-row{grid-template-columns:minmax(0,1fr);gap:0}.tl-row .tl-name:empty{display:none}
main{padding:.6em}.panel{padding:.6em}}
)";
}

// On a job page the runs are fetched every 5 seconds and redrawn only if their JSON differs from
// the last answer. openOutput polls each second and passes the last answer's "next" back as
// "from", asking again at once while more is waiting: with pieces of 65536 bytes, 150000 bytes
// take three requests, from 0, 65536 and 131072. An empty text ends that inner loop, so it can't
// spin. After each await, shown is compared with id, which drops a late answer for a run the user
// has left. every() must return an interval id, because clearInterval stops the polling.
const char* RunHistoryScript() {
  // Chart bars are scaled to the longest run: the base is at y 134 and the top at 14, so with a
  // longest run of 10 s one of 5 s starts at 74 and is 60 high. Slots are sized for at least 30
  // runs, so a few runs don't become huge bars. The timeline maps data.from to data.to linearly
  // onto the width; over 48 hours, 960 pixels give 20 an hour and put now at 480. Grid lines are
  // rounded up to multiples of 3 hours (6 on strips under 500 pixels), so they fall on whole UTC
  // hours.
  return R"JS('use strict';
(() => {
const SVG = 'http://www.w3.org/2000/svg';
const COLOURS = {planned: '#1d4ed8', succeeded: '#15803d', running: '#6d28d9', failed: '#b42318',
                 missed: '#b45309'};
const WORDS = {planned: 'planned start', succeeded: 'succeeded', running: 'running',
               failed: 'failed (or ended otherwise)', missed: 'missed due time'};

function svg(tag, attributes, text) {
  const node = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes || {})) node.setAttribute(name, String(value));
  if (text !== undefined) node.textContent = text;
  return node;
}

function titled(node, text) {
  node.append(svg('title', {}, text));
  return node;
}

function kindOf(result) {
  return result === 'succeeded' || result === 'running' || result === 'missed' ? result : 'failed';
}

// Every kind has a shape of its own besides its colour: an open ring (planned),
// a dot (succeeded), a square (running), a cross on a full-height line (failed),
// an open diamond on a dashed line (missed).
function glyph(kind, x, y, size) {
  const c = COLOURS[kind];
  const g = svg('g', {class: 'mark ' + kind});
  const s = size;
  if (kind === 'planned') {
    g.append(svg('circle', {cx: x, cy: y, r: s * 0.45, fill: '#fff', stroke: c, 'stroke-width': 2}));
  } else if (kind === 'succeeded') {
    g.append(svg('circle', {cx: x, cy: y, r: s * 0.4, fill: c}));
  } else if (kind === 'running') {
    g.append(svg('rect', {x: x - s * 0.4, y: y - s * 0.4, width: s * 0.8, height: s * 0.8, fill: c}));
  } else if (kind === 'failed') {
    const d = s * 0.45;
    g.append(svg('path', {d: `M${x - d} ${y - d}L${x + d} ${y + d}M${x - d} ${y + d}L${x + d} ${y - d}`,
                          stroke: c, 'stroke-width': 3, 'stroke-linecap': 'round', fill: 'none'}));
  } else {
    const d = s * 0.55;
    g.append(svg('path', {d: `M${x} ${y - d}L${x + d} ${y}L${x} ${y + d}L${x - d} ${y}Z`,
                          fill: '#fff', stroke: c, 'stroke-width': 2.5}));
  }
  return g;
}

function legend(kinds) {
  const list = el('ul', undefined, 'legend');
  for (const kind of kinds) {
    const icon = svg('svg', {viewBox: '0 0 18 18', 'aria-hidden': 'true'});
    icon.append(glyph(kind, 9, 9, 12));
    const item = el('li');
    item.append(icon, el('span', WORDS[kind]));
    list.append(item);
  }
  return list;
}

// Draws again when the page's width changes, so that the pictures fit their box.
function onResize(draw) {
  let timer = null;
  window.addEventListener('resize', () => {
    clearTimeout(timer);
    timer = setTimeout(draw, 150);
  });
}

// Redraws `container` by `redraw` and gives the focus back to the link that had it, so that
// a refresh does not take a keyboard user's place away.
function keepFocus(container, redraw) {
  const active = document.activeElement;
  const href = active && container.contains(active) ? active.getAttribute('href') : null;
  redraw();
  if (href === null) return;
  const again = [...container.querySelectorAll('a')].find(a => a.getAttribute('href') === href);
  if (again) again.focus();
}

function seconds(value) {
  return value === null || value === undefined ? '' : value.toFixed(3) + ' s';
}

function panel(id, title) {
  const section = el('section', undefined, 'panel');
  section.id = id;
  section.append(el('h2', title));
  return section;
}

// ---- a job page: its runs, their durations, a run's output ----

function runsPage() {
  const name = body.dataset.job;
  const runsPanel = panel('runs-panel', 'Runs');
  const chart = el('div', undefined, 'chart');
  chart.id = 'duration-chart';
  chart.setAttribute('role', 'img');
  chart.setAttribute('aria-label', 'Durations of the last 100 runs, coloured by result');
  const table = el('table');
  table.id = 'runs';
  const head = el('tr');
  for (const title of ['Run', 'Trigger', 'Start', 'Duration', 'Result', 'Exit code']) head.append(el('th', title));
  const thead = el('thead');
  thead.append(head);
  table.append(thead, el('tbody'));
  const wrap = el('div', undefined, 'table-wrap');
  wrap.append(table);
  const note = el('p', undefined, 'muted');
  note.id = 'runs-note';
  runsPanel.append(el('p', 'Durations of the last 100 runs (newest on the right):', 'muted'), chart,
                   legend(['succeeded', 'failed', 'running', 'missed']), wrap, note);

  const outputPanel = panel('output-panel', 'Output');
  const outputStatus = el('p', 'Choose a run to see what it printed.', 'muted');
  outputStatus.id = 'output-status';
  outputStatus.setAttribute('role', 'status');
  const output = el('pre', undefined, 'log');
  output.id = 'run-output';
  output.tabIndex = 0;
  outputPanel.append(outputStatus, output);

  document.getElementById('job-status').closest('section').after(runsPanel, outputPanel);

  let runs = null;
  let following = null;
  let shown = 0;

  async function openOutput(id) {
    if (following) clearInterval(following);
    shown = id;
    output.replaceChildren();
    output.dataset.run = id;
    outputPanel.querySelector('h2').textContent = 'Output of run ' + id;
    for (const row of table.tBodies[0].rows) row.classList.toggle('selected', row.dataset.run === String(id));
    let next = 0;
    const timer = every(1000, async () => {
      let data;
      do {
        data = await api('/api/run/output?job=' + encodeURIComponent(name) + '&run=' + id + '&from=' + next);
        if (shown !== id) return;
        if (data.restarted) output.replaceChildren();
        if (data.text) output.append(document.createTextNode(data.text));
        next = data.next;
      } while (data.next < data.size && data.text);
      output.scrollTop = output.scrollHeight;
      outputStatus.textContent = data.running ? 'Running: new output is shown as it comes.'
                                              : 'Run ' + id + ' ' + data.result + '; ' + data.size + ' bytes.';
      outputStatus.className = data.running ? 'active' : data.result === 'succeeded' ? 'ok' : 'failed';
      if (!data.running) clearInterval(timer);
    });
    following = timer;
  }

  function showTable() {
    const rows = table.tBodies[0];
    rows.replaceChildren();
    for (const run of runs.slice(0, 25)) {
      const kind = kindOf(run.result);
      const row = el('tr', undefined, kind);
      row.dataset.run = run.run;
      const cell = el('td');
      if (run.output) {
        const link = el('a', String(run.run));
        link.href = '/job?name=' + encodeURIComponent(name) + '&run=' + run.run;
        link.title = 'Show the output of run ' + run.run;
        link.addEventListener('click', event => {
          event.preventDefault();
          openOutput(run.run);
        });
        cell.append(link);
      } else {
        cell.textContent = String(run.run);
      }
      const result = run.reason ? run.result + ' (' + run.reason + ')' : run.result;
      row.append(cell, el('td', run.trigger), el('td', run.start || run.due), el('td', seconds(run.duration)),
                 el('td', result), el('td', run.exitCode === null ? '' : String(run.exitCode)));
      if (run.run === shown) row.classList.add('selected');
      rows.append(row);
    }
    note.textContent = runs.length === 0 ? 'No runs are recorded yet.'
        : runs.length > 25 ? 'The newest 25 of ' + runs.length + ' runs; vxctl job runs lists more.' : '';
  }

  function drawChart() {
    if (!runs) return;
    const width = Math.max(240, chart.clientWidth);
    const height = 150, left = 56, bottom = 16, top = 14;
    const picture = svg('svg', {viewBox: `0 0 ${width} ${height}`, width: width, height: height});
    const shown100 = runs.slice(0, 100).reverse();
    const longest = Math.max(0.001, ...shown100.map(run => run.duration || 0));
    const slot = (width - left) / Math.max(shown100.length, 30);
    const base = height - bottom;
    const y = value => base - (value / longest) * (base - top);
    picture.append(svg('line', {x1: left, y1: base, x2: width, y2: base, stroke: '#9aa1ab'}),
                   svg('line', {x1: left, y1: top, x2: width, y2: top, stroke: '#e6e8ec'}),
                   svg('text', {x: left - 6, y: top + 4, 'text-anchor': 'end', 'font-size': 11, fill: '#5a6270'},
                       seconds(longest)),
                   svg('text', {x: left - 6, y: base + 4, 'text-anchor': 'end', 'font-size': 11, fill: '#5a6270'}, '0 s'));
    shown100.forEach((run, i) => {
      const kind = kindOf(run.result);
      const x = left + i * slot + slot * 0.15;
      const w = Math.max(1, slot * 0.7);
      const words = 'Run ' + run.run + ': ' + run.result + (run.reason ? ' (' + run.reason + ')' : '') +
          (run.duration !== null ? ', ' + seconds(run.duration) : '') +
          (run.exitCode !== null ? ', exit code ' + run.exitCode : '') + ', ' + (run.start || run.due);
      let shape;
      if (kind === 'missed') {
        shape = titled(glyph('missed', x + w / 2, base - 6, Math.min(12, slot)), words);
      } else {
        const barTop = run.duration === null ? base - 3 : Math.min(base - 2, y(run.duration));
        shape = titled(svg('rect', {class: 'bar ' + kind, x: x, y: barTop, width: w, height: base - barTop,
                                    fill: COLOURS[kind]}), words);
        if (kind === 'failed') {
          const g = svg('g');
          g.append(shape, glyph('failed', x + w / 2, barTop - 6, Math.min(9, slot)));
          shape = g;
        }
      }
      shape.dataset.run = run.run;
      if (run.output) shape.addEventListener('click', () => openOutput(run.run));
      picture.append(shape);
    });
    chart.replaceChildren(picture);
  }

  every(5000, async () => {
    const data = await api('/api/job/runs?name=' + encodeURIComponent(name) + '&last=100');
    const changed = JSON.stringify(data.runs) !== JSON.stringify(runs);
    runs = data.runs;
    if (!changed) return;
    keepFocus(table, showTable);
    drawChart();
  });
  onResize(drawChart);
  const asked = new URLSearchParams(location.search).get('run');
  if (asked && /^[0-9]+$/.test(asked)) openOutput(Number(asked));
}

// ---- the dashboard: the last and the next 24 hours ----

function clockText(ms) {
  const t = new Date(ms);
  return String(t.getUTCHours()).padStart(2, '0') + ':' + String(t.getUTCMinutes()).padStart(2, '0');
}

function timelinePanel() {
  const section = panel('timeline-panel', 'The day at a glance');
  const halves = el('div', undefined, 'tl-halves muted');
  halves.append(el('span', '\u2190 the last 24 hours (history)'), el('span', 'now'),
                el('span', 'the next 24 hours (plan) \u2192'));
  const rows = el('div');
  rows.id = 'timeline';
  const note = el('p', undefined, 'muted');
  note.id = 'timeline-note';
  section.append(legend(['planned', 'succeeded', 'running', 'failed', 'missed']), halves, rows, note);
  const service = document.getElementById('service');
  if (service) service.after(section); else document.querySelector('main').append(section);

  let data = null;
  const height = 30, mid = 15;

  function strip(width, draw) {
    const picture = svg('svg', {class: 'tl-strip', viewBox: `0 0 ${width} ${height}`, height: height,
                                preserveAspectRatio: 'none'});
    const x = t => (t - data.from) / (data.to - data.from) * width;
    const step = (width < 500 ? 6 : 3) * 3600000;
    for (let t = Math.ceil(data.from / step) * step; t < data.to; t += step) {
      picture.append(svg('line', {x1: x(t), y1: 0, x2: x(t), y2: height, stroke: '#eef0f3'}));
    }
    draw(picture, x, step);
    picture.append(svg('line', {x1: x(data.now), y1: 0, x2: x(data.now), y2: height, stroke: '#1d2330',
                                'stroke-dasharray': '3 2'}));
    return picture;
  }

  function row(nameNode, width, draw) {
    const line = el('div', undefined, 'tl-row');
    line.append(nameNode);
    const picture = strip(width, draw);
    line.append(picture);
    return line;
  }

  function draw() {
    if (!data) return;
    rows.replaceChildren();
    // The strips' width: measured on an empty row, as the layout gives it.
    const probe = row(el('span', '', 'tl-name'), 100, () => {});
    rows.append(probe);
    const width = Math.max(200, Math.round(probe.lastChild.getBoundingClientRect().width));
    probe.remove();
    rows.append(row(el('span', '', 'tl-name'), width, (picture, x, step) => {
      for (let t = Math.ceil(data.from / step) * step; t < data.to; t += step) {
        if (x(t) < 16 || x(t) > width - 16) continue;
        picture.append(svg('text', {x: x(t), y: 20, 'text-anchor': 'middle', 'font-size': 11, fill: '#5a6270'},
                           clockText(t)));
      }
    }));
    for (const job of data.jobs) {
      const link = el('a', job.name, 'tl-name');
      link.href = '/job?name=' + encodeURIComponent(job.name);
      link.title = job.name;
      const line = row(link, width, (picture, x) => {
        for (const band of job.bands) {
          const x1 = x(band.from), x2 = Math.max(x(band.to), x1 + 2);
          const loud = band.kind === 'failed' || band.kind === 'missed';
          const words = band.count + ' ' + (band.kind === 'planned' ? 'planned starts' : band.kind + ' runs') +
              (band.label ? ' (' + band.label + ')' : '') + ', ' + band.fromTime + ' to ' + band.toTime;
          const g = titled(svg('g', {class: 'band ' + band.kind}), words);
          g.append(svg('rect', {x: x1, y: loud ? 3 : mid - 5, width: x2 - x1, height: loud ? height - 6 : 10,
                                fill: COLOURS[band.kind], 'fill-opacity': loud ? 0.25 : 0.35,
                                stroke: COLOURS[band.kind]}));
          if (loud) g.append(glyph(band.kind, x1 + 6, mid, 10));
          picture.append(g);
        }
        for (const mark of job.marks) {
          const at = x(mark.at);
          const loud = mark.kind === 'failed' || mark.kind === 'missed';
          const words = (mark.kind === 'planned' ? 'planned start' : mark.kind) +
              (mark.run ? ', run ' + mark.run : '') + (mark.label ? ' (' + mark.label + ')' : '') + ', ' + mark.time;
          let node = titled(glyph(mark.kind, at, mid, loud ? 14 : 10), words);
          if (loud) {
            picture.append(svg('line', {x1: at, y1: 1, x2: at, y2: height - 1, stroke: COLOURS[mark.kind],
                                        'stroke-width': 1.5,
                                        'stroke-dasharray': mark.kind === 'missed' ? '3 2' : 'none'}));
          }
          if (mark.kind === 'failed' && mark.run) {
            const a = svg('a', {href: '/job?name=' + encodeURIComponent(job.name) + '&run=' + mark.run});
            a.append(node);
            node = a;
          }
          node.dataset.at = mark.at;
          picture.append(node);
        }
      });
      line.dataset.job = job.name;
      rows.append(line);
    }
    note.textContent = (data.planning ? 'Planning the next 24 hours... ' : '') +
        'Times as of ' + data.nowText + '. Many starts of one kind show as a band; hover for counts.';
  }

  every(10000, async () => {
    data = await api('/api/timeline');
    keepFocus(rows, draw);
  });
  onResize(() => keepFocus(rows, draw));
}

if (body.dataset.page === 'job') runsPage();
if (body.dataset.page === 'dashboard') timelinePanel();
})();
)JS";
}

}  // namespace vx
