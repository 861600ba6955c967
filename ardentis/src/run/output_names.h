#pragma once

#include <set>
#include <string>
#include <vector>

#include "texts/korvo_vantor_text.h"

namespace ardentis {

// The output file of a document: the first file's name without its extension
// and "_vantor.pdf", in the folder.
std::string outputFileFor(const std::string& folder, const std::string& firstFile);

// The names one run may write. An input of the run and an output the run
// already wrote are taken (compared as canonical paths); a taken name gets
// " (2)", " (3)", ... before ".pdf", with a line saying why.
class OutputNames {
 public:
  explicit OutputNames(const std::vector<std::string>& inputs);

  // Answers the free name for `wanted`, the output of `input` and, when it
  // differs, the log line that says which input goes there.
  std::string reserve(const std::string& wanted, const std::string& input,
                      const KorvoVantorText& text, std::string& line);

 private:
  bool taken(const std::string& path) const;
  std::set<std::string> inputs_;
  std::set<std::string> written_;
};

}  // namespace ardentis
