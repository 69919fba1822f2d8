# Cross-build of the whole program (Qt GUI included) for 64-bit Windows with
# MinGW-w64, against a Qt for Windows built with the same compilers.
#
# QELMOR_QT_WINDOWS (cache variable, e.g. -D; else the environment variable) names that Qt:
#   - a folder: the installed Qt prefix (holding bin/, lib/cmake/Qt6, plugins/, qml/), used as it is;
#   - an archive (.tar.xz, .tar.gz, .tar.zst, .zip) of such a prefix: unpacked once into
#     <build folder>/qt-windows and unpacked again only when the archive changes.
# A relative path is taken from the source folder.
#
# Qt's own toolchain file (lib/cmake/Qt6/qt.toolchain.cmake in the prefix) is
# the real toolchain; it chain-loads cmake/mingw-toolchain.cmake for the
# compilers. The host tools (moc, rcc, qmlcachegen, qmltyperegistrar, qsb)
# come from Debian's native Qt of the same version, under QT_HOST_PATH.

# try_compile projects read this file again in a folder of their own: they
# get the resolved prefix through CMAKE_TRY_COMPILE_PLATFORM_VARIABLES.
get_property(qelmor_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT qelmor_in_try_compile)
  set(qelmor_qt_source "${QELMOR_QT_WINDOWS}")
  if(qelmor_qt_source STREQUAL "" AND DEFINED ENV{QELMOR_QT_WINDOWS})
    set(qelmor_qt_source "$ENV{QELMOR_QT_WINDOWS}")
  endif()
  if(qelmor_qt_source STREQUAL "")
    message(FATAL_ERROR "QELMOR_QT_WINDOWS is not set: give the Qt for Windows prefix folder or its archive, "
                        "e.g. -DQELMOR_QT_WINDOWS=../shared/cache/qt6.4.2-mingw64.tar.xz")
  endif()
  get_filename_component(qelmor_qt_source "${qelmor_qt_source}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
  set(QELMOR_QT_WINDOWS "${qelmor_qt_source}" CACHE STRING "Qt for Windows: prefix folder or its archive" FORCE)

  if(IS_DIRECTORY "${qelmor_qt_source}")
    set(qelmor_qt_prefix "${qelmor_qt_source}")
  elseif(EXISTS "${qelmor_qt_source}")
    set(qelmor_qt_prefix "${CMAKE_BINARY_DIR}/qt-windows")
    # The stamp names the archive by its content, so a replaced archive is unpacked again.
    file(SHA256 "${qelmor_qt_source}" qelmor_qt_hash)
    set(qelmor_qt_stamp "${qelmor_qt_prefix}.stamp")
    set(qelmor_qt_unpacked "")
    if(EXISTS "${qelmor_qt_stamp}")
      file(READ "${qelmor_qt_stamp}" qelmor_qt_unpacked)
    endif()
    if(NOT qelmor_qt_unpacked STREQUAL qelmor_qt_hash OR NOT IS_DIRECTORY "${qelmor_qt_prefix}")
      message(STATUS "Unpacking Qt for Windows from ${qelmor_qt_source}")
      file(REMOVE_RECURSE "${qelmor_qt_prefix}" "${qelmor_qt_stamp}")
      file(ARCHIVE_EXTRACT INPUT "${qelmor_qt_source}" DESTINATION "${qelmor_qt_prefix}")
      # An archive of one top folder holding the prefix is accepted too.
      if(NOT EXISTS "${qelmor_qt_prefix}/lib/cmake/Qt6/qt.toolchain.cmake")
        file(GLOB qelmor_qt_entries "${qelmor_qt_prefix}/*")
        list(LENGTH qelmor_qt_entries qelmor_qt_entry_count)
        if(qelmor_qt_entry_count EQUAL 1 AND IS_DIRECTORY "${qelmor_qt_entries}")
          file(RENAME "${qelmor_qt_entries}" "${qelmor_qt_prefix}.inner")
          file(REMOVE_RECURSE "${qelmor_qt_prefix}")
          file(RENAME "${qelmor_qt_prefix}.inner" "${qelmor_qt_prefix}")
        endif()
      endif()
      file(WRITE "${qelmor_qt_stamp}" "${qelmor_qt_hash}")
    endif()
  else()
    message(FATAL_ERROR "QELMOR_QT_WINDOWS: '${qelmor_qt_source}' does not exist")
  endif()
  if(NOT EXISTS "${qelmor_qt_prefix}/lib/cmake/Qt6/qt.toolchain.cmake")
    message(FATAL_ERROR "QELMOR_QT_WINDOWS: '${qelmor_qt_source}' is not a Qt for Windows prefix "
                        "(no lib/cmake/Qt6/qt.toolchain.cmake)")
  endif()
  set(QELMOR_QT_WINDOWS_PREFIX "${qelmor_qt_prefix}" CACHE INTERNAL "The Qt for Windows prefix in use")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QELMOR_QT_WINDOWS_PREFIX)

# Debian's native Qt provides the host tools.
if(NOT QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "Prefix of the host Qt whose tools the build runs")
endif()
set(QT_CHAINLOAD_TOOLCHAIN_FILE "${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake")
include("${QELMOR_QT_WINDOWS_PREFIX}/lib/cmake/Qt6/qt.toolchain.cmake")
