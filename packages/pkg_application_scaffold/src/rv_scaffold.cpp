#include "pkg_application_scaffold/rv_scaffold.h"

#include <QVBoxLayout>

#include "pkg_application_scaffold/rv_app_bar.h"
#include "pkg_state_management/rv_consumer.h"

namespace pkg_application_scaffold {

RVScaffold::RVScaffold(RVAppBar* appBar, QWidget* body, bool firstFlag, bool secondFlag,
                       QWidget* parent)
    : QWidget(parent),
      appBar_(appBar),
      body_(body),
      firstFlag_(firstFlag),
      secondFlag_(secondFlag) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (appBar_) layout->addWidget(appBar_);
  if (body_) layout->addWidget(body_, 1);
  setAutoFillBackground(true);
  if (parent) {
    new pkg_state_management::RVConsumer<RVScaffoldModel>(
        this, [this](RVScaffoldModel& model) { renderScaffold(model); });
  }
}

void RVScaffold::renderScaffold(RVScaffoldModel&) { renderScaffoldNormal(); }

void RVScaffold::renderScaffoldNormal() {
  ++renders_;
  if (appBar_) appBar_->show();
  if (body_) body_->show();
}

}  // namespace pkg_application_scaffold
