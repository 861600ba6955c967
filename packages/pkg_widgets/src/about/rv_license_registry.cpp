#include "pkg_widgets/rv_license_registry.h"

namespace pkg_widgets {

namespace {

std::vector<RVLicenseEntry>& registered() {
  static std::vector<RVLicenseEntry> entries;
  return entries;
}

}  // namespace

void RVLicenseRegistry::addLicense(RVLicenseEntry entry) {
  registered().push_back(std::move(entry));
}

std::vector<RVLicenseEntry> RVLicenseRegistry::licenses() {
  std::vector<RVLicenseEntry> all = registered();
  for (RVLicenseEntry& entry : bundledLicenses()) all.push_back(std::move(entry));
  return all;
}

std::vector<RVLicenseEntry> RVLicenseRegistry::bundledLicenses() {
  return {
      {{QStringLiteral("Logo, block-stacking animation and flag pictures")},
       QStringLiteral(
           "The logo (tallismerrow.png), the block-stacking animation "
           "(tetris-loading-636b2b0944.gif) and the flag pictures (nl.png, us.png) are drawn "
           "for this application by its own picture generator (tools/brand-pictures) and are "
           "part of the application, under its licence.")},
      {{QStringLiteral("Material Icons")},
       QStringLiteral("Material Icons font (MaterialIcons-Regular.ttf)\n"
                      "Copyright 2014-2020 Material Design Authors, 2019-2022 Jossef Harush\n\n"
                      "Licensed under the Apache License, Version 2.0 (the \"License\"); you may "
                      "not use this file except in compliance with the License. You may obtain a "
                      "copy of the License at http://www.apache.org/licenses/LICENSE-2.0 (on "
                      "Debian: /usr/share/common-licenses/Apache-2.0).\n\n"
                      "Unless required by applicable law or agreed to in writing, software "
                      "distributed under the License is distributed on an \"AS IS\" BASIS, "
                      "WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied. "
                      "See the License for the specific language governing permissions and "
                      "limitations under the License.")},
      {{QStringLiteral("Font Awesome")},
       QStringLiteral("Font Awesome font (fontawesome-webfont.ttf)\n"
                      "Copyright 2012-2018 Dave Gandy\n\n"
                      "This Font Software is licensed under the SIL Open Font License, Version "
                      "1.1, available at https://openfontlicense.org.")},
  };
}

void RVLicenseRegistry::reset() { registered().clear(); }

}  // namespace pkg_widgets
