/*
 * Builds the new-job form as fixed markup around a list of job types read from the catalogue, and
 * holds the browser script that drives both that form and the job page's administration panel.
 * Markup and script meet through element ids and the data-when, data-days and data-type
 * attributes, whose values must equal those of the selects that show them. On submit the script
 * gathers the chosen inputs into one JSON object and posts it to the job API, which refuses field
 * names it does not know. A change to an id, an option value or a field name therefore has to be
 * made on both sides.
 */
#include "console/job_admin_page.h"

#include "console/html_escape.h"
#include "store/value_catalogue.h"

namespace vx {
namespace {

// The catalogue's job types ("job type: 0 program, 1 system action, ...") as
// the options of a select, the program first.
std::string JobTypeOptions() {
  // `meaning` is a view of the catalogue's text, so the trimming below moves the view and leaves
  // the catalogue alone. The catalogue must have this entry, since the result is used directly.
  std::string_view meaning = FindValue(ValueKey::kJob, "iJobType")->meaning;
  // Drops the heading with its colon and the space after it: in "job type: 0 program" the colon is
  // at index 8, so ten characters go and the view starts at "0".
  meaning.remove_prefix(meaning.find(':') + 2);
  std::string options;
  while (!meaning.empty()) {
    // Items are parted by a comma and a space, so a type's own name must not contain that pair.
    // For the last item `end` is npos and substr takes all that remains.
    size_t end = meaning.find(", ");
    std::string_view item = meaning.substr(0, end);
    // Only the first space splits number from name: "19 run another job" gives the value "19" and
    // the label "run another job".
    size_t space = item.find(' ');
    options += "<option value=\"" + HtmlEscape(item.substr(0, space)) + "\">" +
               HtmlEscape(item.substr(space + 1)) + "</option>";
    // The last item needs its own case: npos + 2 would wrap round to 1 and the loop would go on
    // with the rest of the same item instead of ending.
    meaning = end == std::string_view::npos ? std::string_view() : meaning.substr(end + 2);
  }
  return options;
}

// Ends inside the open job-type select, so that the options can follow directly. The inputs are
// mostly found by id and have no name attribute; the weekday boxes are the exception, collected
// through their shared name. A block with data-when or data-days is shown while its select has
// that very value. The days value "every" has no block, so choosing it shows no further input.
const char kFormStart[] = R"(<main>
<section class="panel"><h2>New job</h2>
<form id="new-job" class="job-form">
<p class="field"><label for="nj-name">Name</label>
<input id="nj-name" name="name" type="text" required maxlength="255" autocomplete="off"></p>
<fieldset><legend>When it starts</legend>
<p class="field"><label for="nj-when">Starts</label>
<select id="nj-when"><option value="at">at a time</option><option value="times">at listed times</option>
<option value="every">every N seconds or minutes</option>
<option value="afterStart">minutes after the service starts</option>
<option value="onDemand">on demand</option></select></p>
<p class="field" data-when="at"><label for="nj-at">Time</label>
<input id="nj-at" type="time" step="1" value="02:30"></p>
<p class="field" data-when="times"><label for="nj-times">Times (HH:MM, apart by commas)</label>
<input id="nj-times" type="text" placeholder="08:00, 12:30, 17:45"></p>
<p class="field" data-when="every"><label for="nj-every">Every</label>
<span><input id="nj-every" type="number" min="1" value="10">
<label for="nj-every-unit" class="inline">in</label>
<select id="nj-every-unit"><option value="s">seconds</option><option value="m">minutes</option></select></span></p>
<p class="field" data-when="afterStart"><label for="nj-after">Minutes after the service starts</label>
<input id="nj-after" type="number" min="1" value="5"></p>
</fieldset>
<fieldset id="nj-day-set"><legend>On which days</legend>
<p class="field"><label for="nj-days">Days</label>
<select id="nj-days"><option value="every">every day</option><option value="mask">weekdays I mark</option>
<option value="monthDays">days of the month</option><option value="lastDay">the last day of the month</option>
<option value="nthWeekday">one weekday of the month</option><option value="everyDays">every N days</option>
<option value="dates">listed dates</option></select></p>
<fieldset class="field weekdays" data-days="mask"><legend>Weekdays</legend>
<label><input type="checkbox" name="weekday" value="mon" checked> Mon</label>
<label><input type="checkbox" name="weekday" value="tue" checked> Tue</label>
<label><input type="checkbox" name="weekday" value="wed" checked> Wed</label>
<label><input type="checkbox" name="weekday" value="thu" checked> Thu</label>
<label><input type="checkbox" name="weekday" value="fri" checked> Fri</label>
<label><input type="checkbox" name="weekday" value="sat"> Sat</label>
<label><input type="checkbox" name="weekday" value="sun"> Sun</label></fieldset>
<p class="field" data-days="monthDays"><label for="nj-month-days">Days of the month (1 to 31, apart by commas)</label>
<input id="nj-month-days" type="text" placeholder="1, 15"></p>
<p class="field" data-days="nthWeekday"><label for="nj-week">Week of the month</label>
<span><select id="nj-week"><option>first</option><option>second</option><option>third</option><option>last</option></select>
<label for="nj-weekday" class="inline">day</label>
<select id="nj-weekday"><option value="mon">Monday</option><option value="tue">Tuesday</option>
<option value="wed">Wednesday</option><option value="thu">Thursday</option><option value="fri">Friday</option>
<option value="sat">Saturday</option><option value="sun">Sunday</option></select></span></p>
<p class="field" data-days="everyDays"><label for="nj-every-days">Every N days</label>
<span><input id="nj-every-days" type="number" min="1" value="2">
<label for="nj-from" class="inline">from</label> <input id="nj-from" type="date"></span></p>
<p class="field" data-days="dates"><label for="nj-dates">Dates (yyyy/mm/dd, apart by commas)</label>
<input id="nj-dates" type="text" placeholder="2026/12/24, 2026/12/31"></p>
</fieldset>
<fieldset><legend>What it runs</legend>
<p class="field"><label for="nj-type">Job type</label><select id="nj-type">)";

// Closes the select left open by kFormStart. The two data-type="0" blocks belong to the program
// type, the one type whose values are entered here; for the others the script hides them and shows
// the note instead.
const char kFormEnd[] = R"(</select></p>
<p class="field" data-type="0"><label for="nj-program">Program</label>
<input id="nj-program" type="text" placeholder="/usr/local/bin/backup"></p>
<p class="field" data-type="0"><label for="nj-args">Arguments</label>
<input id="nj-args" type="text" placeholder="--full /srv"></p>
<p class="muted" id="nj-type-note" hidden>Set this type's own values on the job page once it is made.</p>
<p><label><input id="nj-hold" type="checkbox"> Make it held (it does not start until released)</label></p>
</fieldset>
<p class="muted">Every value is checked against the catalogue; the job is written in one transaction
and the service reloads its jobs.</p>
<p><button type="submit">Create the job</button> <span id="nj-result" role="status"></span></p>
</form></section>
</main>
)";

}  // namespace

std::string NewJobForm() { return kFormStart + JobTypeOptions() + kFormEnd; }

// The last two lines of the script choose by the body's data-page which part runs, so the same
// text can be served to both pages and does nothing on others. On the new-job page, changing a
// select reruns `update`, which sets what is visible; it is also called once at the start, because
// the markup itself hides none of the choice blocks. On the job page the panel is built from
// elements, and adminForm names each input after its form: "copy-job" gets "copy-job-name", the id
// the submit listener reads.
const char* JobAdminScript() {
  // Backslashes in this raw literal reach the browser as written, as /\s+/g needs. newJobFields
  // sends only what the selects choose, in the forms AddOptions takes: 10 and "m" become "10m",
  // "08:00, 12:30" becomes "08:00,12:30", the date 2026-12-24 becomes "2026/12/24", and a time
  // longer than five characters is cut to hh:mm:ss. An on-demand job sends no day fields at all,
  // and program and arguments go only with type "0". The preset start date is today in UTC, which
  // near midnight can differ from the local date.
  return R"JS('use strict';
function showOnly(form, attribute, value) {
  for (const node of form.querySelectorAll('[' + attribute + ']')) {
    node.hidden = node.getAttribute(attribute) !== value;
  }
}

function clockText(text) { return text.length === 5 ? text : text.slice(0, 8); }

function newJobFields() {
  const value = id => document.getElementById(id).value.trim();
  const fields = {name: value('nj-name'), type: value('nj-type'),
                  hold: document.getElementById('nj-hold').checked};
  const when = value('nj-when');
  if (when === 'at') fields.at = clockText(value('nj-at'));
  if (when === 'times') fields.times = value('nj-times').replace(/\s+/g, '');
  if (when === 'every') fields.every = value('nj-every') + value('nj-every-unit');
  if (when === 'afterStart') fields.afterStart = value('nj-after');
  if (when === 'onDemand') fields.onDemand = true;
  const days = value('nj-days');
  if (when !== 'onDemand') {
    if (days === 'mask') {
      fields.days = [...document.querySelectorAll('input[name=weekday]:checked')]
          .map(box => box.value).join(',');
    }
    if (days === 'monthDays') fields.monthDays = value('nj-month-days').replace(/\s+/g, '');
    if (days === 'lastDay') fields.lastDay = true;
    if (days === 'nthWeekday') fields.nthWeekday = value('nj-week') + ',' + value('nj-weekday');
    if (days === 'everyDays') {
      fields.everyDays = value('nj-every-days');
      fields.from = value('nj-from').replaceAll('-', '/');
    }
    if (days === 'dates') fields.dates = value('nj-dates').replace(/\s+/g, '');
  }
  if (fields.type === '0') {
    fields.program = value('nj-program');
    fields.args = value('nj-args');
  }
  return fields;
}

function newJobPage() {
  const form = document.getElementById('new-job');
  const when = document.getElementById('nj-when');
  const days = document.getElementById('nj-days');
  const type = document.getElementById('nj-type');
  const from = document.getElementById('nj-from');
  from.value = new Date().toISOString().slice(0, 10);
  const update = () => {
    showOnly(form, 'data-when', when.value);
    showOnly(form, 'data-days', days.value);
    showOnly(form, 'data-type', type.value === '0' ? '0' : '');
    document.getElementById('nj-day-set').hidden = when.value === 'onDemand';
    document.getElementById('nj-type-note').hidden = type.value === '0';
  };
  for (const select of [when, days, type]) select.addEventListener('change', update);
  update();
  form.addEventListener('submit', async event => {
    event.preventDefault();
    const result = document.getElementById('nj-result');
    const fields = newJobFields();
    result.textContent = 'Creating...';
    result.className = 'muted';
    try {
      await api('/api/job/new', fields);
      location.href = '/job?name=' + encodeURIComponent(fields.name);
    } catch (error) {
      result.textContent = 'Not created: ' + error.message;
      result.className = 'error';
    }
  });
  document.getElementById('nj-name').focus();
}

// One small form of the job page's administration panel: a label, an input
// and a button, or just a button.
function adminForm(id, labelText, buttonText) {
  const form = el('form', undefined, 'admin-form');
  form.id = id;
  if (labelText) {
    const input = el('input');
    input.id = id + '-name';
    input.type = 'text';
    input.required = true;
    input.maxLength = 255;
    input.autocomplete = 'off';
    const label = el('label', labelText);
    label.htmlFor = input.id;
    form.append(label, input);
  }
  const button = el('button', buttonText);
  button.type = 'submit';
  form.append(button);
  return form;
}

function jobAdminPanel() {
  const name = body.dataset.job;
  const panel = el('section', undefined, 'panel');
  panel.id = 'job-admin';
  const result = el('p');
  result.id = 'admin-result';
  result.setAttribute('role', 'status');
  const copy = adminForm('copy-job', 'Copy as', 'Copy');
  const rename = adminForm('rename-job', 'New name', 'Rename');
  const remove = adminForm('remove-job', '', 'Remove this job');
  panel.append(el('h2', 'Copy, rename or remove'), copy, rename, remove, result);
  const main = document.querySelector('main');
  main.insertBefore(panel, main.children[1] || null);

  const send = async (path, payload, then) => {
    result.textContent = 'Working...';
    result.className = 'muted';
    try {
      const answer = await api(path, payload);
      result.textContent = answer.message;
      result.className = 'ok';
      then(answer);
    } catch (error) {
      result.textContent = error.message;
      result.className = 'error';
    }
  };
  const open = answer => { location.href = '/job?name=' + encodeURIComponent(answer.name); };
  copy.addEventListener('submit', event => {
    event.preventDefault();
    send('/api/job/copy', {job: name, name: document.getElementById('copy-job-name').value.trim()}, open);
  });
  rename.addEventListener('submit', event => {
    event.preventDefault();
    send('/api/job/rename', {job: name, name: document.getElementById('rename-job-name').value.trim()}, open);
  });
  remove.addEventListener('submit', event => {
    event.preventDefault();
    if (!confirm('Remove the job ' + name + '? A run that is going on is left to end.')) return;
    send('/api/job/remove', {job: name}, () => { location.href = '/'; });
  });
}

if (body.dataset.page === 'new-job') newJobPage();
if (body.dataset.page === 'job') jobAdminPanel();
)JS";
}

}  // namespace vx
