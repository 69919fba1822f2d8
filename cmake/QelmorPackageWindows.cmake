# The Windows packages, made from the deployed folder (cmake/QelmorDeployWindows.cmake):
#
#   msi   <build>/packages/QELMOR-<version>-x64.msi: the installer
#         (packaging/windows/qelmor.wxs, built by Debian's wixl from msitools)
#   zip   <build>/packages/QELMOR-<version>-x64-portable.zip: the same folder
#         as a portable zip (one top folder, QELMOR)
#
# <version> is QELMOR_VERSION_STRING, the product's one version. Run with
# `cmake -P` it is the step itself (MODE msi or zip), which the Wine lane also
# calls with another VERSION_STRING to make an upgrade package of the same
# folder without building again.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(qelmor_packages_dir "${PROJECT_BINARY_DIR}/packages")
  find_program(QELMOR_WIXL wixl)
  find_program(QELMOR_WIXL_HEAT wixl-heat)
  set(qelmor_package_args
      -DDEPLOY_DIR=${QELMOR_DEPLOY_DIR}
      -DVERSION_STRING=${QELMOR_VERSION_STRING}
      -DOUTPUT_DIR=${qelmor_packages_dir}
      -DWORK_DIR=${PROJECT_BINARY_DIR}/installer
      -DWXS=${PROJECT_SOURCE_DIR}/packaging/windows/qelmor.wxs
      -DICON=${PROJECT_SOURCE_DIR}/runner/windows/qelmor.ico
      -DWIXL=${QELMOR_WIXL}
      -DWIXL_HEAT=${QELMOR_WIXL_HEAT})
  add_custom_target(msi
    COMMAND ${CMAKE_COMMAND} -DMODE=msi ${qelmor_package_args} -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS deploy
    COMMENT "Building the installer from ${QELMOR_DEPLOY_DIR}"
    VERBATIM)
  add_custom_target(zip
    COMMAND ${CMAKE_COMMAND} -DMODE=zip ${qelmor_package_args} -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS deploy
    COMMENT "Zipping ${QELMOR_DEPLOY_DIR} as the portable package"
    VERBATIM)
  return()
endif()

# --- Script mode.
cmake_minimum_required(VERSION 3.25)
foreach(var MODE DEPLOY_DIR VERSION_STRING OUTPUT_DIR)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "package: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${DEPLOY_DIR}/QELMOR.exe")
  message(FATAL_ERROR "package: no QELMOR.exe in ${DEPLOY_DIR} (build the deploy target first)")
endif()
if(NOT VERSION_STRING MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(\\+[0-9]+)?$")
  message(FATAL_ERROR "package: VERSION_STRING '${VERSION_STRING}' is not <major>.<minor>.<patch>+<build>")
endif()
set(major "${CMAKE_MATCH_1}")
set(minor "${CMAKE_MATCH_2}")
set(patch "${CMAKE_MATCH_3}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
# The file names carry the whole version; "+" would need quoting in URLs.
string(REPLACE "+" "-" file_version "${VERSION_STRING}")

if(MODE STREQUAL "zip")
  set(zip "${OUTPUT_DIR}/QELMOR-${file_version}-x64-portable.zip")
  get_filename_component(parent "${DEPLOY_DIR}" DIRECTORY)
  get_filename_component(top "${DEPLOY_DIR}" NAME)
  file(REMOVE "${zip}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip "${top}"
                  WORKING_DIRECTORY "${parent}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "package: zipping ${DEPLOY_DIR} failed")
  endif()
  message(STATUS "package: ${zip}")
  return()
endif()

if(NOT MODE STREQUAL "msi")
  message(FATAL_ERROR "package: MODE '${MODE}' is neither msi nor zip")
endif()
foreach(var WORK_DIR WXS ICON WIXL WIXL_HEAT)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "" OR "${${var}}" MATCHES "-NOTFOUND$")
    message(FATAL_ERROR "package: ${var} is not set (wixl and wixl-heat come with Debian's wixl package)")
  endif()
endforeach()
# Windows Installer versions are major.minor.build with at most 255.255.65535,
# and upgrades compare only those three: the build number stays out.
if(major GREATER 255 OR minor GREATER 255 OR patch GREATER 65534)
  message(FATAL_ERROR "package: ${VERSION_STRING} does not fit a Windows Installer version")
endif()
set(product_version "${major}.${minor}.${patch}")
math(EXPR next_patch "${patch} + 1")

# wixl reads sources relative to its working folder only: the folder, the
# icon and the generated file list are named from there.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY "${ICON}" DESTINATION "${WORK_DIR}")
get_filename_component(icon_name "${ICON}" NAME)
file(RELATIVE_PATH source_dir "${WORK_DIR}" "${DEPLOY_DIR}")

# Every file but the two the package names itself, in a stable order, so the
# same folder always gives the same components.
file(GLOB_RECURSE files RELATIVE "${DEPLOY_DIR}" LIST_DIRECTORIES false "${DEPLOY_DIR}/*")
list(REMOVE_ITEM files QELMOR.exe qelmor-cleanup.exe)
list(SORT files)
list(TRANSFORM files PREPEND "./")
list(JOIN files "\n" file_list)
file(WRITE "${WORK_DIR}/files.txt" "${file_list}\n")
execute_process(COMMAND "${WIXL_HEAT}" --prefix ./ --component-group DeployedFiles --var var.SourceDir
                        --directory-ref INSTALLDIR --win64
                INPUT_FILE "${WORK_DIR}/files.txt" OUTPUT_FILE "${WORK_DIR}/files.wxs"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "package: wixl-heat failed: ${err}")
endif()

set(msi "${OUTPUT_DIR}/QELMOR-${file_version}-x64.msi")
file(REMOVE "${msi}")
execute_process(COMMAND "${WIXL}" --arch x64 -D Win64=yes -D ProductVersion=${product_version}
                        -D UpgradeBelow=${major}.${minor}.${next_patch} -D SourceDir=${source_dir}
                        -D IconFile=${icon_name} -o "${msi}" "${WXS}" files.wxs
                WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
# wixl reports what it leaves out (an unknown attribute, an unimplemented
# element) as warnings on stderr but still exits 0: the package is only good
# when it said nothing.
string(STRIP "${err}" err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${msi}" OR NOT err STREQUAL "")
  file(REMOVE "${msi}")
  message(FATAL_ERROR "package: wixl failed:\n${out}${err}")
endif()
message(STATUS "package: ${msi} (product version ${product_version})")
