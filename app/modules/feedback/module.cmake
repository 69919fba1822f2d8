qelmor_page_module(feedback
  QML_FILES FeedBackPage.qml
  SOURCES module.cpp
)
