#pragma once

#include <QCborValue>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "pkg_core_ui/rv_platform_exception.h"
#include "platform_engine/messenger.h"

namespace pkg_core_ui::detail {

// Calls a platform channel and turns the answer into a future: `convert` maps
// the answer's value to T (it may throw); an error answer becomes an
// RVPlatformException. `onError` sees every failure before the future does.
template <class T, class Convert>
QFuture<T> callChannel(const QString& channel, const QString& method, const QCborValue& arguments,
                       Convert convert, std::function<void(std::exception_ptr)> onError = {}) {
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  QFuture<T> future = promise->future();
  platform_engine::Messenger::instance().invokeMethod(
      channel, method, arguments,
      [promise, convert = std::move(convert),
       onError = std::move(onError)](const platform_engine::MethodResult& result) {
        try {
          if (!result.isSuccess()) {
            throw RVPlatformException(result.errorCode(), result.errorMessage());
          }
          if constexpr (std::is_void_v<T>) {
            convert(result.value());
          } else {
            promise->addResult(convert(result.value()));
          }
        } catch (...) {
          if (onError) onError(std::current_exception());
          promise->setException(std::current_exception());
        }
        promise->finish();
      });
  return future;
}

}  // namespace pkg_core_ui::detail
