# MuPDF as one imported target, pdfdrell::mupdf. Debian ships it as static
# libraries whose parts refer to each other, so they are linked as a group,
# followed by the shared libraries they need.
if(TARGET pdfdrell::mupdf)
  return()
endif()

find_path(MUPDF_INCLUDE_DIR mupdf/fitz.h REQUIRED)
find_library(MUPDF_LIBRARY NAMES libmupdf.a REQUIRED)
find_library(MUPDF_THIRD_LIBRARY NAMES libmupdf-third.a REQUIRED)
find_library(MUJS_LIBRARY NAMES libmujs.a mujs REQUIRED)
find_library(GUMBO_LIBRARY NAMES gumbo REQUIRED)
find_library(JBIG2DEC_LIBRARY NAMES jbig2dec REQUIRED)
find_library(OPENJP2_LIBRARY NAMES openjp2 REQUIRED)
find_library(HARFBUZZ_LIBRARY NAMES harfbuzz REQUIRED)
find_package(Freetype REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

add_library(pdfdrell::mupdf INTERFACE IMPORTED)
target_include_directories(pdfdrell::mupdf INTERFACE ${MUPDF_INCLUDE_DIR})
target_link_libraries(pdfdrell::mupdf INTERFACE
  "$<LINK_GROUP:RESCAN,${MUPDF_LIBRARY},${MUPDF_THIRD_LIBRARY},${MUJS_LIBRARY},${GUMBO_LIBRARY}>"
  Freetype::Freetype ${HARFBUZZ_LIBRARY} JPEG::JPEG ${OPENJP2_LIBRARY} ${JBIG2DEC_LIBRARY}
  ZLIB::ZLIB m Threads::Threads)
