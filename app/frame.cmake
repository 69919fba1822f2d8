# The app frame, included by app/CMakeLists.txt so paths stay relative to
# app/ (they become the module's resource paths under qrc:/qt/qml/Qelmor/).
qt_target_qml_sources(qelmor_app
  QML_FILES
    qml/TouchApp.qml
    qml/AppText.qml
    qml/AppIcon.qml
    qml/HoverAble.qml
    qml/PageTopBar.qml
    qml/PlaceholderPage.qml
    qml/ToastHost.qml
    qml/ToastCard.qml
    qml/CustomDropdownMenu.qml
    qml/AccentButton.qml
    modules/home/HomePage.qml
    modules/home/NavigationTile.qml
    modules/system_display_settings/SystemDisplayPage.qml
    modules/display_settings/DisplaySettingsPage.qml
    modules/dual_screen_settings/DualScreenPage.qml
    modules/free_screen_settings/FreeScreenPage.qml
    modules/other_settings/OtherSettingsPage.qml
    modules/settings/SettingsPage.qml
    modules/feedback/FeedBackPage.qml
    modules/language/LanguagePage.qml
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
)
target_sources(qelmor_app PRIVATE
  frame/screen_adapter.h frame/screen_adapter.cpp
  frame/app_theme.h frame/app_theme.cpp
  frame/common_utils.h frame/common_utils.cpp
  frame/app_locale.h frame/app_locale.cpp
  frame/theme_controller.h frame/theme_controller.cpp
  frame/app_pages.h frame/app_pages.cpp
  frame/app_controllers.h frame/app_controllers.cpp
  frame/simple_toast.h frame/simple_toast.cpp
  frame/dropdown_menu.h frame/dropdown_menu.cpp
  frame/ring_slider_thumb_shape.h frame/ring_slider_thumb_shape.cpp
  frame/offscreen_shot.h frame/offscreen_shot.cpp
  modules/home/navigation.h modules/home/navigation.cpp
  modules/home/home_controller.h modules/home/home_controller.cpp
)
target_link_libraries(qelmor_app PUBLIC qelmor_l10n qelmor_panel_bridge_api)
# The generated QML type registrations include each header by its file name.
target_include_directories(qelmor_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/frame ${CMAKE_CURRENT_SOURCE_DIR}/modules/home)

# qelmor-shot: renders a page offscreen to a PNG.
qt_add_executable(qelmor-shot tools/qelmor_shot.cpp)
target_link_libraries(qelmor-shot PRIVATE qelmor_app qelmor_appplugin qelmor_warnings)
