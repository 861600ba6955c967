#include "rur_eridu/graphics_parser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "content_text.h"
#include "pkg_core/string_extension.h"
#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

namespace {

using namespace content_text;
using pkg_core::StringExtension::toDouble;
using pkg_core::StringExtension::toInt;

constexpr std::array<const char*, 73> kOperators = {
    "w",  "J",  "j",  "M",  "d",  "ri", "i",  "gs",  "q",   "Q",   "cm",  "m",  "l",  "c",  "v",
    "y",  "h",  "re", "S",  "s",  "f",  "F",  "f*",  "B",   "B*",  "b",   "b*", "n",  "W",  "W*",
    "BT", "ET", "Tc", "Tw", "Tz", "TL", "Tf", "Tr",  "Ts",  "Td",  "TD",  "Tm", "T*", "Tj", "TJ",
    "'",  "\"", "d0", "d1", "CS", "cs", "SC", "SCN", "sc",  "scn", "G",   "g",  "RG", "rg", "K",
    "k",  "sh", "BI", "ID", "EI", "Do", "MP", "DP",  "BMC", "BDC", "EMC", "BX", "EX"};

// The fixed character sets of the tokenizer, built once.
struct CharSets {
  std::array<bool, 256> skip{};                     // white space, digits and "."
  std::array<bool, 256> preceding{};                // what may stand before an operator
  std::array<bool, 256> composite{};                // "[", "(" and "<"
  std::array<std::array<bool, 256>, 3> position{};  // operator characters by place

  CharSets() {
    for (unsigned char c : std::string_view(" \r\n\t0123456789.")) skip[c] = true;
    for (unsigned char c : std::string_view(" \r\n\t])>")) preceding[c] = true;
    for (unsigned char c : std::string_view("[(<")) composite[c] = true;
    for (const char* op : kOperators) {
      for (std::size_t i = 0; op[i] && i < 3; ++i)
        position[i][static_cast<unsigned char>(op[i])] = true;
    }
  }
};

const CharSets& charSets() {
  static const CharSets sets;
  return sets;
}

bool isOperator(std::string_view word) {
  return std::any_of(kOperators.begin(), kOperators.end(),
                     [&](const char* op) { return word == op; });
}

std::string excerpt(std::string_view text) {
  constexpr std::size_t kMax = 200;
  return text.size() <= kMax ? std::string(text) : std::string(text.substr(0, kMax)) + "...";
}

// After ID: the data runs to an "EI" between white space (or at the end).
std::size_t inlineImageEnd(std::string_view text, std::size_t from) {
  for (std::size_t p = text.find("EI", from); p != std::string_view::npos;
       p = text.find("EI", p + 1)) {
    const bool before = p > 0 && isBlank(text[p - 1]);
    const bool after = p + 2 >= text.size() || isBlank(text[p + 2]);
    if (before && after) return p;
  }
  return text.size();
}

// Past the ")" that balances the "(" at `from`, escapes taken as escapes;
// the end of the text when nothing balances it.
std::size_t literalStringEnd(std::string_view text, std::size_t from) {
  int depth = 0;
  for (std::size_t p = from; p < text.size(); ++p) {
    const char c = text[p];
    if (c == '\\') {
      ++p;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return p + 1;
    }
  }
  return text.size();
}

// Past the ">" of the hex string at `from`.
std::size_t hexStringEnd(std::string_view text, std::size_t from) {
  const std::size_t end = text.find('>', from + 1);
  return end == std::string_view::npos ? text.size() : end + 1;
}

// At the end-of-line that ends the comment at `from`.
std::size_t commentEnd(std::string_view text, std::size_t from) {
  const std::size_t end = text.find_first_of("\r\n", from);
  return end == std::string_view::npos ? text.size() : end;
}

// The operand text between two operators, its comments left out.
std::string operandText(std::string_view text, std::size_t from, std::size_t to,
                        const std::vector<std::pair<std::size_t, std::size_t>>& comments) {
  if (comments.empty()) return std::string(trim(text.substr(from, to - from)));
  std::string joined;
  std::size_t at = from;
  for (const auto& [start, end] : comments) {
    joined.append(text.substr(at, start - at));
    joined += ' ';
    at = end;
  }
  joined.append(text.substr(at, to - at));
  return std::string(trim(joined));
}

std::vector<double> numbers(const std::string& operands, std::size_t need, const char* op) {
  const auto parts = words(operands);
  if (parts.size() < need) {
    throw std::out_of_range(std::string("RangeError (index): ") + op + " needs " +
                            std::to_string(need) + " numbers, got \"" + excerpt(operands) + "\"");
  }
  std::vector<double> out;
  out.reserve(parts.size());
  for (auto p : parts) out.push_back(toDouble(p));
  return out;
}

// Operands in pairs, each pair read as a point; fewer than `need` pairs throw.
std::vector<PPoint> pairs(const std::string& operands, std::size_t need, const char* op) {
  const auto parts = words(operands);
  std::vector<PPoint> out;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    std::string pair(parts[i]);
    if (i + 1 < parts.size()) pair += " " + std::string(parts[i + 1]);
    out.push_back(PPoint::fromString(pair));
  }
  if (out.size() < need) {
    throw std::out_of_range(std::string("RangeError (index): ") + op + " needs " +
                            std::to_string(need) + " points, got \"" + excerpt(operands) + "\"");
  }
  return out;
}

// Near enough to a page box to be the page's own background (not drawn).
bool isMatch(double x, double y, double w, double h, const PRect& box) {
  return std::abs(x - box.x) < 1 && std::abs(y - box.y) < 1 && std::abs(w - box.width) < 1 &&
         std::abs(h - box.height) < 0.5;
}

void removeUnpainted(std::vector<GraphicsPath>& paths) {
  std::erase_if(paths, [](const GraphicsPath& p) { return p.onlyMove; });
  std::erase_if(paths, [](const GraphicsPath& p) { return p.isEmpty(); });
}

}  // namespace

std::vector<GraphicsToken> GraphicsParser::tokenizeData(std::span<const std::uint8_t> bytes) {
  return tokenizeData(bytes, SIZE_MAX, nullptr);
}

// Strings and comments are single tokens: their bytes never start an
// operator. A comment is left out of the operand text; strings stay in it.
std::vector<GraphicsToken> GraphicsParser::tokenizeData(std::span<const std::uint8_t> bytes,
                                                        std::size_t maxTokens, bool* truncated) {
  const CharSets& sets = charSets();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<GraphicsToken> out;
  std::vector<std::pair<std::size_t, std::size_t>> comments;  // within the pending operands
  long long arrayDepth = 0;
  std::size_t pending = 0;
  std::size_t pos = 0;
  if (truncated) *truncated = false;
  auto unbalanced = [&] {
    return ReaderError(ReaderError::Kind::format,
                       "content: unbalanced \"]\" or \")\" before: " + excerpt(text.substr(pos)));
  };
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    const unsigned char prev = pos > 0 ? static_cast<unsigned char>(text[pos - 1]) : 0;
    switch (b) {
      case '%':
        comments.emplace_back(pos, commentEnd(text, pos));
        pos = comments.back().second;
        continue;
      case '(':
        pos = literalStringEnd(text, pos);
        continue;
      case ')':
        throw unbalanced();
      case '<':
        pos = pos + 1 < text.size() && text[pos + 1] == '<' ? pos + 2 : hexStringEnd(text, pos);
        continue;
      case '>':
        ++pos;
        continue;
      case '[':
      case ']':
        arrayDepth += b == '[' ? 1 : -1;
        if (arrayDepth < 0) throw unbalanced();
        ++pos;
        continue;
      default:
        break;
    }
    if (sets.skip[b] || arrayDepth > 0 || (pos > 0 && !sets.preceding[prev])) {
      ++pos;
      continue;
    }
    std::size_t len = 0;
    while (len < 3 && pos + len < text.size() &&
           sets.position[len][static_cast<unsigned char>(text[pos + len])]) {
      ++len;
    }
    if (len == 0) {
      ++pos;
      continue;
    }
    const std::string_view word = text.substr(pos, len);
    if (!isOperator(word)) {
      throw ReaderError(ReaderError::Kind::format,
                        "content: no operator: " + excerpt(text.substr(pos)));
    }
    if (out.size() >= maxTokens) {
      if (truncated) *truncated = true;
      break;
    }
    out.emplace_back(std::string(word), operandText(text, pending, pos, comments));
    comments.clear();
    pos += len;
    pending = pos;
    if (word == "ID") {
      // Image bytes are no content syntax: skip them whole.
      pos = inlineImageEnd(text, pos);
      pending = pos;
      continue;
    }
    if (pos < text.size() && sets.composite[static_cast<unsigned char>(text[pos])]) continue;
    ++pos;
  }
  return out;
}

GraphicsParser::GraphicsParser(ByteList data, const PDFObjecter& objecter, XPage& page)
    : page(page), data(std::move(data)), objecter(objecter) {}

void GraphicsParser::warn(const std::string& text) const {
  objecter.diagnostics().message("page " + page.object->ref() + ": " + text);
}

void GraphicsParser::parse() {
  const ReaderLimits& limits = objecter.diagnostics().limits();
  ColorSpaceRef initial;
  for (const char* name : {"Black", "All"}) {
    auto it = std::find_if(page.colorSpaces.begin(), page.colorSpaces.end(),
                           [&](const ColorSpaceRef& c) { return c->name == name; });
    if (it != page.colorSpaces.end()) {
      initial = *it;
      break;
    }
  }
  byKey_.clear();
  for (const auto& c : page.colorSpaces) byKey_.try_emplace(c->key, c);
  markedContentDepth = 0;
  stack.clear();
  GraphicsState first;
  first.strokingColor = initial;
  first.nonStrokingColor = initial;
  stack.push(first);
  // One token past the budget, so that running out of it is noticed below.
  tokens = tokenizeData(data, limits.maxContentOperators + 1, nullptr);

  while (!stopped_) {
    const GraphicsToken* token = nullptr;
    if (!forms_.empty()) {
      FormFrame& frame = forms_.back();
      if (frame.index >= frame.tokens->size()) {
        endForm();
        continue;
      }
      token = &(*frame.tokens)[frame.index++];
    } else {
      if (tokenIndex >= tokens.size()) break;
      token = &tokens[tokenIndex++];
    }
    if (++operators_ > limits.maxContentOperators) {
      warn("more than " + std::to_string(limits.maxContentOperators) +
           " content operators (operator budget); the rest of the page is not read");
      stopped_ = true;
      break;
    }
    if (token->operands.size() > limits.maxOperandBytes) {
      warn("operands of \"" + token->operatorName + "\" longer than " +
           std::to_string(limits.maxOperandBytes) + " bytes (operand limit); skipped");
      continue;
    }
    dispatch(*token);
  }

  tokens.clear();
  forms_.clear();
  removeUnpainted(page.paths);
  removeUnpainted(openPaths);
  if (!openPaths.empty() && !stopped_) warn("Unclosed path (no fill/stroke)");
  if ((stack.size() != 1 || suppressedSaves_ > 0) && !stopped_) {
    warn("Unclosed stack (no fill/stroke)");
  }
}

void GraphicsParser::dispatch(const GraphicsToken& t) {
  using Handler = void (GraphicsParser::*)(const GraphicsToken&);
  static const std::unordered_map<std::string_view, Handler> handlers = {
      {"w", &GraphicsParser::setLineWidth},
      {"J", &GraphicsParser::setLineCap},
      {"j", &GraphicsParser::setLineJoin},
      {"M", &GraphicsParser::setMiterLimit},
      {"gs", &GraphicsParser::setGraphicsState},
      {"q", &GraphicsParser::doGraphicsStateStore},
      {"Q", &GraphicsParser::doGraphicsStateRestore},
      {"cm", &GraphicsParser::setTransformationMatrix},
      {"m", &GraphicsParser::setCurrentPoint},
      {"l", &GraphicsParser::drawLine},
      {"c", &GraphicsParser::drawCurveC},
      {"v", &GraphicsParser::drawCurveV},
      {"y", &GraphicsParser::drawCurveY},
      {"h", &GraphicsParser::drawCurveH},
      {"re", &GraphicsParser::drawRectangle},
      {"S", &GraphicsParser::doStroke},
      {"s", &GraphicsParser::doCloseAndStroke},
      {"f", &GraphicsParser::doFillNonZero},
      {"F", &GraphicsParser::doFillNonZero},
      {"B", &GraphicsParser::doStrokeAndFillNonZero},
      {"b", &GraphicsParser::doCloseStrokeAndFillNonZero},
      {"f*", &GraphicsParser::doStrokeFillNoOp},
      {"B*", &GraphicsParser::doStrokeFillNoOp},
      {"b*", &GraphicsParser::doStrokeFillNoOp},
      {"n", &GraphicsParser::doStrokeFillNoOp},
      {"CS", &GraphicsParser::setStrokeColorSpace},
      {"cs", &GraphicsParser::setFillColorSpace},
      {"SC", &GraphicsParser::setStrokeColor},
      {"SCN", &GraphicsParser::setStrokeColor},
      {"sc", &GraphicsParser::setFillColor},
      {"scn", &GraphicsParser::setFillColor},
      {"Do", &GraphicsParser::doXObject},
      {"BMC", &GraphicsParser::doMarkedContentStart},
      {"BDC", &GraphicsParser::doMarkedContentStart},
      {"EMC", &GraphicsParser::doMarkedContentEnd},
  };
  const std::string& op = t.operatorName;
  if (op == "G") return setDeviceColor(t, "_gray(", true);
  if (op == "RG") return setDeviceColor(t, "_rgb(", true);
  if (op == "K") return setDeviceColor(t, "_cmyk(", true);
  if (op == "g") return setDeviceColor(t, "_gray(", false);
  if (op == "rg") return setDeviceColor(t, "_rgb(", false);
  if (op == "k") return setDeviceColor(t, "_cmyk(", false);
  const auto it = handlers.find(op);
  (this->*(it == handlers.end() ? &GraphicsParser::ignore : it->second))(t);
}

void GraphicsParser::replaceState(const GraphicsState::Changes& changes) {
  // top() first: an empty stack reports the "top" error, as a reader of the state.
  GraphicsState next = stack.top().copyWith(changes);
  stack.pop();
  stack.push(std::move(next));
}

void GraphicsParser::setLineWidth(const GraphicsToken& t) {
  GraphicsState::Changes c;
  c.lineWidth = toDouble(t.operands);
  replaceState(c);
}

void GraphicsParser::setLineCap(const GraphicsToken& t) {
  GraphicsState::Changes c;
  c.lineCap = pkg_pdflib_enums::lineCapAt(toInt(t.operands));
  replaceState(c);
}

void GraphicsParser::setLineJoin(const GraphicsToken& t) {
  GraphicsState::Changes c;
  c.lineJoin = pkg_pdflib_enums::lineJoinAt(toInt(t.operands));
  replaceState(c);
}

void GraphicsParser::setMiterLimit(const GraphicsToken& t) {
  GraphicsState::Changes c;
  c.miterLimit = toDouble(t.operands);
  replaceState(c);
}

void GraphicsParser::setGraphicsState(const GraphicsToken& t) {
  const auto it = std::find_if(page.extGStates.begin(), page.extGStates.end(),
                               [&](const XExtGState& g) { return g.key == t.operands; });
  if (it == page.extGStates.end()) {
    warn("ExtGState \"" + t.operands + "\" not found.");
    return;
  }
  const GraphicsState& s = stack.top();
  GraphicsState::Changes c;
  c.lineWidth = it->LW.value_or(s.lineWidth);
  c.lineCap = it->LC ? pkg_pdflib_enums::lineCapAt(*it->LC) : s.lineCap;
  c.lineJoin = it->LJ ? pkg_pdflib_enums::lineJoinAt(*it->LJ) : s.lineJoin;
  c.miterLimit = it->ML.value_or(s.miterLimit);
  replaceState(c);
}

void GraphicsParser::doGraphicsStateStore(const GraphicsToken&) {
  const int limit = objecter.diagnostics().limits().maxGraphicsStateDepth;
  if (static_cast<long long>(stack.size()) >= limit) {
    if (!depthWarned_) {
      warn("q nested deeper than " + std::to_string(limit) +
           " (graphics state limit); further levels are not saved");
      depthWarned_ = true;
    }
    ++suppressedSaves_;
    return;
  }
  stack.push(stack.top());
}

void GraphicsParser::doGraphicsStateRestore(const GraphicsToken&) {
  if (suppressedSaves_ > 0) {
    --suppressedSaves_;
    return;
  }
  stack.pop();
}

void GraphicsParser::setTransformationMatrix(const GraphicsToken& t) {
  const auto n = numbers(t.operands, 6, "cm");
  GraphicsState::Changes c;
  c.currentTransformationMatrix =
      stack.top().currentTransformationMatrix * pdfMatrix(n[0], n[1], n[2], n[3], n[4], n[5]);
  replaceState(c);
}

PPoint GraphicsParser::patchPoint(const PPoint& p) const {
  const PPoint u = stack.top().transformPoint(p);
  const PRect& media = page.mediabox;
  return {u.x - media.x, media.height - u.y + media.y};
}

GraphicsPath* GraphicsParser::getPathFragment() {
  const GraphicsState& s = stack.top();
  const ColorSpaceRef& S = s.strokingColor;
  const ColorSpaceRef& F = s.nonStrokingColor;
  if (!S && !F) return nullptr;
  if (!keepPathOperation()) return nullptr;
  // By the pair of colour names: a page may hold many open paths at once.
  std::string key = S ? S->name : std::string();
  key += '\0';
  if (F) key += F->name;
  if (!S) key.insert(0, 1, '\1');  // "no stroke colour" is no name
  if (!F) key += '\1';
  const auto [it, added] = openByColours_.try_emplace(std::move(key), openPaths.size());
  if (!added) return &openPaths[it->second];
  openPaths.emplace_back(S, F, page.userunit);
  return &openPaths.back();
}

bool GraphicsParser::keepPathOperation() {
  const std::size_t limit = objecter.diagnostics().limits().maxPathOperations;
  if (++pathOperations_ <= limit) return true;
  if (!stopped_) {
    warn("more than " + std::to_string(limit) +
         " path operations (path limit); the rest of the page is not read");
    stopped_ = true;
  }
  return false;
}

void GraphicsParser::clearOpenPaths() {
  openPaths.clear();
  openByColours_.clear();
}

void GraphicsParser::setCurrentPoint(const GraphicsToken& t) {
  const PPoint p = PPoint::fromString(squeeze(t.operands));
  if (GraphicsPath* target = getPathFragment()) target->opMoveTo(patchPoint(p));
  GraphicsState::Changes c;
  c.current = p;
  replaceState(c);
}

void GraphicsParser::drawLine(const GraphicsToken& t) {
  const PPoint p = PPoint::fromString(squeeze(t.operands));
  if (GraphicsPath* target = getPathFragment()) target->opLineTo(patchPoint(p));
  GraphicsState::Changes c;
  c.current = p;
  replaceState(c);
}

void GraphicsParser::drawCurveC(const GraphicsToken& t) {
  const auto p = pairs(t.operands, 3, "c");
  if (GraphicsPath* target = getPathFragment()) {
    target->opCurveTo(patchPoint(p[0]), patchPoint(p[1]), patchPoint(p[2]));
  }
  GraphicsState::Changes c;
  c.current = p[2];
  replaceState(c);
}

void GraphicsParser::drawCurveV(const GraphicsToken& t) {
  const auto p = pairs(t.operands, 2, "v");
  if (GraphicsPath* target = getPathFragment()) {
    target->opCurveTo(patchPoint(stack.top().current), patchPoint(p[0]), patchPoint(p[1]));
  }
  GraphicsState::Changes c;
  c.current = p[1];
  replaceState(c);
}

void GraphicsParser::drawCurveY(const GraphicsToken& t) {
  const auto p = pairs(t.operands, 2, "y");
  if (GraphicsPath* target = getPathFragment()) {
    target->opCurveTo(patchPoint(p[0]), patchPoint(p[1]), patchPoint(p[1]));
  }
  GraphicsState::Changes c;
  c.current = p[1];
  replaceState(c);
}

void GraphicsParser::closeTarget() {
  if (GraphicsPath* target = getPathFragment()) target->opClose();
}

void GraphicsParser::drawCurveH(const GraphicsToken&) { closeTarget(); }

void GraphicsParser::drawRectangle(const GraphicsToken& t) {
  clearOpenPaths();
  const auto p = pairs(t.operands, 2, "re");
  const double x = p[0].x, y = p[0].y, w = p[1].x, h = p[1].y;
  const PPoint P = patchPoint({x, y});
  const PPoint Q = patchPoint({x + w, y + h});
  GraphicsPath* target = getPathFragment();
  if (!target) return;
  if (isMatch(x, y, w, h, page.trimbox) || isMatch(x, y, w, h, page.bleedbox) ||
      isMatch(x, y, w, h, page.mediabox)) {
    return;
  }
  target->opMoveTo(P);
  target->opLineTo({Q.x, P.y});
  target->opLineTo(Q);
  target->opLineTo({P.x, Q.y});
  target->opClose();
}

void GraphicsParser::commit(Need need) {
  std::erase_if(openPaths, [need](const GraphicsPath& p) {
    const bool noStroke = !p.strokeColorSpace;
    const bool noFill = !p.fillColorSpace;
    switch (need) {
      case Need::stroke:
        return noStroke;
      case Need::fill:
        return noFill;
      case Need::both:
        return noStroke || noFill;
    }
    return true;
  });
  removeUnpainted(openPaths);
  for (auto& p : openPaths) page.paths.push_back(std::move(p));
  clearOpenPaths();
}

void GraphicsParser::doStroke(const GraphicsToken&) { commit(Need::stroke); }

void GraphicsParser::doCloseAndStroke(const GraphicsToken&) {
  closeTarget();
  commit(Need::stroke);
}

void GraphicsParser::doFillNonZero(const GraphicsToken&) {
  closeTarget();
  commit(Need::fill);
}

void GraphicsParser::doStrokeAndFillNonZero(const GraphicsToken&) { commit(Need::both); }

void GraphicsParser::doCloseStrokeAndFillNonZero(const GraphicsToken&) {
  closeTarget();
  commit(Need::both);
}

void GraphicsParser::doStrokeFillNoOp(const GraphicsToken&) { clearOpenPaths(); }

ColorSpaceRef GraphicsParser::colorSpaceByKey(const std::string& key) const {
  const auto it = byKey_.find(key);
  return it == byKey_.end() ? nullptr : it->second;
}

void GraphicsParser::addColorSpace(ColorSpaceRef space) {
  byKey_.try_emplace(space->key, space);
  page.colorSpaces.push_back(std::move(space));
}

void GraphicsParser::chooseColorSpace(const GraphicsToken& t, bool stroking) {
  const ColorSpaceRef found = colorSpaceByKey(t.operands);
  GraphicsState::Changes c;
  (stroking ? c.stroke : c.fill) = true;
  if (found) (stroking ? c.strokingColor : c.nonStrokingColor) = found;
  replaceState(c);
}

void GraphicsParser::setStrokeColorSpace(const GraphicsToken& t) { chooseColorSpace(t, true); }
void GraphicsParser::setFillColorSpace(const GraphicsToken& t) { chooseColorSpace(t, false); }
void GraphicsParser::setStrokeColor(const GraphicsToken&) {
  GraphicsState::Changes c;
  c.stroke = true;
  replaceState(c);
}

void GraphicsParser::setFillColor(const GraphicsToken&) {
  GraphicsState::Changes c;
  c.fill = true;
  replaceState(c);
}

void GraphicsParser::setDeviceColor(const GraphicsToken& t, const char* prefix, bool stroking) {
  // Any run of white space counts as one blank, so "0  0 0 1 k" is the colour of "0 0 0 1 k".
  const std::string values = squeeze(t.operands);
  const std::string key = "/" + XColorSpace::deviceTag(prefix, values);
  ColorSpaceRef space = colorSpaceByKey(key);
  if (!space) {
    const std::string_view p(prefix);
    auto made = std::make_shared<const XColorSpace>(
        p == "_gray("  ? XColorSpace::forDeviceGray(values, objecter)
        : p == "_rgb(" ? XColorSpace::forDeviceRGB(values, objecter)
                       : XColorSpace::forDeviceCMYK(values, objecter));
    page.deviceColorNames.insert(made->name);
    space = made;
    addColorSpace(std::move(made));
  }
  GraphicsState::Changes c;
  (stroking ? c.stroke : c.fill) = true;
  (stroking ? c.strokingColor : c.nonStrokingColor) = space;
  replaceState(c);
}

const PdfValue* GraphicsParser::findXObject(const std::string& name) const {
  // A form's own resources first, then the page's (a form without any
  // draws from the page's, as older files expect).
  const std::string_view key = std::string_view(name).substr(1);
  if (!forms_.empty() && forms_.back().resources) {
    const PdfValue& own = objecter.resolve(*forms_.back().resources);
    if (const PdfValue* entry = own.isDict() ? own.get("XObject") : nullptr) {
      const PdfValue& xobjects = objecter.resolve(*entry);
      if (const PdfValue* v = xobjects.isDict() ? xobjects.get(key) : nullptr) return v;
    }
  }
  if (!page.resources) {
    if (page.object->value().get("Resources")) {
      warn("unhandled: as9d87fas78dfa6s5fas-0f0-a=sd");
    }
    return nullptr;
  }
  const PdfValue* xobjectsEntry = page.resources->get("XObject");
  if (!xobjectsEntry) {
    warn("unhandled: asd;lkjklasd;j fkl;jasd;kjasdklsadkl");
    return nullptr;
  }
  // A reference to the /XObject dictionary is followed like an inline one.
  const PdfValue& xobjects = objecter.resolve(*xobjectsEntry);
  return xobjects.get(key);
}

void GraphicsParser::doXObject(const GraphicsToken& t) {
  const ReaderLimits& limits = objecter.diagnostics().limits();
  if (!t.operands.starts_with("/")) return;
  const PdfValue* value = findXObject(t.operands);
  if (!value) return;
  if (!value->isRef()) {
    warn("unhandled: " + t.toString() + " (no refId)");
    return;
  }
  const auto found = objecter.find(value->ref().text());
  if (found.size() != 1) {
    warn("unhandled: a90sd8f09asdf890asd8f7sf786");
    return;
  }
  PDFObject* form = found.front();
  if (form->value().isDictOfSubtype("Image")) return;
  if (stack.size() > 31) {
    warn("preventing stack overflow: too many graphics state nestings (> 32 levels)");
    return;
  }
  if (std::any_of(forms_.begin(), forms_.end(),
                  [&](const FormFrame& f) { return f.form == form; })) {
    warn("form " + form->ref() + " draws itself (form recursion); not drawn again");
    return;
  }
  if (static_cast<int>(forms_.size()) >= limits.maxFormDepth) {
    warn("forms nested deeper than " + std::to_string(limits.maxFormDepth) + " (form limit); " +
         form->ref() + " not drawn");
    return;
  }
  Tokens& cached = formTokens_[form];
  if (!cached) {
    // The form's operators count against the page's budget.
    const std::size_t left =
        limits.maxContentOperators - std::min(operators_, limits.maxContentOperators);
    const ByteList bytes = form->getData(form->value().get("Filter") != nullptr);
    cached =
        std::make_shared<const std::vector<GraphicsToken>>(tokenizeData(bytes, left + 1, nullptr));
  }
  // ISO 32000 8.10: the form runs in a saved state, its /Matrix applied.
  GraphicsState inside = stack.top();
  inside.currentTransformationMatrix = inside.currentTransformationMatrix * formMatrix(*form);
  stack.push(std::move(inside));
  forms_.push_back({cached, 0, form, stack.size(), form->value().get("Resources")});
}

glm::dmat4 GraphicsParser::formMatrix(const PDFObject& form) const {
  const PdfValue* entry = form.value().get("Matrix");
  const PdfValue& m = entry ? objecter.resolve(*entry) : PdfValue();
  if (!m.isArray() || m.items().size() != 6) return pdfMatrix(1, 0, 0, 1, 0, 0);
  double n[6];
  for (std::size_t i = 0; i < 6; ++i) {
    const PdfValue& v = objecter.resolve(m.items()[i]);
    if (!v.isNumber()) return pdfMatrix(1, 0, 0, 1, 0, 0);
    n[i] = v.number();
  }
  return pdfMatrix(n[0], n[1], n[2], n[3], n[4], n[5]);
}

void GraphicsParser::endForm() {
  // Whatever the form left on the stack goes, with the state saved for it.
  const std::size_t saved = forms_.back().stackDepth;
  forms_.pop_back();
  while (stack.size() >= saved && stack.size() > 1) stack.pop();
}

void GraphicsParser::doMarkedContentStart(const GraphicsToken&) { ++markedContentDepth; }
void GraphicsParser::doMarkedContentEnd(const GraphicsToken&) { --markedContentDepth; }
void GraphicsParser::ignore(const GraphicsToken&) {}

}  // namespace rur_eridu
