#include "app/frame/font_warm_up.h"

#include "app/frame/app_theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace qelmor::app {

FontWarmUp::FontWarmUp()
    : worker_(QThread::create([] {
          AppTheme::registerBundledFaces();
          (void)QFontDatabase::families();
          // Laying out one word also settles the app font's fallback list
          // (kept in the shared database); the worker's own font engines go
          // with the thread.
          (void)QFontMetricsF(AppTheme::font(14)).horizontalAdvance(QStringLiteral("Display"));
      })) {
    worker_->setObjectName(QStringLiteral("font warm-up"));
    worker_->start(QThread::HighPriority);
}

FontWarmUp::~FontWarmUp() {
    worker_->wait();
}

} // namespace qelmor::app
