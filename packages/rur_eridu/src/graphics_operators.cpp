#include "graphics_operators.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "content_caches.h"
#include "operand_reader.h"
#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

namespace {

// Near enough to a page box to be the page's own background (not drawn).
bool isMatch(double x, double y, double w, double h, const PRect& box) {
  return std::abs(x - box.x) < 1 && std::abs(y - box.y) < 1 && std::abs(w - box.width) < 1 &&
         std::abs(h - box.height) < 0.5;
}

constexpr std::size_t kPathCost = sizeof(GraphicsPath) + 64;

}  // namespace

std::size_t GraphicsOperators::pathBytes(const GraphicsPath& path) {
  return kPathCost + path.heldBytes();
}

std::size_t& GraphicsOperators::scanned() { return p_.budget_->work.operandBytes; }

void GraphicsOperators::run(const GraphicsToken& t) {
  using Handler = void (GraphicsOperators::*)(const GraphicsToken&);
  static const std::unordered_map<std::string_view, Handler> handlers = {
      {"w", &GraphicsOperators::setLineWidth},
      {"J", &GraphicsOperators::setLineCap},
      {"j", &GraphicsOperators::setLineJoin},
      {"M", &GraphicsOperators::setMiterLimit},
      {"gs", &GraphicsOperators::setGraphicsState},
      {"q", &GraphicsOperators::doGraphicsStateStore},
      {"Q", &GraphicsOperators::doGraphicsStateRestore},
      {"cm", &GraphicsOperators::setTransformationMatrix},
      {"m", &GraphicsOperators::setCurrentPoint},
      {"l", &GraphicsOperators::drawLine},
      {"c", &GraphicsOperators::drawCurveC},
      {"v", &GraphicsOperators::drawCurveV},
      {"y", &GraphicsOperators::drawCurveY},
      {"h", &GraphicsOperators::drawCurveH},
      {"re", &GraphicsOperators::drawRectangle},
      {"S", &GraphicsOperators::doStroke},
      {"s", &GraphicsOperators::doCloseAndStroke},
      {"f", &GraphicsOperators::doFillNonZero},
      {"F", &GraphicsOperators::doFillNonZero},
      {"B", &GraphicsOperators::doStrokeAndFillNonZero},
      {"b", &GraphicsOperators::doCloseStrokeAndFillNonZero},
      {"f*", &GraphicsOperators::doStrokeFillNoOp},
      {"B*", &GraphicsOperators::doStrokeFillNoOp},
      {"b*", &GraphicsOperators::doStrokeFillNoOp},
      {"n", &GraphicsOperators::doStrokeFillNoOp},
      {"CS", &GraphicsOperators::setStrokeColorSpace},
      {"cs", &GraphicsOperators::setFillColorSpace},
      {"SC", &GraphicsOperators::setStrokeColor},
      {"SCN", &GraphicsOperators::setStrokeColor},
      {"sc", &GraphicsOperators::setFillColor},
      {"scn", &GraphicsOperators::setFillColor},
      {"Do", &GraphicsOperators::doXObject},
      {"BMC", &GraphicsOperators::doMarkedContentStart},
      {"BDC", &GraphicsOperators::doMarkedContentStart},
      {"EMC", &GraphicsOperators::doMarkedContentEnd},
  };
  const std::string& op = t.operatorName;
  if (op == "G") return setDeviceColor(t, "_gray(", 1, true);
  if (op == "RG") return setDeviceColor(t, "_rgb(", 3, true);
  if (op == "K") return setDeviceColor(t, "_cmyk(", 4, true);
  if (op == "g") return setDeviceColor(t, "_gray(", 1, false);
  if (op == "rg") return setDeviceColor(t, "_rgb(", 3, false);
  if (op == "k") return setDeviceColor(t, "_cmyk(", 4, false);
  const auto it = handlers.find(op);
  (this->*(it == handlers.end() ? &GraphicsOperators::ignore : it->second))(t);
}

void GraphicsOperators::replaceState(const GraphicsState::Changes& changes) {
  // top() first: an empty stack reports the "top" error, as a reader of the state.
  GraphicsState next = p_.stack.top().copyWith(changes);
  p_.stack.pop();
  p_.stack.push(std::move(next));
}

void GraphicsOperators::setLineWidth(const GraphicsToken& t) {
  GraphicsState::Changes c;
  c.lineWidth = OperandReader(t.operands, scanned()).number();
  replaceState(c);
}

void GraphicsOperators::setLineCap(const GraphicsToken& t) {
  GraphicsState::Changes c;
  c.lineCap = pkg_pdflib_enums::lineCapAt(OperandReader(t.operands, scanned()).integer());
  replaceState(c);
}

void GraphicsOperators::setLineJoin(const GraphicsToken& t) {
  GraphicsState::Changes c;
  c.lineJoin = pkg_pdflib_enums::lineJoinAt(OperandReader(t.operands, scanned()).integer());
  replaceState(c);
}

void GraphicsOperators::setMiterLimit(const GraphicsToken& t) {
  GraphicsState::Changes c;
  c.miterLimit = OperandReader(t.operands, scanned()).number();
  replaceState(c);
}

void GraphicsOperators::setGraphicsState(const GraphicsToken& t) {
  const XExtGState* it = nullptr;
  for (const PdfValue* scope : p_.scopes()) {
    const XPage::ResourceNames* names = p_.namesOf(scope);
    if (!names) continue;
    scanned() += t.operands.size();
    it = names->extGState(t.operands);
    if (it) break;
  }
  if (!it) {
    p_.warn("ExtGState \"" + t.operands + "\" not found.");
    return;
  }
  const GraphicsState& s = p_.stack.top();
  GraphicsState::Changes c;
  c.lineWidth = it->LW.value_or(s.lineWidth);
  c.lineCap = it->LC ? pkg_pdflib_enums::lineCapAt(*it->LC) : s.lineCap;
  c.lineJoin = it->LJ ? pkg_pdflib_enums::lineJoinAt(*it->LJ) : s.lineJoin;
  c.miterLimit = it->ML.value_or(s.miterLimit);
  replaceState(c);
}

void GraphicsOperators::doGraphicsStateStore(const GraphicsToken&) {
  const int limit = p_.objecter.diagnostics().limits().maxGraphicsStateDepth;
  if (static_cast<long long>(p_.stack.size()) >= limit) {
    if (!p_.depthWarned_) {
      p_.warn("q nested deeper than " + std::to_string(limit) +
              " (graphics state limit); further levels are not saved");
      p_.depthWarned_ = true;
    }
    ++p_.suppressedSaves_;
    return;
  }
  p_.stack.push(p_.stack.top());
}

void GraphicsOperators::doGraphicsStateRestore(const GraphicsToken&) {
  if (p_.suppressedSaves_ > 0) {
    --p_.suppressedSaves_;
    return;
  }
  // The state a form or the p_.page started with stays: viewers ignore such a Q.
  const std::size_t floor = p_.forms_.empty() ? 1 : p_.forms_.back().stackDepth;
  if (p_.stack.size() <= floor) {
    if (!p_.restoreWarned_) {
      p_.warn(p_.forms_.empty()
                  ? "Q without a q; ignored"
                  : "Q in form " + p_.forms_.back().form->ref() + " without a q; ignored");
      p_.restoreWarned_ = true;
    }
    return;
  }
  p_.stack.pop();
}

void GraphicsOperators::setTransformationMatrix(const GraphicsToken& t) {
  double n[6];
  OperandReader(t.operands, scanned()).numbers(6, n, "cm");
  GraphicsState::Changes c;
  c.currentTransformationMatrix =
      p_.stack.top().currentTransformationMatrix * pdfMatrix(n[0], n[1], n[2], n[3], n[4], n[5]);
  replaceState(c);
}

PPoint GraphicsOperators::patchPoint(const PPoint& p) const {
  const PPoint u = p_.stack.top().transformPoint(p);
  const PRect& media = p_.page.mediabox;
  return {u.x - media.x, media.height - u.y + media.y};
}

GraphicsPath* GraphicsOperators::getPathFragment() {
  const GraphicsState& s = p_.stack.top();
  const ColorSpaceRef& S = s.strokingColor;
  const ColorSpaceRef& F = s.nonStrokingColor;
  if (!S && !F) return nullptr;
  if (p_.stopped_) return nullptr;
  // Drawing goes on in the colours of the operator before, mostly.
  if (p_.last_.valid && p_.last_.stroke == S.get() && p_.last_.fill == F.get()) {
    return &p_.openPaths[p_.last_.index];
  }
  // By the pair of colour names: a p_.page may hold many open paths at once.
  std::string key = S ? S->name : std::string();
  key += '\0';
  if (F) key += F->name;
  if (!S) key.insert(0, 1, '\1');  // "no stroke colour" is no name
  if (!F) key += '\1';
  const auto found = p_.openByColours_.find(key);
  if (found == p_.openByColours_.end() && !keep(kPathCost)) return nullptr;
  const auto [it, added] = p_.openByColours_.try_emplace(std::move(key), p_.openPaths.size());
  if (added) p_.openPaths.emplace_back(S, F, p_.page.userunit);
  p_.last_ = {true, S.get(), F.get(), it->second};
  return &p_.openPaths[it->second];
}

bool GraphicsOperators::keep(std::size_t bytes) {
  if (p_.stopped_) return false;
  if (keepBytes(*p_.budget_, bytes, p_.objecter, p_.page)) return true;
  p_.stopped_ = true;
  return false;
}

template <class Draw>
void GraphicsOperators::draw(Draw&& drawing) {
  GraphicsPath* target = getPathFragment();
  if (!target) return;
  const std::size_t before = target->heldBytes();
  drawing(*target);
  const std::size_t after = target->heldBytes();
  if (after > before) keep(after - before);
}

void GraphicsOperators::clearOpenPaths() {
  for (const GraphicsPath& p : p_.openPaths) releaseBytes(*p_.budget_, pathBytes(p));
  p_.openPaths.clear();
  p_.openByColours_.clear();
  p_.last_.valid = false;
}

void GraphicsOperators::setCurrentPoint(const GraphicsToken& t) {
  const PPoint p = OperandReader(t.operands, scanned()).point();
  draw([&](GraphicsPath& target) { target.opMoveTo(patchPoint(p)); });
  GraphicsState::Changes c;
  c.current = p;
  replaceState(c);
}

void GraphicsOperators::drawLine(const GraphicsToken& t) {
  const PPoint p = OperandReader(t.operands, scanned()).point();
  draw([&](GraphicsPath& target) { target.opLineTo(patchPoint(p)); });
  GraphicsState::Changes c;
  c.current = p;
  replaceState(c);
}

void GraphicsOperators::drawCurveC(const GraphicsToken& t) {
  PPoint p[3];
  OperandReader(t.operands, scanned()).points(3, p, "c");
  draw([&](GraphicsPath& target) {
    target.opCurveTo(patchPoint(p[0]), patchPoint(p[1]), patchPoint(p[2]));
  });
  GraphicsState::Changes c;
  c.current = p[2];
  replaceState(c);
}

void GraphicsOperators::drawCurveV(const GraphicsToken& t) {
  PPoint p[2];
  OperandReader(t.operands, scanned()).points(2, p, "v");
  draw([&](GraphicsPath& target) {
    target.opCurveTo(patchPoint(p_.stack.top().current), patchPoint(p[0]), patchPoint(p[1]));
  });
  GraphicsState::Changes c;
  c.current = p[1];
  replaceState(c);
}

void GraphicsOperators::drawCurveY(const GraphicsToken& t) {
  PPoint p[2];
  OperandReader(t.operands, scanned()).points(2, p, "y");
  draw([&](GraphicsPath& target) {
    target.opCurveTo(patchPoint(p[0]), patchPoint(p[1]), patchPoint(p[1]));
  });
  GraphicsState::Changes c;
  c.current = p[1];
  replaceState(c);
}

void GraphicsOperators::closeTarget() {
  draw([](GraphicsPath& target) { target.opClose(); });
}

void GraphicsOperators::drawCurveH(const GraphicsToken&) { closeTarget(); }

void GraphicsOperators::drawRectangle(const GraphicsToken& t) {
  clearOpenPaths();
  PPoint p[2];
  OperandReader(t.operands, scanned()).points(2, p, "re");
  const double x = p[0].x, y = p[0].y, w = p[1].x, h = p[1].y;
  const PPoint P = patchPoint({x, y});
  const PPoint Q = patchPoint({x + w, y + h});
  const bool background = isMatch(x, y, w, h, p_.page.trimbox) ||
                          isMatch(x, y, w, h, p_.page.bleedbox) ||
                          isMatch(x, y, w, h, p_.page.mediabox);
  draw([&](GraphicsPath& target) {
    if (background) return;
    target.opMoveTo(P);
    target.opLineTo({Q.x, P.y});
    target.opLineTo(Q);
    target.opLineTo({P.x, Q.y});
    target.opClose();
  });
}

void GraphicsOperators::commit(Need need) {
  std::size_t released = 0;
  for (GraphicsPath& p : p_.openPaths) {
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
    p_.page.paths.push_back(std::move(p));
  }
  p_.openPaths.clear();
  p_.openByColours_.clear();
  p_.last_.valid = false;
  releaseBytes(*p_.budget_, released);
}

void GraphicsOperators::doStroke(const GraphicsToken&) { commit(Need::stroke); }

void GraphicsOperators::doCloseAndStroke(const GraphicsToken&) {
  closeTarget();
  commit(Need::stroke);
}

void GraphicsOperators::doFillNonZero(const GraphicsToken&) {
  closeTarget();
  commit(Need::fill);
}

void GraphicsOperators::doStrokeAndFillNonZero(const GraphicsToken&) { commit(Need::both); }

void GraphicsOperators::doCloseStrokeAndFillNonZero(const GraphicsToken&) {
  closeTarget();
  commit(Need::both);
}

void GraphicsOperators::doStrokeFillNoOp(const GraphicsToken&) { clearOpenPaths(); }

ColorSpaceRef GraphicsOperators::colorSpaceByKey(const std::string& key) const {
  for (const PdfValue* scope : p_.scopes()) {
    const XPage::ResourceNames* names = p_.namesOf(scope);
    if (!names) continue;
    if (ColorSpaceRef found = names->colorSpace(key)) return found;
  }
  return nullptr;
}

void GraphicsOperators::addColorSpace(ColorSpaceRef space) {
  p_.deviceByKey_.try_emplace(space->key, space);
  p_.page.colorSpaces.push_back(std::move(space));
}

void GraphicsOperators::chooseColorSpace(const GraphicsToken& t, bool stroking) {
  scanned() += t.operands.size();
  const ColorSpaceRef found = colorSpaceByKey(t.operands);
  GraphicsState::Changes c;
  (stroking ? c.stroke : c.fill) = true;
  if (found) (stroking ? c.strokingColor : c.nonStrokingColor) = found;
  replaceState(c);
}

void GraphicsOperators::setStrokeColorSpace(const GraphicsToken& t) { chooseColorSpace(t, true); }
void GraphicsOperators::setFillColorSpace(const GraphicsToken& t) { chooseColorSpace(t, false); }
void GraphicsOperators::setStrokeColor(const GraphicsToken&) {
  GraphicsState::Changes c;
  c.stroke = true;
  replaceState(c);
}

void GraphicsOperators::setFillColor(const GraphicsToken&) {
  GraphicsState::Changes c;
  c.fill = true;
  replaceState(c);
}

void GraphicsOperators::setDeviceColor(const GraphicsToken& t, const char* prefix,
                                       std::size_t values, bool stroking) {
  // Any run of white space counts as one blank, so "0  0 0 1 k" is the colour of "0 0 0 1 k".
  const std::string text = OperandReader(t.operands, scanned()).joined(values);
  const std::string key = "/" + XColorSpace::deviceTag(prefix, text);
  const auto known = p_.deviceByKey_.find(key);
  ColorSpaceRef space = known == p_.deviceByKey_.end() ? nullptr : known->second;
  if (!space) {
    // One entry per colour for the whole view; each p_.page lists those it sets.
    auto& known = cachesOf(*p_.budget_).deviceColours;
    const auto cached = known.find(key);
    if (cached != known.end()) {
      space = cached->second;
    } else {
      const std::string_view p(prefix);
      auto made = std::make_shared<const XColorSpace>(
          p == "_gray("  ? XColorSpace::forDeviceGray(text, p_.objecter)
          : p == "_rgb(" ? XColorSpace::forDeviceRGB(text, p_.objecter)
                         : XColorSpace::forDeviceCMYK(text, p_.objecter));
      if (!keep(sizeof(XColorSpace) + made->key.capacity() + made->name.capacity() +
                made->alternate.capacity() + key.capacity() + 160)) {
        return;
      }
      space = known.emplace(key, std::move(made)).first->second;
    }
    // The p_.page's list entry and its name in a set.
    if (!keep(sizeof(ColorSpaceRef) + sizeof(std::string) + space->name.capacity() + 64)) {
      return;
    }
    p_.page.deviceColorNames.insert(space->name);
    addColorSpace(space);
  }
  GraphicsState::Changes c;
  (stroking ? c.stroke : c.fill) = true;
  (stroking ? c.strokingColor : c.nonStrokingColor) = space;
  replaceState(c);
}

void GraphicsOperators::doXObject(const GraphicsToken& t) {
  scanned() += t.operands.size();
  p_.doXObject(t);
}

void GraphicsOperators::doMarkedContentStart(const GraphicsToken&) { ++p_.markedContentDepth; }
void GraphicsOperators::doMarkedContentEnd(const GraphicsToken&) { --p_.markedContentDepth; }
void GraphicsOperators::ignore(const GraphicsToken&) {}

}  // namespace rur_eridu
