#include "tp_country_pickers/utils.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cctype>

namespace tp_country_pickers {

namespace {

constexpr int kFlagWidth = 30;
constexpr int kFlagHeight = 20;

// A flag picture stretched to the widget's box; without a picture, a neutral
// grey field with a frame and a cross, so a missing flag is visible as
// missing instead of leaving a hole.
class FlagImage : public QWidget {
 public:
  FlagImage(QPixmap pixmap, QWidget* parent) : QWidget(parent), pixmap_(std::move(pixmap)) {
    setFixedSize(kFlagWidth, kFlagHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!pixmap_.isNull()) {
      painter.drawPixmap(rect(), pixmap_);
      return;
    }
    painter.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
    painter.setPen(QColor(0x9E, 0x9E, 0x9E));
    const QRect r = rect().adjusted(0, 0, -1, -1);
    painter.drawRect(r);
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.bottomLeft(), r.topRight());
  }

 private:
  QPixmap pixmap_;
};

QPixmap renderFlag(const QString& path) {
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return {};
  constexpr int kScale = 2;
  QImage image(kFlagWidth * kScale, kFlagHeight * kScale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(image.rect()));
  }
  return QPixmap::fromImage(image);
}

std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

namespace CountryPickerUtils {

std::string getFlagImageAssetPath(const std::string& isoCode) {
  return "assets/" + lowerAscii(isoCode) + ".svg";
}

QString flagResourcePath(const std::string& isoCode) {
  return QStringLiteral(":/packages/tp_country_pickers/") +
         QString::fromStdString(getFlagImageAssetPath(isoCode));
}

QWidget* getDefaultFlagImage(const Country& country, QWidget* parent) {
  // Pictures are drawn once per code, stretched to the box at twice its
  // resolution for sharp screens; a failed load is remembered as null.
  static QHash<QString, QPixmap> cache;
  const QString path = flagResourcePath(country.isoCode);
  auto it = cache.find(path);
  if (it == cache.end()) it = cache.insert(path, renderFlag(path));
  auto* flag = new FlagImage(*it, parent);
  flag->setObjectName(QStringLiteral("flag_") + QString::fromStdString(country.isoCode));
  return flag;
}

}  // namespace CountryPickerUtils

}  // namespace tp_country_pickers
