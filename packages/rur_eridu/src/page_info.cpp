/*
 * Turns a PDF, given as a path or as bytes in memory, into a result holding its page records, a
 * status, a message and the warnings met on the way. Both entry points end in readFrom, which
 * opens the document, turns away one that needs a password, then has readPages walk the page tree.
 * Parse failures and stops come back as a status, not as the exceptions the reader throws.
 */
#include "rur_eridu/page_info.h"

#include <cstring>
#include <system_error>

#include "page_list.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_document.h"

namespace rur_eridu {

const char* toString(PageInfoStatus status) {
  switch (status) {
    case PageInfoStatus::ok:
      return "ok";
    case PageInfoStatus::unreadable:
      return "unreadable";
    case PageInfoStatus::encrypted:
      return "encrypted";
    case PageInfoStatus::noPages:
      return "noPages";
    case PageInfoStatus::stopped:
      return "stopped";
  }
  // Reached only by a value outside the cases above.
  return "unreadable";
}

namespace {

PageInfoResult readFrom(Byter bytes, const ReadStop& stop) {
  PageInfoResult result;
  ReaderOptions options;
  // The sink writes into result by reference, so result has to outlive the objecter, which is
  // destroyed before a handler below runs.
  options.sink = [&result](const std::string& line) { result.warnings.push_back(line); };
  options.stop = stop;
  try {
    PDFTokenizer tokenizer(bytes);
    PDFObjecter objecter(0, tokenizer, false, options);
    if (objecter.needsPassword()) {
      result.status = PageInfoStatus::encrypted;
      result.encryption = objecter.encryptionReason();
      result.message = objecter.encryptionProblem() == "needs a password"
                           ? "the file needs a password"
                           : "the file is encrypted (" + objecter.encryptionProblem() + ")";
      // Lines gathered while opening are dropped; the message alone tells why.
      result.warnings.clear();
      return result;
    }
    result.permissionsOnly = objecter.openedWithoutPassword();
    const PDFObject* catalog = XExtractor(objecter).catalog();
    // A null catalog is allowed: the walk visits nothing and the empty list becomes noPages below.
    result.pages = readPages(catalog, objecter);
    if (result.pages.empty()) {
      result.status = PageInfoStatus::noPages;
      result.message = catalog ? "no pages found in the file"
                               : "no pages found in the file (no document catalog)";
      return result;
    }
    result.status = PageInfoStatus::ok;
  } catch (const ReadStopped&) {
    // A fresh result drops warnings and flags gathered before the stop.
    result = PageInfoResult{};
    result.status = PageInfoStatus::stopped;
  } catch (const ReaderError& e) {
    result.status = PageInfoStatus::unreadable;
    result.message = std::string("the file could not be parsed: ") + e.what();
    // Warnings stay, unlike after a stop.
    result.pages.clear();
  } catch (const std::bad_alloc&) {
    result.status = PageInfoStatus::unreadable;
    result.message = "the file could not be parsed: out of memory";
    result.pages.clear();
  } catch (const std::exception& e) {
    result.status = PageInfoStatus::unreadable;
    result.message = std::string("the file could not be parsed: ") + e.what();
    result.pages.clear();
  }
  return result;
}

}  // namespace

PageInfoResult readPageInfo(const std::string& path, const ReadStop& stop) {
  Byter bytes;
  try {
    bytes = Byter::fromFile(path);
  } catch (const std::system_error& e) {
    PageInfoResult result;
    // Uses the error code's text alone, without what()'s prefix.
    result.message = "the file could not be read: " + e.code().message();
    return result;
  } catch (const std::exception& e) {
    PageInfoResult result;
    result.message = std::string("the file could not be read: ") + e.what();
    return result;
  }
  return readFrom(std::move(bytes), stop);
}

PageInfoResult readPageInfo(std::span<const std::uint8_t> bytes, const ReadStop& stop) {
  // The caller's bytes outlive this call: read them where they are.
  return readFrom(Byter::borrow(bytes.data(), bytes.size()), stop);
}

}  // namespace rur_eridu
