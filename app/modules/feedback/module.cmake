qelmor_page_module(feedback
  QML_FILES FeedBackPage.qml
  SOURCES module.cpp feedback_controller.h feedback_controller.cpp report_attachment.h report_attachment.cpp
)
