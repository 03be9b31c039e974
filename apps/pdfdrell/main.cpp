// The program's entry. The window and its frame are not built yet; until they
// are, the program says what it will be and which tools already work.
#include <cstdio>

int main() {
  std::puts(
      "Quib Rado: a desktop PDF application (view, annotate, edit, fill, sign, redact,\n"
      "organise, combine, OCR, optimise, export and print PDFs in tabs of one window).\n"
      "The window is not built yet. The PDF engine can already be driven with the\n"
      "developer probe: build/release/tools/pdfdrell-inspect/pdfdrell-inspect --help");
  return 0;
}
