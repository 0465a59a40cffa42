#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# Includes must keep the layers of the architecture.
python3 scripts/check-layers.py
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

# A print queue for the printing test: CUPS with a cups-pdf queue writing into a directory of
# this run (as root, with cups and printer-driver-cups-pdf installed; otherwise the test skips).
queue=VALTRIX_TEST_PDF
cupsd_pid=
queue_conf=/etc/cups/cups-pdf-$queue.conf
stop_print_queue() {
  lpadmin -x "$queue" 2>/dev/null || true
  rm -f "$queue_conf"
  if [ -n "$cupsd_pid" ]; then kill "$cupsd_pid" 2>/dev/null || true; wait "$cupsd_pid" 2>/dev/null || true; fi
  [ -n "${VALTRIX_TEST_PRINTER_DIR:-}" ] && rm -rf "$VALTRIX_TEST_PRINTER_DIR"
}
if [ "$(id -u)" = 0 ] && command -v cupsd >/dev/null && [ -x /usr/lib/cups/backend/cups-pdf ]; then
  trap stop_print_queue EXIT
  if ! lpstat -r >/dev/null 2>&1 || ! lpstat -r | grep -q "is running"; then
    cupsd -f & cupsd_pid=$!
    for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.2; done
  fi
  out=$(mktemp -d /tmp/valtrix-print.XXXXXX); chmod 1777 "$out"
  # The queue's own settings (cups-pdf reads cups-pdf-NAME.conf for the URI cups-pdf:/NAME):
  # its files go to the run's directory instead of the job owner's ~/PDF.
  printf 'Out %s\nAnonDirName %s\nLabel 0\nUserUMask 0022\n' "$out" "$out" > "$queue_conf"
  # pdftocairo turns the job into PostScript keeping the texts readable by pdftotext.
  if lpadmin -p "$queue" -v "cups-pdf:/$queue" -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
       -o pdftops-renderer-default=pdftocairo -E 2>/dev/null; then
    export VALTRIX_TEST_PRINTER=$queue VALTRIX_TEST_PRINTER_DIR=$out
  else
    echo "test.sh: the print queue could not be added; the printing test skips" >&2
  fi
fi
(cd build && ctest --output-on-failure -j"$(nproc)")
