qelmor_page_module(system_display_settings
  QML_FILES SystemDisplayPage.qml
  SOURCES module.cpp
)
