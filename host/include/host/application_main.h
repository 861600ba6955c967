// The host's application entry: the application object, the main
// interface (delegate and main window), the engine, the event loop.
#pragma once

namespace host {

// Runs the program and answers its exit status. The arguments go to the
// application object unchanged; the host reads none of them.
int ApplicationMain(int argc, char** argv);

// The test hook: with ARDENTIS_TEST_CLOSE_AFTER_SHOW set, the host reports
// the shown window on standard output ("shown: title=...; content=...; size=WxH"),
// saves a picture of it when ARDENTIS_TEST_GRAB names a PNG file, and then
// closes it as the user would.
inline constexpr char kTestCloseAfterShow[] = "ARDENTIS_TEST_CLOSE_AFTER_SHOW";
inline constexpr char kTestGrab[] = "ARDENTIS_TEST_GRAB";
// With the hook on: the object name of a widget to wait for before reporting.
inline constexpr char kTestWaitFor[] = "ARDENTIS_TEST_WAIT_FOR";

}  // namespace host
