qelmor_page_module(settings
  QML_FILES SettingsPage.qml ShortcutsCard.qml
  SOURCES module.cpp settings_controller.h settings_controller.cpp
)
