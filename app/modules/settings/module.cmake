qelmor_page_module(settings
  QML_FILES SettingsPage.qml
  SOURCES module.cpp
)
