qelmor_page_module(system_display_settings
  QML_FILES SystemDisplayPage.qml DisplayTile.qml BusySpinner.qml PageTextButton.qml NoticeBar.qml SystemDisplayCards.qml
  SOURCES module.cpp
    system_display_controller.h system_display_controller.cpp
    display_catalogue.h display_catalogue.cpp
    display_layout.h display_layout.cpp
    selection_memory.h selection_memory.cpp
    selection_rule.h selection_rule.cpp
    page_notice.h page_notice.cpp
    color_profile_catalogue.h color_profile_catalogue.cpp
    mode_catalogue.h mode_catalogue.cpp
    rotation_sync.h rotation_sync.cpp
    settings_launcher.h settings_launcher.cpp
    display_inventory.h display_inventory.cpp
  RESOURCES icons/ic_desktop.svg icons/ic_brightness.svg
)
