qelmor_page_module(settings
  QML_FILES SettingsPage.qml ShortcutsCard.qml
  SOURCES module.cpp settings_controller.h settings_controller.cpp wake_restore_setting.h wake_restore_setting.cpp
    diagnostic_report_controller.h diagnostic_report_controller.cpp
)
