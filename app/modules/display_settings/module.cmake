qelmor_page_module(display_settings
  QML_FILES DisplaySettingsPage.qml
  SOURCES module.cpp
)
