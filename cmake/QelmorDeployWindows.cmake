# The Windows deploy step: a folder holding QELMOR.exe and everything it loads,
# to be zipped and run on a Windows machine as it is.
#
#   <folder>/QELMOR.exe, qelmor-cleanup.exe (what the uninstaller runs), our
#     DLLs, the Qt DLLs and the MinGW runtime DLLs
#     (every DLL the programs and plug-ins import, found by walking the PE
#     import tables; the rest are Windows' own)
#   <folder>/plugins/<kind>/<plugin>.dll   the Qt plug-ins below
#   <folder>/qml/<module>/...              the QML modules the app's QML imports
#   <folder>/qt.conf                       points Qt at plugins/ and qml/
#
# Included from the top CMakeLists.txt it adds the target `deploy`
# (`cmake --build --preset windows --target deploy`, folder build/windows/deploy/QELMOR);
# run with `cmake -P` it is the step itself.

# Qt plug-ins the program loads by name: the Windows platform, TLS through
# Schannel (Qt Network has no OpenSSL on Windows here), SVG images, and ICO
# images (the tray icon).
set(QELMOR_DEPLOY_QT_PLUGINS platforms/qwindows tls/qschannelbackend imageformats/qsvg imageformats/qico)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(QELMOR_DEPLOY_DIR "${PROJECT_BINARY_DIR}/deploy/QELMOR" CACHE PATH "Folder the deploy target fills")
  if(TARGET Qt6::qmlimportscanner)
    set(qelmor_qmlimportscanner "$<TARGET_FILE:Qt6::qmlimportscanner>")
  else()
    find_program(qelmor_qmlimportscanner qmlimportscanner PATHS "${QT_HOST_PATH}/lib/qt6/libexec" REQUIRED
                 NO_CMAKE_FIND_ROOT_PATH)
  endif()
  add_custom_target(deploy
    COMMAND ${CMAKE_COMMAND}
            -DEXE=$<TARGET_FILE:QELMOR>
            -DEXTRA_EXES=$<TARGET_FILE:qelmor-cleanup>
            -DOUTPUT=${QELMOR_DEPLOY_DIR}
            -DSEARCH_DIRS=$<TARGET_FILE_DIR:QELMOR>|${QELMOR_QT_WINDOWS_PREFIX}/bin
            -DQT_PREFIX=${QELMOR_QT_WINDOWS_PREFIX}
            -DQML_SOURCES=${PROJECT_SOURCE_DIR}/app
            -DQMLIMPORTSCANNER=${qelmor_qmlimportscanner}
            -DOBJDUMP=${CMAKE_OBJDUMP}
            -DSTRIP=${CMAKE_STRIP}
            -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS QELMOR qelmor-cleanup
    COMMENT "Deploying QELMOR with its DLLs, Qt plug-ins and QML modules to ${QELMOR_DEPLOY_DIR}"
    VERBATIM)
  return()
endif()

# --- Script mode.
cmake_minimum_required(VERSION 3.25)
foreach(var EXE OUTPUT SEARCH_DIRS QT_PREFIX QML_SOURCES QMLIMPORTSCANNER OBJDUMP STRIP)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "deploy: ${var} is not set")
  endif()
endforeach()
string(REPLACE "|" ";" SEARCH_DIRS "${SEARCH_DIRS}")

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")

# The DLL names a PE file imports.
function(qelmor_pe_imports file out_var)
  execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "deploy: ${OBJDUMP} could not read ${file}: ${err}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^DLL Name: " "" name "${line}")
    string(STRIP "${name}" name)
    list(APPEND names "${name}")
  endforeach()
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

# Copies `file` to `destination` and every DLL it needs, transitively, beside
# the program. A DLL not found in SEARCH_DIRS must be one of Windows' own; one
# that looks like ours, Qt's or the compiler's is an error, since the folder
# would not start on Windows.
set(qelmor_deployed_dlls "")
function(qelmor_deploy_with_imports file destination)
  file(COPY "${file}" DESTINATION "${destination}")
  set(pending "${file}")
  while(pending)
    list(POP_FRONT pending current)
    qelmor_pe_imports("${current}" imports)
    foreach(name IN LISTS imports)
      string(TOLOWER "${name}" key)
      if(key IN_LIST qelmor_deployed_dlls)
        continue()
      endif()
      set(found "")
      foreach(dir IN LISTS SEARCH_DIRS)
        if(EXISTS "${dir}/${name}")
          set(found "${dir}/${name}")
          break()
        endif()
      endforeach()
      if(found)
        file(COPY "${found}" DESTINATION "${OUTPUT}")
        list(APPEND qelmor_deployed_dlls "${key}")
        list(APPEND pending "${found}")
      elseif(key MATCHES "^(qt6|lib|qelmor|panel_bridge|display_tuner)")
        message(FATAL_ERROR "deploy: ${current} needs ${name}, found in none of ${SEARCH_DIRS}")
      endif()
    endforeach()
  endwhile()
  set(qelmor_deployed_dlls "${qelmor_deployed_dlls}" PARENT_SCOPE)
endfunction()

qelmor_deploy_with_imports("${EXE}" "${OUTPUT}")
string(REPLACE "|" ";" EXTRA_EXES "${EXTRA_EXES}")
foreach(extra IN LISTS EXTRA_EXES)
  qelmor_deploy_with_imports("${extra}" "${OUTPUT}")
endforeach()

foreach(plugin IN LISTS QELMOR_DEPLOY_QT_PLUGINS)
  set(file "${QT_PREFIX}/plugins/${plugin}.dll")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "deploy: the Qt plug-in ${file} is missing")
  endif()
  get_filename_component(kind "${plugin}" DIRECTORY)
  qelmor_deploy_with_imports("${file}" "${OUTPUT}/plugins/${kind}")
endforeach()

# QML modules: what the app's QML imports, with what those modules import in
# turn, as qmlimportscanner resolves it against the Qt prefix. A module
# folder may hold other modules' folders (QtQuick holds QtQuick/Controls/...):
# only its own files and the subfolders that are not modules are taken.
execute_process(COMMAND "${QMLIMPORTSCANNER}" -rootPath "${QML_SOURCES}" -importPath "${QT_PREFIX}/qml"
                OUTPUT_VARIABLE imports RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "deploy: qmlimportscanner failed: ${err}")
endif()
string(JSON import_count LENGTH "${imports}")
set(qml_modules "")
if(import_count GREATER 0)
  math(EXPR last "${import_count} - 1")
  foreach(i RANGE ${last})
    string(JSON type ERROR_VARIABLE no_type GET "${imports}" ${i} type)
    string(JSON relative ERROR_VARIABLE no_path GET "${imports}" ${i} relativePath)
    # Modules compiled into the program (Qelmor) have no folder.
    if(no_type OR no_path OR NOT type STREQUAL "module" OR relative STREQUAL "")
      continue()
    endif()
    list(APPEND qml_modules "${relative}")
  endforeach()
endif()
list(REMOVE_DUPLICATES qml_modules)
foreach(module IN LISTS qml_modules)
  set(source "${QT_PREFIX}/qml/${module}")
  set(target "${OUTPUT}/qml/${module}")
  file(MAKE_DIRECTORY "${target}")
  file(GLOB entries LIST_DIRECTORIES true "${source}/*")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}")
      file(GLOB_RECURSE inner_qmldir "${entry}/qmldir")
      if(NOT inner_qmldir)
        file(COPY "${entry}" DESTINATION "${target}")
      endif()
    elseif(entry MATCHES "\\.dll$")
      qelmor_deploy_with_imports("${entry}" "${target}")
    else()
      file(COPY "${entry}" DESTINATION "${target}")
    endif()
  endforeach()
endforeach()

file(WRITE "${OUTPUT}/qt.conf" "[Paths]\nPrefix = .\nPlugins = plugins\nQmlImports = qml\n")

# Our own binaries and the compiler's runtime carry symbols the user does not need.
file(GLOB_RECURSE binaries "${OUTPUT}/*.exe" "${OUTPUT}/*.dll")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND "${STRIP}" --strip-unneeded "${binary}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "deploy: ${STRIP} failed on ${binary}")
  endif()
endforeach()

list(LENGTH qelmor_deployed_dlls dll_count)
list(LENGTH qml_modules module_count)
message(STATUS "deploy: ${OUTPUT}: ${dll_count} DLLs, ${module_count} QML modules")
