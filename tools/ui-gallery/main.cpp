// ui-gallery [--theme NAME] [--dark] [--locale nl_NL|en_US] [--screenshot out.png]
// With --screenshot the window is drawn once, saved as PNG and the tool exits.
#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>
#include <iostream>

#include "gallery.h"
#include "pkg_core_ui/rv_event_loop_scheduling.h"
#include "pkg_icons/rv_icon.h"
#include "pkg_widgets/rv_custom_scroll_behavior.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  pkg_core_ui::RVEventLoopScheduling scheduling;  // action listeners and timers on this loop
  pkg_widgets::RVCustomScrollBehavior::install();
  QCommandLineParser parser;
  parser.setApplicationDescription("Shows every theme, control and icon of the UI kit.");
  parser.addHelpOption();
  QCommandLineOption theme("theme", "Theme name (TallisMerrow, Orlo, ...).", "name",
                           "TallisMerrow");
  QCommandLineOption dark("dark", "Start with the dark variant.");
  QCommandLineOption locale("locale", "nl_NL or en_US.", "locale", "nl_NL");
  QCommandLineOption screenshot("screenshot", "Save the window as PNG and exit.", "file");
  parser.addOptions({theme, dark, locale, screenshot});
  parser.process(app);

  pkg_icons::loadIconFonts();
  gallery::GalleryState state;
  for (pkg_themes::RVTheme t : pkg_themes::allRVThemes()) {
    if (QString::fromStdString(pkg_themes::toString(t)) == "RVTheme." + parser.value(theme)) {
      state.theme = t;
    }
  }
  if (parser.isSet(dark)) state.brightness = pkg_themes::RVBrightness::dark;
  state.locale = pkg_core_ui::RVLocale::parse(parser.value(locale));

  gallery::GalleryWindow window(state);
  window.resize(1500, 950);
  window.show();
  if (parser.isSet(screenshot)) {
    const QString file = parser.value(screenshot);
    QTimer::singleShot(300, &window, [&window, file] {
      // The whole body, not only what the scroll area shows.
      const bool saved = window.renderAll().save(file);
      std::cout << (saved ? "saved " : "could not save ") << file.toStdString() << std::endl;
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
