// The application's entry point, run once by libApp.so's code symbol.
//
// Defined by the application in src/app/korvo_vantor_main.cpp. `main` runs on
// the UI thread before the event loop: it builds the root view
// (view.setRootView), talks to the plug-ins through platform_engine::Messenger
// and returns; the event loop does the rest. 0 means start-up went well;
// anything else ends the program with that status. Exceptions are caught by
// the caller.
#pragma once

namespace platform_engine {
class ViewController;
}

namespace ardentis {

int main(platform_engine::ViewController& view);

}  // namespace ardentis
