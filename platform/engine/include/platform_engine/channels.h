// Every channel and method that the application and the native plug-ins use.
//
// Calls go through platform_engine::Messenger (messenger.h). Arguments are a
// CBOR map with the keys listed beside each method; "->" is the answer's
// value. Channels ending in "/events" run the other way: the plug-in calls
// the application, which installs a handler there when it wants the events.
//
// The application side calls, for example:
//   Messenger::instance().invokeMethod(channels::kPreferences, channels::preferences::kGetString,
//       QCborMap{{channels::args::kKey, "userlocale"}},
//       [](const MethodResult& r) { /* r.value() is the text or null */ });
// A test answers instead of the plug-in with
//   ScopedChannelHandler fake(channels::kPreferences, [](const MethodCall& c, Reply r) {...});
#pragma once

namespace platform_engine::channels {

// Argument keys shared by several methods.
namespace args {
inline constexpr char kKey[] = "key";
inline constexpr char kValue[] = "value";
inline constexpr char kPath[] = "path";
inline constexpr char kUrl[] = "url";
inline constexpr char kWidth[] = "width";
inline constexpr char kHeight[] = "height";
inline constexpr char kTitle[] = "title";
inline constexpr char kInitialDirectory[] = "initialDirectory";
inline constexpr char kX[] = "x";
inline constexpr char kY[] = "y";
}  // namespace args

// 1. Device information.
inline constexpr char kDeviceInfo[] = "ardentis/device_info";
namespace device_info {
// -> {"computerName", "hostName", "kernelType", "kernelVersion", "osName", "osVersion",
//     "prettyName", "arch", "userName"} (texts)
inline constexpr char kGetInfo[] = "getInfo";
}  // namespace device_info

// 2. File picker (simple dialogs).
inline constexpr char kFilePicker[] = "ardentis/file_picker";
namespace file_picker {
// {"allowMultiple": bool, "extensions": [text], "initialDirectory": text?, "title": text?}
//   -> [path] (empty when cancelled)
inline constexpr char kPickFiles[] = "pickFiles";
// {"initialDirectory": text?, "title": text?} -> path, or null when cancelled
inline constexpr char kGetDirectoryPath[] = "getDirectoryPath";
}  // namespace file_picker

// 3. File selector (native open and folder dialogs).
inline constexpr char kFileSelector[] = "ardentis/file_selector";
namespace file_selector {
inline constexpr char kAcceptedTypeGroups[] = "acceptedTypeGroups";  // [{"label", "extensions"}]
inline constexpr char kLabel[] = "label";
inline constexpr char kExtensions[] = "extensions";  // without dots: ["pdf", "png"]
inline constexpr char kConfirmButtonText[] = "confirmButtonText";
// {"acceptedTypeGroups": [...], "initialDirectory": text?, "confirmButtonText": text?}
//   -> [path] in the dialog's order (empty when cancelled)
inline constexpr char kOpenFiles[] = "openFiles";
// {"initialDirectory": text?, "confirmButtonText": text?} -> path, or null when cancelled
inline constexpr char kGetDirectoryPath[] = "getDirectoryPath";
}  // namespace file_selector

// 4. Engine context: numbered handles on the engine's view.
inline constexpr char kEngineContext[] = "ardentis/engine_context";
namespace engine_context {
// -> integer handle; ViewController::forHandle(handle) gives the view back
inline constexpr char kGetEngineHandle[] = "getEngineHandle";
}  // namespace engine_context

// 5. Open file with the desktop's default application.
inline constexpr char kOpenFile[] = "ardentis/open_file";
namespace open_file {
// {"path"} -> {"type": "done" | "fileNotFound" | "error", "message": text}
inline constexpr char kOpenFile[] = "openFile";
}  // namespace open_file

// 6. Folder opener: runs the desktop's opener with the folder as one argument.
inline constexpr char kFolderOpener[] = "ardentis/folder_opener";
namespace folder_opener {
// {"path"} -> true once the opener has ended well; error "open_failed"
// otherwise, whenever the opener ends, with the details
//   {"reason": "notAFolder"}
//   {"reason": "notStarted" | "crashed", "program"}
//   {"reason": "failed", "program", "status": exit status}
inline constexpr char kOpenFolder[] = "openFolder";
inline constexpr char kOpenFailed[] = "open_failed";
inline constexpr char kReason[] = "reason";
inline constexpr char kProgram[] = "program";
inline constexpr char kStatus[] = "status";
inline constexpr char kNotAFolder[] = "notAFolder";
inline constexpr char kNotStarted[] = "notStarted";
inline constexpr char kFailed[] = "failed";
inline constexpr char kCrashed[] = "crashed";
}  // namespace folder_opener

// 7. The PDF rasteriser's plug-in has no channel: the application calls the
//    rasteriser directly.

// 8. Screen information.
inline constexpr char kScreenInfo[] = "ardentis/screen_info";
namespace screen_info {
// -> {"id", "name", "width", "height", "visibleX", "visibleY", "visibleWidth",
//     "visibleHeight", "scaleFactor"}
inline constexpr char kGetPrimaryDisplay[] = "getPrimaryDisplay";
// -> [display] as above
inline constexpr char kGetAllDisplays[] = "getAllDisplays";
}  // namespace screen_info

// 9. Preferences store (the user's settings).
inline constexpr char kPreferences[] = "ardentis/preferences";
namespace preferences {
inline constexpr char kGetString[] = "getString";  // {"key"} -> text, or null when absent
inline constexpr char kGetBool[] = "getBool";      // {"key"} -> bool, or null when absent
inline constexpr char kSetString[] = "setString";  // {"key", "value": text} -> true
inline constexpr char kSetBool[] = "setBool";      // {"key", "value": bool} -> true
inline constexpr char kRemove[] = "remove";        // {"key"} -> true
}  // namespace preferences

// 10. Native drag and drop. The plug-in watches drags over the engine's view
//     and asks the application; positions are in the view's coordinates, so
//     the application decides which of its drop regions is hit.
inline constexpr char kDragAndDrop[] = "ardentis/drag_and_drop";
namespace drag_and_drop {
// {} -> true once the view accepts drops (done at registration too)
inline constexpr char kInitialize[] = "initialize";
}  // namespace drag_and_drop
inline constexpr char kDragAndDropEvents[] = "ardentis/drag_and_drop/events";
namespace drag_and_drop_events {
// Every event carries {"x", "y", "items"}; an item is
//   {"formats": [mime type], "uri": file URI?, "path": local path?}
// "path" is set when the item is a file address of the local file system.
inline constexpr char kItems[] = "items";
inline constexpr char kFormats[] = "formats";
inline constexpr char kUri[] = "uri";
inline constexpr char kData[] = "data";  // only in "drop": {mime type: bytes} of items without uri
inline constexpr char kOver[] = "over";  // -> "copy" or "none"
inline constexpr char kEnter[] = "enter";  // the application answered "copy": it is the target
inline constexpr char kLeave[] = "leave";  // target lost, drag left or ended (also after a drop)
inline constexpr char kDrop[] = "drop";    // answered once the application has read the items
inline constexpr char kCopy[] = "copy";
inline constexpr char kNone[] = "none";
}  // namespace drag_and_drop_events

// 11. URL launcher.
inline constexpr char kUrlLauncher[] = "ardentis/url_launcher";
namespace url_launcher {
inline constexpr char kCanLaunch[] = "canLaunch";  // {"url"} -> bool
inline constexpr char kLaunch[] = "launch";        // {"url"} -> bool (true when handed over)
}  // namespace url_launcher

// 12. Window manager: the window that holds the engine's view.
inline constexpr char kWindowManager[] = "ardentis/window_manager";
namespace window_manager {
inline constexpr char kEnsureInitialized[] = "ensureInitialized";  // -> null
// -> null once the native window exists and can be shown
inline constexpr char kWaitUntilReadyToShow[] = "waitUntilReadyToShow";
inline constexpr char kIsFullScreen[] = "isFullScreen";    // -> bool
inline constexpr char kSetFullScreen[] = "setFullScreen";  // {"isFullScreen": bool}
inline constexpr char kIsMaximized[] = "isMaximized";      // -> bool
inline constexpr char kMaximize[] = "maximize";
inline constexpr char kUnmaximize[] = "unmaximize";
inline constexpr char kIsMinimized[] = "isMinimized";  // -> bool
inline constexpr char kMinimize[] = "minimize";
inline constexpr char kRestore[] = "restore";
inline constexpr char kSetMinimumSize[] = "setMinimumSize";  // {"width", "height"}
inline constexpr char kGetMinimumSize[] = "getMinimumSize";  // -> {"width", "height"}
inline constexpr char kSetSize[] = "setSize";                // {"width", "height"}
inline constexpr char kGetSize[] = "getSize";                // -> {"width", "height"}
inline constexpr char kSetTitle[] = "setTitle";              // {"title"}
inline constexpr char kGetTitle[] = "getTitle";              // -> text
// {"titleBarStyle": "normal" | "hidden", "windowButtonVisibility": bool}
inline constexpr char kSetTitleBarStyle[] = "setTitleBarStyle";
inline constexpr char kSetSkipTaskbar[] = "setSkipTaskbar";  // {"isSkipTaskbar": bool}
inline constexpr char kIsSkipTaskbar[] = "isSkipTaskbar";    // -> bool
inline constexpr char kShow[] = "show";                      // restores a minimised window first
inline constexpr char kHide[] = "hide";
inline constexpr char kIsVisible[] = "isVisible";  // -> bool
inline constexpr char kFocus[] = "focus";
inline constexpr char kIsFocused[] = "isFocused";              // -> bool
inline constexpr char kSetPreventClose[] = "setPreventClose";  // {"isPreventClose": bool}
inline constexpr char kIsPreventClose[] = "isPreventClose";    // -> bool
inline constexpr char kClose[] = "close";      // like the close button (honours prevent-close)
inline constexpr char kDestroy[] = "destroy";  // closes the window regardless of prevent-close

inline constexpr char kIsFullScreenArg[] = "isFullScreen";
inline constexpr char kTitleBarStyleArg[] = "titleBarStyle";
inline constexpr char kTitleBarNormal[] = "normal";
inline constexpr char kTitleBarHidden[] = "hidden";
inline constexpr char kWindowButtonVisibilityArg[] = "windowButtonVisibility";
inline constexpr char kIsSkipTaskbarArg[] = "isSkipTaskbar";
inline constexpr char kIsPreventCloseArg[] = "isPreventClose";
}  // namespace window_manager
inline constexpr char kWindowManagerEvents[] = "ardentis/window_manager/events";
namespace window_manager_events {
// {} ; sent when the user (or "close") asks to close the window. With
// prevent-close on, the window stays open and only this event happens.
inline constexpr char kClose[] = "close";
// {} ; sent when the program is told to end (a signal): the application
// closes as on "close" but asks nothing. Without prevent-close the window
// closes by itself as well.
inline constexpr char kTerminate[] = "terminate";
inline constexpr char kFocus[] = "focus";  // {}
inline constexpr char kBlur[] = "blur";    // {}
}  // namespace window_manager_events

}  // namespace platform_engine::channels
