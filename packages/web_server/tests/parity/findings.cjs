// What the parity kit found, held against its two tables: allowed_differences.json (differences
// by design, each with its reason) and known_differences_pending_a_mend.json (faults that a
// named mend removes). A row matches a finding of its project (or every project,
// "*"), of its step (any step when it names none) and of its kind, whose detail is its "text"
// exactly (or one of its texts) or holds its "match".
'use strict';

function matches(row, finding) {
  if (row.project !== '*' && row.project !== finding.project) return false;
  if (row.step !== undefined && row.step !== finding.step) return false;
  if (row.kind !== finding.kind) return false;
  if (row.text !== undefined) return [].concat(row.text).includes(finding.detail);
  return row.match !== undefined && finding.detail.includes(row.match);
}

function rowName(row) {
  const step = row.step === undefined ? '' : ` step ${row.step}`;
  return `${row.project}${step} ${row.kind} ${JSON.stringify(row.text ?? row.match)}`;
}

class Findings {
  constructor(allowed, pending) {
    this.allowed = allowed.map((row) => ({ ...row, used: 0 }));
    this.pending = pending.map((row) => ({ ...row, used: 0 }));
    this.faults = [];
    this.stepNames = new Map();
  }

  // What the steps of a project do, for the report: names[0] is the page as loaded.
  nameSteps(project, names) {
    this.stepNames.set(project, names);
  }

  // `step` is the index of the snapshot (0: the page as loaded) or a label of a check.
  add(project, step, kind, detail) {
    const finding = { project, step, kind, detail: String(detail) };
    const row = this.allowed.find((candidate) => matches(candidate, finding))
      || this.pending.find((candidate) => matches(candidate, finding));
    if (row) {
      row.used += 1;
      return;
    }
    this.faults.push(finding);
  }

  // Prints the findings; answers whether the run fails. With `only`, only the rows of that
  // project are expected to match (one project need not meet every row of all of them).
  report(only) {
    const inScope = (row) => !only || row.project === only;
    for (const row of this.allowed.filter((r) => r.used > 0)) console.log(`allowed ${row.used}x ${rowName(row)}: ${row.reason}`);
    for (const row of this.pending.filter((r) => r.used > 0)) console.log(`pending a mend (${row.mend}) ${row.used}x ${rowName(row)}: ${row.differs}`);
    for (const row of this.allowed.filter((r) => r.used === 0 && inScope(r))) {
      console.log(`allowed_differences.json: ${rowName(row)} no longer matches anything and can go`);
    }
    const stale = this.pending.filter((r) => r.used === 0 && inScope(r));
    for (const row of stale) {
      console.error(`known_differences_pending_a_mend.json: ${rowName(row)} no longer differs (${row.mend} landed?): remove the row`);
    }
    for (const fault of this.faults) {
      const name = typeof fault.step === 'number' ? (this.stepNames.get(fault.project) || [])[fault.step] : undefined;
      console.error(`${fault.project} step ${fault.step}${name ? ` (${name})` : ''}: ${fault.kind}: ${fault.detail}`);
    }
    if (this.faults.length > 0) console.error(`${this.faults.length} parity findings`);
    return this.faults.length > 0 || stale.length > 0;
  }
}

module.exports = { Findings };
