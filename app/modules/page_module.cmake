# qelmor_page_module(<folder> [QML_FILES <files...>] [SOURCES <files...>] [RESOURCES <files...>])
# Adds one page module's files, named relative to its folder, to the app's QML
# module; their resource paths become qrc:/qt/qml/Qelmor/modules/<folder>/...
function(qelmor_page_module folder)
  cmake_parse_arguments(ARG "" "" "QML_FILES;SOURCES;RESOURCES" ${ARGN})
  set(base modules/${folder})
  list(TRANSFORM ARG_QML_FILES PREPEND ${base}/)
  list(TRANSFORM ARG_SOURCES PREPEND ${base}/)
  list(TRANSFORM ARG_RESOURCES PREPEND ${base}/)
  if(ARG_QML_FILES OR ARG_RESOURCES)
    qt_target_qml_sources(qelmor_app QML_FILES ${ARG_QML_FILES} RESOURCES ${ARG_RESOURCES})
  endif()
  target_sources(qelmor_app PRIVATE ${ARG_SOURCES})
  # The generated QML type registrations include each header by its file name.
  target_include_directories(qelmor_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${base})
endfunction()

# Includes every listed module's build file and generates the one call of
# each module's registerModule (registerPageModules, app/frame/app_modules.h).
function(qelmor_add_page_modules)
  set(declarations "")
  set(calls "")
  foreach(folder IN LISTS QELMOR_PAGE_MODULES)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/modules/${folder}/module.cmake)
      message(FATAL_ERROR "page module ${folder}: modules/${folder}/module.cmake is missing")
    endif()
    include(${CMAKE_CURRENT_SOURCE_DIR}/modules/${folder}/module.cmake)
    string(APPEND declarations "namespace modules::${folder} {\nvoid registerModule(AppModules& modules);\n}\n")
    string(APPEND calls "    modules::${folder}::registerModule(modules);\n")
  endforeach()
  set(QELMOR_MODULE_DECLARATIONS "${declarations}")
  set(QELMOR_MODULE_CALLS "${calls}")
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/modules/page_modules.cpp.in
                 ${CMAKE_CURRENT_BINARY_DIR}/page_modules.cpp @ONLY)
  target_sources(qelmor_app PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/page_modules.cpp)
endfunction()
