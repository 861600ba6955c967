/*
 * Derives output paths from input names and gives each document of a run its own, by checking a
 * wanted path against the canonical inputs and the paths reserved so far.
 */
#include "run/output_names.h"

#include <filesystem>
#include <system_error>

#include "pkg_core/file_extension.h"

namespace ardentis {
namespace {

std::string canonical(const std::string& path) {
  std::error_code ec;
  // Resolves links in the part that exists and accepts a missing tail, so an output not yet
  // written can be compared too.
  const auto resolved = std::filesystem::weakly_canonical(path, ec);
  return ec ? std::filesystem::absolute(path).lexically_normal().string() : resolved.string();
}

}  // namespace

std::string outputFileFor(const std::string& folder, const std::string& firstFile) {
  namespace fe = pkg_core::FileExtension;
  const std::string name = fe::withoutExtension(fe::lastSegment(firstFile)) + "_vantor.pdf";
  return (std::filesystem::path(folder) / name).lexically_normal().string();
}

OutputNames::OutputNames(const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) inputs_.insert(canonical(input));
}

// Only the two sets count: a file merely present on disk does not make its name taken.
bool OutputNames::taken(const std::string& path) const {
  const std::string key = canonical(path);
  return inputs_.count(key) != 0 || written_.count(key) != 0;
}

std::string OutputNames::reserve(const std::string& wanted, const std::string& input,
                                 const KorvoVantorText& text, std::string& line) {
  line.clear();
  std::string path = wanted;
  if (taken(path)) {
    const bool isInput = inputs_.count(canonical(wanted)) != 0;
    const std::string stem = wanted.substr(0, wanted.size() - 4);  // without ".pdf"
    // With "a.pdf" and "a (2).pdf" taken, this ends at "a (3).pdf".
    for (int n = 2; taken(path); ++n) path = stem + " (" + std::to_string(n) + ").pdf";
    line =
        isInput ? text.renamedInput(wanted, path, input) : text.renamedWritten(wanted, path, input);
  }
  written_.insert(canonical(path));
  return path;
}

}  // namespace ardentis
