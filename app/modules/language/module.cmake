qelmor_page_module(language
  QML_FILES LanguagePage.qml
  SOURCES module.cpp
)
