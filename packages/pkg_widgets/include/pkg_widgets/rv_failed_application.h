#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;

namespace pkg_widgets {

// The stand-alone screen shown instead of the application when it cannot
// start (a required local service is missing): an app bar with `title` and,
// in the middle, a red box with `message` as selectable white text in which
// web and e-mail addresses are yellow links. It uses the toolkit's own look,
// no theme or text set of the application, and is not the navigator key's
// frame. The runner makes it the root view:
//
//   view.setRootView(new RVFailedApplication(title, message));
class RVFailedApplication : public QWidget {
  Q_OBJECT

 public:
  // Opens a link; the default hands it to the platform's URL launcher.
  using UrlOpener = std::function<void(const QUrl&)>;

  RVFailedApplication(const QString& title, const QString& message, QWidget* parent = nullptr,
                      UrlOpener opener = {});

  QString title() const { return title_; }
  QLabel* messageLabel() const { return message_; }

  // The message as rich text: every character escaped, line breaks kept,
  // http, https and www addresses and e-mail addresses made links. Nothing
  // else becomes a link, and nothing of the message becomes markup.
  static QString messageHtml(const QString& message);
  // Only http, https and mailto links are opened.
  static bool isOpenable(const QUrl& url);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void openLink(const QString& link);
  void sizeMessage();

  QString title_;
  QString messageText_;
  QLabel* message_;
  UrlOpener opener_;
};

}  // namespace pkg_widgets
