// SPDX-License-Identifier: MIT
// Notebooks for kvo.view's tests: a notebook file of code cells, Jupyter run with a home of its own
// (its configuration, data, runtime and IPython folders in one temporary folder) and a kernel
// "python3" that is Debian's interpreter with the module kvo on its path (PYTHONPATH), whatever
// python3 comes first on PATH.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

// A notebook (nbformat 4) of the code cells sources.
function notebook(sources) {
  return JSON.stringify({
    nbformat: 4, nbformat_minor: 5,
    metadata: { kernelspec: { name: 'python3', display_name: 'Python 3', language: 'python' },
                language_info: { name: 'python' } },
    cells: sources.map((s, i) => ({ cell_type: 'code', id: `cell${i}`, metadata: {},
                                    execution_count: null, outputs: [], source: s })),
  }, null, 1);
}

// A folder for Jupyter, with the kernel, and the environment that makes Jupyter use it.
function jupyterHome(moduleDir) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'kvo-jupyter-'));
  const kernel = path.join(home, 'data', 'kernels', 'python3');
  fs.mkdirSync(kernel, { recursive: true });
  fs.writeFileSync(path.join(kernel, 'kernel.json'), JSON.stringify({
    argv: ['/usr/bin/python3', '-m', 'ipykernel_launcher', '-f', '{connection_file}'],
    display_name: 'Python 3', language: 'python',
  }));
  const env = {
    ...process.env, HOME: home, PYTHONPATH: moduleDir, JUPYTER_PATH: path.join(home, 'data'),
    JUPYTER_DATA_DIR: path.join(home, 'data'), JUPYTER_CONFIG_DIR: path.join(home, 'config'),
    JUPYTER_RUNTIME_DIR: path.join(home, 'runtime'), IPYTHONDIR: path.join(home, 'ipython'),
    PYTHONDONTWRITEBYTECODE: '1',
  };
  return { home, env, close: () => fs.rmSync(home, { recursive: true, force: true }) };
}

module.exports = { notebook, jupyterHome };
