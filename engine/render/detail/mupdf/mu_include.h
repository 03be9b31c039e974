// The one way into MuPDF's headers. Only files in this folder include it.
//
// The Debian archive is a release build: it lacks fz_lock_debug_lock, which
// the headers would reference from a debug build, so NDEBUG is forced around
// them and <assert.h> is put back to the including file's mode afterwards.
// We read some of MuPDF's structures directly (pdf_document, fz_cookie), so
// the version is pinned.
#pragma once

#ifdef NDEBUG
#define PDFDRELL_MU_HAD_NDEBUG 1
#else
#define NDEBUG 1
#endif

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#ifndef PDFDRELL_MU_HAD_NDEBUG
#undef NDEBUG
#endif
#undef PDFDRELL_MU_HAD_NDEBUG
#include <assert.h>

static_assert(FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR == 21,
              "the render component reads MuPDF 1.21 structures directly");
