qelmor_page_module(other_settings
  QML_FILES OtherSettingsPage.qml
  SOURCES module.cpp
)
