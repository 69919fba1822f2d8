# The app frame, included by app/CMakeLists.txt so paths stay relative to
# app/ (they become the module's resource paths under qrc:/qt/qml/Qelmor/).
# The tray icon is the runner's window icon, found by the tray service in the app's assets.
set_source_files_properties(${PROJECT_SOURCE_DIR}/runner/windows/qelmor.ico PROPERTIES QT_RESOURCE_ALIAS assets/images/app_icon.ico)
# The bundled Latin face (see cmake/latin_face.py), cut at build time from
# the CJK collection of fonts-noto-cjk with Debian's python3-fonttools.
# Both are the build machine's, also when cross-building for Windows.
find_program(QELMOR_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
execute_process(COMMAND ${QELMOR_SYSTEM_PYTHON3} -c "import fontTools" RESULT_VARIABLE qelmor_font_tools_missing
                OUTPUT_QUIET ERROR_QUIET)
if(qelmor_font_tools_missing)
  message(FATAL_ERROR "python3-fonttools is missing (scripts/install-deps installs it)")
endif()
foreach(weight IN ITEMS Regular Bold)
  find_file(QELMOR_CJK_COLLECTION_${weight} NotoSansCJK-${weight}.ttc PATHS /usr/share/fonts/opentype/noto
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(latin_face ${CMAKE_CURRENT_BINARY_DIR}/fonts/NotoSansSC-${weight}.otf)
  add_custom_command(OUTPUT ${latin_face}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/fonts
    COMMAND ${QELMOR_SYSTEM_PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/latin_face.py ${QELMOR_CJK_COLLECTION_${weight}}
            "Noto Sans CJK SC" "Noto Sans SC" ${latin_face}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/latin_face.py ${QELMOR_CJK_COLLECTION_${weight}}
    COMMENT "Cutting the bundled Latin face (${weight})" VERBATIM)
  list(APPEND qelmor_latin_faces ${latin_face})
endforeach()
# Beside the module's files: :/qt/qml/Qelmor/assets/fonts/NotoSansSC-<weight>.otf
# Uncompressed: the faces are read in place (AppTheme::registerBundledFaces).
qt_add_resources(qelmor_app qelmor_latin_faces PREFIX /qt/qml/Qelmor/assets BASE ${CMAKE_CURRENT_BINARY_DIR}
                 FILES ${qelmor_latin_faces} OPTIONS --no-compress)
qt_target_qml_sources(qelmor_app
  QML_FILES
    qml/TouchApp.qml
    qml/RouteStack.qml
    qml/AppText.qml
    qml/AppIcon.qml
    qml/HoverAble.qml
    qml/FocusRing.qml
    qml/PageTopBar.qml
    qml/PlaceholderPage.qml
    qml/ToastHost.qml
    qml/ToastCard.qml
    qml/CustomDropdownMenu.qml
    qml/AppScrollBar.qml
    qml/AccentButton.qml
    qml/ToggleSwitch.qml
    shell/ShellDialogHost.qml
    shell/CloseDialogLayer.qml
    shell/AboutDialogLayer.qml
    shell/DialogLayer.qml
    shell/CloseConfirmDialog.qml
    shell/MarkerChoice.qml
    shell/AppAboutDialog.qml
  RESOURCES
    assets/images/img_logo.svg
    assets/images/svg/ic_display_setting.svg
    assets/images/svg/ic_color_setting.svg
    assets/images/svg/ic_dual_screen_setting.svg
    assets/images/svg/free_pad.svg
    assets/images/svg/ic_other_setting.svg
    assets/images/svg/ic_settings.svg
    assets/images/svg/ic_arrow_down.svg
    assets/images/svg/ic_check.svg
    assets/images/svg/ic_back.svg
    assets/images/svg/ic_toast_success.svg
    assets/images/svg/ic_toast_error.svg
    assets/images/svg/ic_toast_warning.svg
    assets/images/svg/ic_toast_info.svg
    assets/images/svg/ic_vector.svg
    assets/images/svg/ic_touch.svg
    ${PROJECT_SOURCE_DIR}/runner/windows/qelmor.ico
)
target_sources(qelmor_app PRIVATE
  frame/screen_adapter.h frame/screen_adapter.cpp
  frame/app_theme.h frame/app_theme.cpp
  frame/common_utils.h frame/common_utils.cpp
  frame/app_locale.h frame/app_locale.cpp
  frame/theme_controller.h frame/theme_controller.cpp
  frame/app_pages.h frame/app_pages.cpp
  frame/first_frame.h frame/first_frame.cpp
  frame/app_controllers.h frame/app_controllers.cpp
  frame/app_services.h
  frame/app_modules.h frame/app_modules.cpp
  frame/app_root.h frame/app_root.cpp
  frame/simple_toast.h frame/simple_toast.cpp
  frame/dropdown_menu.h frame/dropdown_menu.cpp
  frame/keyboard_focus.h frame/keyboard_focus.cpp
  frame/ring_slider_thumb_shape.h frame/ring_slider_thumb_shape.cpp
  frame/svg_icons.h frame/svg_icons.cpp
  frame/font_warm_up.h frame/font_warm_up.cpp
  shell/exit_policy.h shell/exit_policy.cpp
  shell/shell_services.h
  shell/time_limit.h shell/time_limit.cpp
  shell/quick_panel_placement.h shell/quick_panel_placement.cpp
  shell/shell_dialogs.h shell/shell_dialogs.cpp
  shell/app_tray_manager.h shell/app_tray_manager.cpp
)
target_link_libraries(qelmor_app PUBLIC qelmor_l10n qelmor_panel_bridge_api qelmor_display_tuner_api qelmor_display_mode_api
                      qelmor_shell_api qelmor_power qelmor_hotkeys_api
                      qelmor_app_model qelmor_platform Qt6::Svg
                      qelmor_auto_start)
# Qt Quick's accessible interface of an item, extended in frame/keyboard_focus.cpp.
target_link_libraries(qelmor_app PRIVATE Qt6::QuickPrivate)
# The generated QML type registrations include each header by its file name.
target_include_directories(qelmor_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/frame ${CMAKE_CURRENT_SOURCE_DIR}/shell)


