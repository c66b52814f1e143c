// SPDX-License-Identifier: MIT
// kvo_pose, the reference for what the page's overlay shows after a key sequence: its four lines
// for --keys, --from and --dql as the page's links give them; and its --explain lines, which the
// panel "Pourquoi ?" shows.
'use strict';
const { execFileSync } = require('child_process');

// The four overlay lines kvo_pose prints, joined by line ends (the page's #kvo-text).
function poseLines(posePath, keys, from = null, dql = null) {
  const args = [];
  if (from) args.push('--from', ...from.split(','));
  if (dql) args.push('--dql', dql);
  args.push('--keys', keys);
  const out = execFileSync(posePath, args, { encoding: 'latin1' });
  return out.split('\n').slice(0, 4).join('\n');
}

// The explainer's lines kvo_pose --explain prints after the keys (the page's panel "Pourquoi ?"),
// without their indent, joined by line ends.
function explainLines(posePath, keys, from = null, dql = null) {
  const args = ['--explain'];
  if (from) args.push('--from', ...from.split(','));
  if (dql) args.push('--dql', dql);
  args.push('--keys', keys);
  const out = execFileSync(posePath, args, { encoding: 'latin1' }).split('\n');
  const at = out.indexOf('Why a jog stops here, and the way out:');
  return out.slice(at + 1, at + 5).map((l) => l.replace(/^ {2}/, '')).join('\n');
}

// A key sequence as a link's keys= value: blanks as %20, the rest as the address holds it.
const linkKeys = (keys) => keys.trim().split(/\s+/).filter(Boolean).map(encodeURIComponent).join('%20');

module.exports = { poseLines, explainLines, linkKeys };
