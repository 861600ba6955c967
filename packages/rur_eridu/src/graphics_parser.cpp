#include "rur_eridu/graphics_parser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "content_caches.h"
#include "content_cutter.h"
#include "content_text.h"
#include "pkg_core/string_extension.h"
#include "rur_eridu/page_content_reader.h"
#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

namespace {

using namespace content_text;
using pkg_core::StringExtension::toDouble;
using pkg_core::StringExtension::toInt;

std::string excerpt(std::string_view text) {
  constexpr std::size_t kMax = 200;
  return text.size() <= kMax ? std::string(text) : std::string(text.substr(0, kMax)) + "...";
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

// The point of an m or l: the first and the last number. Plain numbers with
// single blanks between them (nearly every file) are read in place.
PPoint pointOf(const std::string& operands) {
  const bool plain =
      std::all_of(operands.begin(), operands.end(),
                  [](char c) {
                    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ' ';
                  }) &&
      operands.find("  ") == std::string::npos;
  if (!plain) return PPoint::fromString(squeeze(operands));
  const std::string_view text(operands);
  const auto firstEnd = text.find(' ');
  const auto lastStart = text.rfind(' ');
  if (text.empty()) return {};
  return PPoint(toDouble(text.substr(0, firstEnd)),
                toDouble(lastStart == std::string_view::npos ? text : text.substr(lastStart + 1)));
}

// Near enough to a page box to be the page's own background (not drawn).
bool isMatch(double x, double y, double w, double h, const PRect& box) {
  return std::abs(x - box.x) < 1 && std::abs(y - box.y) < 1 && std::abs(w - box.width) < 1 &&
         std::abs(h - box.height) < 0.5;
}

// What a path costs beside its points: itself and its index entry.
constexpr std::size_t kPathCost = sizeof(GraphicsPath) + 64;

std::size_t pathBytes(const GraphicsPath& p) { return kPathCost + p.heldBytes(); }

void removeUnpainted(std::vector<GraphicsPath>& paths) {
  std::erase_if(paths, [](const GraphicsPath& p) { return p.onlyMove; });
  std::erase_if(paths, [](const GraphicsPath& p) { return p.isEmpty(); });
}

}  // namespace

std::vector<GraphicsToken> GraphicsParser::tokenizeData(std::span<const std::uint8_t> bytes) {
  return tokenizeData(bytes, SIZE_MAX, nullptr);
}

std::vector<GraphicsToken> GraphicsParser::tokenizeData(std::span<const std::uint8_t> bytes,
                                                        std::size_t maxTokens, bool* truncated) {
  std::vector<GraphicsToken> out;
  if (truncated) *truncated = false;
  ContentCutter cutter([&](GraphicsToken&& token) {
    if (out.size() >= maxTokens) {
      if (truncated) *truncated = true;
      return false;
    }
    out.push_back(std::move(token));
    return true;
  });
  if (cutter.feed({reinterpret_cast<const char*>(bytes.data()), bytes.size()})) cutter.finish();
  return out;
}

GraphicsParser::GraphicsParser(ByteList data, const PDFObjecter& objecter, XPage& page,
                               ContentBudget* budget)
    : page(page),
      data(std::move(data)),
      objecter(objecter),
      budget_(budget ? budget : &ownBudget_) {}

void GraphicsParser::warn(const std::string& text) const {
  objecter.diagnostics().message("page " + page.object->ref() + ": " + text);
}

void GraphicsParser::begin() {
  const ColorSpaceRef initial = firstColour(*budget_, page);
  deviceByKey_.clear();
  for (const auto& c : page.colorSpaces) {
    if (page.deviceColorNames.contains(c->name)) deviceByKey_.try_emplace(c->key, c);
  }
  markedContentDepth = 0;
  stack.clear();
  GraphicsState first;
  first.strokingColor = initial;
  first.nonStrokingColor = initial;
  stack.push(first);
  // A view whose budget ran out on an earlier page reads no more content.
  stopped_ = budget_->spent;
}

void GraphicsParser::end() {
  forms_.clear();
  removeUnpainted(page.paths);
  // What is still open is not kept.
  for (const GraphicsPath& p : openPaths) releaseBytes(*budget_, pathBytes(p));
  removeUnpainted(openPaths);
  if (!openPaths.empty() && !stopped_) warn("Unclosed path (no fill/stroke)");
  if ((stack.size() != 1 || suppressedSaves_ > 0) && !stopped_) {
    warn("Unclosed stack (no fill/stroke)");
  }
}

void GraphicsParser::parse() {
  begin();
  if (!stopped_) {
    ContentCutter cutter([this](GraphicsToken&& token) { return runToken(token); },
                         objecter.diagnostics().limits().maxOperandBytes);
    if (cutter.feed({reinterpret_cast<const char*>(data.data()), data.size()})) cutter.finish();
  }
  end();
}

void GraphicsParser::parseStreams(const std::vector<PDFObject*>& contents) {
  begin();
  if (!stopped_) {
    ContentCutter cutter(
        [this](GraphicsToken&& token) {
          // The document's own content grows the budget once, however often it runs.
          grow(growth_);
          return runToken(token);
        },
        objecter.diagnostics().limits().maxOperandBytes);
    try {
      bool going = true;
      for (std::size_t i = 0; i < contents.size() && going; ++i) {
        // Streams of one page meet at token boundaries, as if white space stood between.
        if (i > 0) going = cutter.feed("\n");
        growth_ = firstRead(*contents[i]);
        readContent(*contents[i], [&](std::span<const std::uint8_t> piece) {
          going = cutter.feed({reinterpret_cast<const char*>(piece.data()), piece.size()});
          return going;
        });
        going = going && !stopped_;
      }
      if (going) cutter.finish();
    } catch (const ReaderError& e) {
      // Broken content syntax costs the rest of this page only.
      if (e.kind() != ReaderError::Kind::format) throw;
      tellLeftOut(*budget_, objecter, page,
                  std::string(e.what()) + "; the rest of the page not read");
      stopped_ = true;
    }
  }
  end();
}

void GraphicsParser::spend(const std::string& what) {
  cutContent(*budget_, objecter, page, what);
  stopped_ = true;
}

std::size_t GraphicsParser::firstRead(const PDFObject& stream) {
  if (!budget_->streamsRead.insert(&stream).second) return 0;
  const std::size_t perByte = objecter.diagnostics().limits().contentOperatorsPerFileByte;
  const std::size_t size = stream.stream().length;
  return perByte != 0 && size > SIZE_MAX / perByte ? SIZE_MAX : size * perByte;
}

void GraphicsParser::grow(std::size_t& growth) {
  if (growth == 0) return;
  --growth;
  ++budget_->ownOperators;
}

void GraphicsParser::readContent(PDFObject& stream, const ByteSink& take) {
  const ReaderLimits& limits = objecter.diagnostics().limits();
  ContentBudget& budget = *budget_;
  const std::size_t allowed = budget.byteAllowance(limits);
  const std::size_t left = allowed - std::min(budget.bytes, allowed);
  const ChunkOutcome read = stream.readData(left, [&](std::span<const std::uint8_t> piece) {
    budget.bytes += piece.size();
    return take(piece);
  });
  if (!read.capped || stopped_) return;
  if (left < limits.maxStreamOutput) {
    spend("more than " + std::to_string(allowed) + " bytes of content (content byte budget)");
  } else {
    spend("content stream " + stream.ref() + " decodes to more than " +
          std::to_string(limits.maxStreamOutput) + " bytes (stream limit)");
  }
}

std::size_t GraphicsParser::operatorsLeft() const {
  const std::size_t allowed = budget_->operatorAllowance(objecter.diagnostics().limits());
  return allowed - std::min(budget_->operators, allowed);
}

bool GraphicsParser::countOperator() {
  ContentBudget& budget = *budget_;
  if (budget.spent) {
    stopped_ = true;
    return false;
  }
  const std::size_t allowed = budget.operatorAllowance(objecter.diagnostics().limits());
  if (++budget.operators <= allowed) return true;
  spend("more than " + std::to_string(allowed) + " content operators (operator budget)");
  return false;
}

bool GraphicsParser::checkOperands(const GraphicsToken& token) const {
  const std::size_t limit = objecter.diagnostics().limits().maxOperandBytes;
  if (token.operands.size() <= limit) return true;
  warn("operands of \"" + token.operatorName + "\" longer than " + std::to_string(limit) +
       " bytes (operand limit); skipped");
  return false;
}

bool GraphicsParser::runToken(const GraphicsToken& token) {
  if (stopped_ || !countOperator()) return false;
  if (checkOperands(token)) dispatch(token);
  runForms();
  return !stopped_;
}

void GraphicsParser::runForms(std::size_t base) {
  while (!stopped_ && forms_.size() > base) {
    FormFrame& frame = forms_.back();
    if (!frame.tokens) return;  // a streamed form runs from its own stream
    if (frame.index >= frame.tokens->size()) {
      endForm();
      continue;
    }
    // The frame may move when the token draws a form; its tokens do not.
    const Tokens tokens = frame.tokens;
    const GraphicsToken& token = (*tokens)[frame.index++];
    if (!countOperator()) return;
    if (checkOperands(token)) dispatch(token);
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
  const XExtGState* it = nullptr;
  for (const PdfValue* scope : scopes()) {
    const XPage::ResourceNames* names = namesOf(scope);
    if (!names) continue;
    it = names->extGState(t.operands);
    if (it) break;
  }
  if (!it) {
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
  // The state a form or the page started with stays: viewers ignore such a Q.
  const std::size_t floor = forms_.empty() ? 1 : forms_.back().stackDepth;
  if (stack.size() <= floor) {
    if (!restoreWarned_) {
      warn(forms_.empty() ? "Q without a q; ignored"
                          : "Q in form " + forms_.back().form->ref() + " without a q; ignored");
      restoreWarned_ = true;
    }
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
  if (stopped_) return nullptr;
  // Drawing goes on in the colours of the operator before, mostly.
  if (last_.valid && last_.stroke == S.get() && last_.fill == F.get()) {
    return &openPaths[last_.index];
  }
  // By the pair of colour names: a page may hold many open paths at once.
  std::string key = S ? S->name : std::string();
  key += '\0';
  if (F) key += F->name;
  if (!S) key.insert(0, 1, '\1');  // "no stroke colour" is no name
  if (!F) key += '\1';
  const auto found = openByColours_.find(key);
  if (found == openByColours_.end() && !keep(kPathCost)) return nullptr;
  const auto [it, added] = openByColours_.try_emplace(std::move(key), openPaths.size());
  if (added) openPaths.emplace_back(S, F, page.userunit);
  last_ = {true, S.get(), F.get(), it->second};
  return &openPaths[it->second];
}

bool GraphicsParser::keep(std::size_t bytes) {
  if (stopped_) return false;
  if (keepBytes(*budget_, bytes, objecter, page)) return true;
  stopped_ = true;
  return false;
}

template <class Draw>
void GraphicsParser::draw(Draw&& drawing) {
  GraphicsPath* target = getPathFragment();
  if (!target) return;
  const std::size_t before = target->heldBytes();
  drawing(*target);
  const std::size_t after = target->heldBytes();
  if (after > before) keep(after - before);
}

void GraphicsParser::clearOpenPaths() {
  for (const GraphicsPath& p : openPaths) releaseBytes(*budget_, pathBytes(p));
  openPaths.clear();
  openByColours_.clear();
  last_.valid = false;
}

void GraphicsParser::setCurrentPoint(const GraphicsToken& t) {
  const PPoint p = pointOf(t.operands);
  draw([&](GraphicsPath& target) { target.opMoveTo(patchPoint(p)); });
  GraphicsState::Changes c;
  c.current = p;
  replaceState(c);
}

void GraphicsParser::drawLine(const GraphicsToken& t) {
  const PPoint p = pointOf(t.operands);
  draw([&](GraphicsPath& target) { target.opLineTo(patchPoint(p)); });
  GraphicsState::Changes c;
  c.current = p;
  replaceState(c);
}

void GraphicsParser::drawCurveC(const GraphicsToken& t) {
  const auto p = pairs(t.operands, 3, "c");
  draw([&](GraphicsPath& target) {
    target.opCurveTo(patchPoint(p[0]), patchPoint(p[1]), patchPoint(p[2]));
  });
  GraphicsState::Changes c;
  c.current = p[2];
  replaceState(c);
}

void GraphicsParser::drawCurveV(const GraphicsToken& t) {
  const auto p = pairs(t.operands, 2, "v");
  draw([&](GraphicsPath& target) {
    target.opCurveTo(patchPoint(stack.top().current), patchPoint(p[0]), patchPoint(p[1]));
  });
  GraphicsState::Changes c;
  c.current = p[1];
  replaceState(c);
}

void GraphicsParser::drawCurveY(const GraphicsToken& t) {
  const auto p = pairs(t.operands, 2, "y");
  draw([&](GraphicsPath& target) {
    target.opCurveTo(patchPoint(p[0]), patchPoint(p[1]), patchPoint(p[1]));
  });
  GraphicsState::Changes c;
  c.current = p[1];
  replaceState(c);
}

void GraphicsParser::closeTarget() {
  draw([](GraphicsPath& target) { target.opClose(); });
}

void GraphicsParser::drawCurveH(const GraphicsToken&) { closeTarget(); }

void GraphicsParser::drawRectangle(const GraphicsToken& t) {
  clearOpenPaths();
  const auto p = pairs(t.operands, 2, "re");
  const double x = p[0].x, y = p[0].y, w = p[1].x, h = p[1].y;
  const PPoint P = patchPoint({x, y});
  const PPoint Q = patchPoint({x + w, y + h});
  const bool background = isMatch(x, y, w, h, page.trimbox) || isMatch(x, y, w, h, page.bleedbox) ||
                          isMatch(x, y, w, h, page.mediabox);
  draw([&](GraphicsPath& target) {
    if (background) return;
    target.opMoveTo(P);
    target.opLineTo({Q.x, P.y});
    target.opLineTo(Q);
    target.opLineTo({P.x, Q.y});
    target.opClose();
  });
}

void GraphicsParser::commit(Need need) {
  std::size_t released = 0;
  for (GraphicsPath& p : openPaths) {
    const bool noStroke = !p.strokeColorSpace;
    const bool noFill = !p.fillColorSpace;
    const bool lacking = need == Need::stroke ? noStroke
                         : need == Need::fill ? noFill
                                              : noStroke || noFill;
    if (lacking || p.onlyMove || p.isEmpty()) {
      released += pathBytes(p);
      continue;
    }
    // Kept to the end of the view: no more room than its points need.
    const std::size_t before = p.heldBytes();
    p.shrink();
    released += before - p.heldBytes();
    page.paths.push_back(std::move(p));
  }
  openPaths.clear();
  openByColours_.clear();
  last_.valid = false;
  releaseBytes(*budget_, released);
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
  for (const PdfValue* scope : scopes()) {
    const XPage::ResourceNames* names = namesOf(scope);
    if (!names) continue;
    if (ColorSpaceRef found = names->colorSpace(key)) return found;
  }
  return nullptr;
}

void GraphicsParser::addColorSpace(ColorSpaceRef space) {
  deviceByKey_.try_emplace(space->key, space);
  page.colorSpaces.push_back(std::move(space));
}

std::vector<const PdfValue*> GraphicsParser::scopes() const {
  std::vector<const PdfValue*> out;
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    if (it->resources) out.push_back(it->resources);
  }
  if (page.resources) out.push_back(page.resources);
  return out;
}

const XPage::ResourceNames* GraphicsParser::namesOf(const PdfValue* resources) const {
  const auto it = page.namesByResources.find(resources);
  return it == page.namesByResources.end() ? nullptr : it->second.get();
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
  const auto known = deviceByKey_.find(key);
  ColorSpaceRef space = known == deviceByKey_.end() ? nullptr : known->second;
  if (!space) {
    // One entry per colour for the whole view; each page lists those it sets.
    auto& known = cachesOf(*budget_).deviceColours;
    const auto cached = known.find(key);
    if (cached != known.end()) {
      space = cached->second;
    } else {
      const std::string_view p(prefix);
      auto made = std::make_shared<const XColorSpace>(
          p == "_gray("  ? XColorSpace::forDeviceGray(values, objecter)
          : p == "_rgb(" ? XColorSpace::forDeviceRGB(values, objecter)
                         : XColorSpace::forDeviceCMYK(values, objecter));
      if (!keep(sizeof(XColorSpace) + made->key.capacity() + made->name.capacity() +
                made->alternate.capacity() + key.capacity() + 160)) {
        return;
      }
      space = known.emplace(key, std::move(made)).first->second;
    }
    // The page's list entry and its name in a set.
    if (!keep(sizeof(ColorSpaceRef) + sizeof(std::string) + space->name.capacity() + 64)) {
      return;
    }
    page.deviceColorNames.insert(space->name);
    addColorSpace(space);
  }
  GraphicsState::Changes c;
  (stroking ? c.stroke : c.fill) = true;
  (stroking ? c.strokingColor : c.nonStrokingColor) = space;
  replaceState(c);
}

const PdfValue* GraphicsParser::findXObject(const std::string& name) const {
  // The running forms' own resources, innermost first, then the page's (a
  // form without any draws from those around it, as older files expect).
  const std::string_view key = std::string_view(name).substr(1);
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    if (!it->resources) continue;
    if (const PdfValue* entry = it->resources->get("XObject")) {
      const PdfValue& xobjects = objecter.resolve(*entry);
      if (!xobjects.isDict()) continue;
      if (const PdfValue* v = entryNamed(*budget_, xobjects, key, objecter, page)) return v;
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
  return xobjects.isDict() ? entryNamed(*budget_, xobjects, key, objecter, page) : nullptr;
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
  // The form nesting and the graphics state limits bound how deep forms go.
  if (std::any_of(forms_.begin(), forms_.end(),
                  [&](const FormFrame& f) { return f.form == form; })) {
    tellLeftOut(*budget_, objecter, page,
                "form " + form->ref() + " draws itself (form recursion); not drawn again");
    return;
  }
  if (static_cast<int>(forms_.size()) >= limits.maxFormDepth) {
    tellLeftOut(*budget_, objecter, page,
                "forms nested deeper than " + std::to_string(limits.maxFormDepth) +
                    " (form limit); " + form->ref() + " not drawn");
    return;
  }
  if (streamedForms_.contains(form)) return streamForm(*form);
  const auto held = formTokens_.find(form);
  Tokens tokens = held == formTokens_.end() ? nullptr : held->second.tokens;
  if (!tokens) {
    tokens = cutForm(*form);
    if (stopped_) return;
    if (!tokens) {
      streamedForms_.insert(form);
      return streamForm(*form);
    }
  }
  pushForm(*form, std::move(tokens));
}

GraphicsParser::Tokens GraphicsParser::cutForm(PDFObject& form) {
  const ReaderLimits& limits = objecter.diagnostics().limits();
  // Cut once per page; its bytes count as content.
  const std::size_t growth = firstRead(form);
  const bool first = growth > 0;
  auto tokens = std::make_shared<std::vector<GraphicsToken>>();
  std::size_t bytes = 0;
  bool full = false;
  ContentCutter cutter(
      [&](GraphicsToken&& token) {
        // A form read before runs no further than the operators left (one
        // more, so that running out is noticed).
        if (!first && tokens->size() > operatorsLeft()) return false;
        const std::size_t size = sizeof(GraphicsToken) + token.operands.capacity();
        if (heldFormBytes_ + bytes + size > limits.maxHeldFormBytes) {
          dropIdleForms();
          if (heldFormBytes_ + bytes + size > limits.maxHeldFormBytes) {
            full = true;
            return false;
          }
        }
        bytes += size;
        tokens->push_back(std::move(token));
        return true;
      },
      limits.maxOperandBytes);
  bool going = true;
  readContent(form, [&](std::span<const std::uint8_t> piece) {
    going = cutter.feed({reinterpret_cast<const char*>(piece.data()), piece.size()});
    return going;
  });
  if (going && !stopped_) cutter.finish();
  if (full) {
    // Its operators grow the budget when it runs streamed.
    if (first) budget_->streamsRead.erase(&form);
    return nullptr;
  }
  budget_->ownOperators += std::min(growth, tokens->size());
  heldFormBytes_ += bytes;
  formTokens_[&form] = {tokens, bytes};
  return tokens;
}

void GraphicsParser::streamForm(PDFObject& form) {
  pushForm(form, nullptr);
  const std::size_t depth = forms_.size();
  std::size_t growth = firstRead(form);
  ContentCutter cutter(
      [&](GraphicsToken&& token) {
        grow(growth);
        if (stopped_ || !countOperator()) return false;
        if (checkOperands(token)) dispatch(token);
        runForms(depth);
        return !stopped_;
      },
      objecter.diagnostics().limits().maxOperandBytes);
  bool going = true;
  readContent(form, [&](std::span<const std::uint8_t> piece) {
    going = cutter.feed({reinterpret_cast<const char*>(piece.data()), piece.size()});
    return going;
  });
  if (going && !stopped_) cutter.finish();
  runForms(depth);
  while (forms_.size() >= depth) endForm();
}

void GraphicsParser::pushForm(const PDFObject& form, Tokens tokens) {
  // ISO 32000 8.10: the form runs in a saved state, its /Matrix applied.
  GraphicsState inside = stack.top();
  inside.currentTransformationMatrix = inside.currentTransformationMatrix * formMatrix(form);
  stack.push(std::move(inside));
  const PdfValue* own = form.value().get("Resources");
  const PdfValue* resources =
      own && objecter.resolve(*own).isDict() ? &objecter.resolve(*own) : nullptr;
  if (resources) PageContentReader::useResources(page, resources, objecter, *budget_);
  forms_.push_back({std::move(tokens), 0, &form, stack.size(), resources});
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

void GraphicsParser::dropIdleForms() {
  for (auto it = formTokens_.begin(); it != formTokens_.end();) {
    const bool running = std::any_of(forms_.begin(), forms_.end(), [&](const FormFrame& f) {
      return f.tokens == it->second.tokens;
    });
    if (running) {
      ++it;
      continue;
    }
    heldFormBytes_ -= it->second.bytes;
    it = formTokens_.erase(it);
  }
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
