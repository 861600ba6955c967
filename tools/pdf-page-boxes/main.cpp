// pdf-page-boxes FILE...: one JSON object per file and line, with each page's
// boxes (null when absent), raw /Rotate and user unit, or the reader's error.
// File names are shown as UTF-8; other bytes as \xNN and a backslash as \\.
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "json_text.h"
#include "rur_eridu/page_info.h"

namespace {

nlohmann::ordered_json boxJson(const std::optional<rur_eridu::PageBox>& box) {
  if (!box) return nullptr;
  return nlohmann::ordered_json::array({box->llx, box->lly, box->urx, box->ury});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    const rur_eridu::PageInfoResult result = rur_eridu::readPageInfo(path);
    nlohmann::ordered_json line;
    line["file"] = pdf_page_boxes::jsonText(path);
    if (!result.ok()) {
      line["error"] = pdf_page_boxes::jsonText(result.message);
    } else {
      nlohmann::ordered_json pages = nlohmann::ordered_json::array();
      for (const auto& p : result.pages) {
        nlohmann::ordered_json page;
        page["media"] = boxJson(p.media);
        page["crop"] = boxJson(p.crop);
        page["bleed"] = boxJson(p.bleed);
        page["trim"] = boxJson(p.trim);
        page["rotate"] = p.rotateRaw;
        page["userunit"] = p.userUnit;
        pages.push_back(page);
      }
      line["pages"] = pages;
    }
    std::cout << line.dump() << '\n';
  }
  return 0;
}
