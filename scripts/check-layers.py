#!/usr/bin/env python3
"""Fails when an include breaks the architecture: the core never includes the desktop, the
command-line tool or Qt Widgets, and each core folder includes only itself and the folders
before it in LAYERS. The command-line tool never includes the desktop either."""
import glob, pathlib, re, sys

# Saving an order registers it, so the order registry comes before the order work.
LAYERS = ['foundation', 'db', 'config', 'engine', 'model', 'registry', 'orders',
          ('reports', 'export'), 'install']
# The headers of Qt's Widgets and PrintSupport modules, as installed.
WIDGET_MODULES = ('QtWidgets', 'QtPrintSupport')
widget_headers = set(WIDGET_MODULES)
for module in WIDGET_MODULES:
    for folder in glob.glob(f'/usr/include/*/qt6/{module}') + glob.glob(f'/usr/include/qt6/{module}'):
        widget_headers.update(p.name for p in pathlib.Path(folder).iterdir() if p.suffix == '')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

rank = {}
for i, layer in enumerate(LAYERS):
    for name in (layer if isinstance(layer, tuple) else (layer,)):
        rank[name] = i

src = pathlib.Path(__file__).resolve().parent.parent / 'src'
faults = []
for path in sorted(src.rglob('*')):
    if path.suffix not in ('.h', '.cpp'):
        continue
    rel = path.relative_to(src).parts
    for n, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        kind, target = m.groups()
        where = f'src/{"/".join(rel)}:{n}: {line.strip()}'
        if rel[0] in ('core', 'cli'):
            if kind == '<' and target.split('/')[0] in widget_headers:
                faults.append(f'{where}  (Qt Widgets outside the desktop)')
            if kind == '"' and target.startswith('desktop/'):
                faults.append(f'{where}  (a desktop header outside the desktop)')
        if rel[0] == 'core' and kind == '"':
            parts = target.split('/')
            if parts[0] == 'cli':
                faults.append(f'{where}  (the command-line tool from the core)')
            elif parts[0] == 'core' and len(parts) > 2 and rank.get(parts[1], -1) > rank[rel[1]]:
                faults.append(f'{where}  ({rel[1]} may not include {parts[1]}, a later layer)')
if faults:
    print('Includes that break the layers (' + ' -> '.join(
        '/'.join(l) if isinstance(l, tuple) else l for l in LAYERS) + '):')
    print('\n'.join(faults))
    sys.exit(1)
