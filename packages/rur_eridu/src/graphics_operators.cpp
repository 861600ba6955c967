/*
 * Runs the path, colour and graphics state operators of page content one token at a time and
 * gathers the painted paths in the page. begin() has to come first, since it pushes the base state
 * the handlers read; run() then picks a handler for each token, and end() reports what was left
 * open. Drawing operators add points to an open path chosen by the current pair of colours, and
 * painting operators move such paths to page_.paths or drop them. A form's content runs between
 * enterForm() and leaveForm(), which also put its resources first in name lookup. Memory for paths
 * and colours is charged to the shared budget; once that is spent, drawing adds nothing more.
 */
#include "graphics_operators.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "content_caches.h"
#include "operand_reader.h"
#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

namespace {

// Near enough to a page box to be the page's own background (not drawn).
bool isMatch(double x, double y, double w, double h, const PRect& box) {
  // The limits are strict, and the height's is tighter. Against a box 0 0 595 842, a rectangle 0.5
  // 0.5 594.2 841.6 matches, while a height of 841.5 is off by exactly 0.5 and does not.
  return std::abs(x - box.x) < 1 && std::abs(y - box.y) < 1 && std::abs(w - box.width) < 1 &&
         std::abs(h - box.height) < 0.5;
}

// The flat charge for an open path, taken before it has points. getPathFragment() charges it and
// pathBytes() counts it on release, so both must use this same figure.
constexpr std::size_t kPathCost = sizeof(GraphicsPath) + 64;

}  // namespace

// What an open path has been charged so far: the flat cost from its creation plus the growth
// draw() charged since. Releasing another amount would leave the view's budget out of step.
std::size_t GraphicsOperators::pathBytes(const GraphicsPath& path) {
  return kPathCost + path.heldBytes();
}

GraphicsOperators::GraphicsOperators(const PDFObjecter& objecter, XPage& page,
                                     ContentBudget& budget)
    : objecter_(objecter), page_(page), budget_(budget) {}

// Device colours the page already lists go into deviceByKey_, so that setDeviceColor() does not
// list them twice; of two with the same key the first stays. The stack is left with exactly one
// state, which end() expects to find again and which Q does not pop.
void GraphicsOperators::begin(ColorSpaceRef initial) {
  deviceByKey_.clear();
  for (const auto& c : page_.colorSpaces) {
    if (page_.deviceColorNames.contains(c->name)) deviceByKey_.try_emplace(c->key, c);
  }
  markedContentDepth_ = 0;
  stack_.clear();
  GraphicsState first;
  first.strokingColor = initial;
  first.nonStrokingColor = std::move(initial);
  stack_.push(std::move(first));
}

// The open paths' charges are released before the unpainted ones are erased, so that those are
// given back too. With `quiet` the clean-up is the same and just the warnings are left out.
void GraphicsOperators::end(bool quiet) {
  forms_.clear();
  const auto unpainted = [](const GraphicsPath& p) { return p.onlyMove || p.isEmpty(); };
  std::erase_if(page_.paths, unpainted);
  // What is still open is not kept.
  for (const GraphicsPath& p : openPaths_) releaseBytes(budget_, pathBytes(p));
  std::erase_if(openPaths_, unpainted);
  if (!openPaths_.empty() && !quiet) warn("Unclosed path (no fill/stroke)");
  // A q past the depth limit is not on the stack, so its missing Q shows in suppressedSaves_
  // instead.
  if ((stack_.size() != 1 || suppressedSaves_ > 0) && !quiet) {
    warn("Unclosed stack (no fill/stroke)");
  }
}

void GraphicsOperators::enterForm(const PDFObject& form, const PdfValue* resources,
                                  const glm::dmat4& matrix) {
  // ISO 32000 8.10: the form runs in a saved state, its /Matrix applied.
  GraphicsState inside = stack_.top();
  inside.currentTransformationMatrix = inside.currentTransformationMatrix * matrix;
  stack_.push(std::move(inside));
  // The depth is taken after the push, so it counts the form's own state. Entered with 2 states on
  // the stack, the form records 3: a Q at size 3 is then ignored, and leaveForm() pops back to 2.
  forms_.push_back({&form, stack_.size(), resources});
}

// Pairs with enterForm(). States the form's content saved and did not restore are popped together
// with the form's own; the base state stays in any case.
void GraphicsOperators::leaveForm() {
  const std::size_t saved = forms_.back().stackDepth;
  forms_.pop_back();
  while (stack_.size() >= saved && stack_.size() > 1) stack_.pop();
}

// Returned by reference, so that the operand readers and findByName() count into the one total of
// the view.
std::size_t& GraphicsOperators::scanned() { return budget_.work.operandBytes; }

void GraphicsOperators::warn(const std::string& text) const {
  objecter_.diagnostics().message("page " + page_.object->ref() + ": " + text);
}

// Looks a name up from the innermost form outwards and in the page's resources last, so a form
// that lacks a name falls back on those around it. `find` must return something that tests as
// false when the name is absent, such as a null pointer.
template <class Find>
auto GraphicsOperators::findByName(const std::string& name, Find&& find) {
  scanned() += name.size();
  decltype(find(std::declval<const XPage::ResourceNames&>())) found{};
  const auto lookIn = [&](const PdfValue* resources) {
    const auto it = page_.namesByResources.find(resources);
    if (it != page_.namesByResources.end() && it->second) found = find(*it->second);
    return static_cast<bool>(found);
  };
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    if (it->resources && lookIn(it->resources)) return found;
  }
  if (page_.resources) lookIn(page_.resources);
  return found;
}

// The device colour operators are taken before the table, because their shared handler also needs
// the key prefix, the number of values and the side to set. An operator without an entry, such as
// W, Do or the text operators, ends in ignore().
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

// Swaps the top state for a changed copy. The stack keeps its size, so the depths recorded in
// forms_ stay valid; references taken from stack_.top() earlier do not survive the call.
void GraphicsOperators::replaceState(const GraphicsState::Changes& changes) {
  // top() first: an empty stack reports the "top" error, as a reader of the state.
  GraphicsState next = stack_.top().copyWith(changes);
  stack_.pop();
  stack_.push(std::move(next));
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

// An unknown name is warned about and changes nothing. Entries the dictionary lacks are filled
// from the current state: one with just /LW 2 sets the width to 2 and leaves cap, join and miter
// limit as they were.
void GraphicsOperators::setGraphicsState(const GraphicsToken& t) {
  const XExtGState* it = findByName(
      t.operands, [&](const XPage::ResourceNames& names) { return names.extGState(t.operands); });
  if (!it) {
    warn("ExtGState \"" + t.operands + "\" not found.");
    return;
  }
  const GraphicsState& s = stack_.top();
  GraphicsState::Changes c;
  c.lineWidth = it->LW.value_or(s.lineWidth);
  c.lineCap = it->LC ? pkg_pdflib_enums::lineCapAt(*it->LC) : s.lineCap;
  c.lineJoin = it->LJ ? pkg_pdflib_enums::lineJoinAt(*it->LJ) : s.lineJoin;
  c.miterLimit = it->ML.value_or(s.miterLimit);
  replaceState(c);
}

// At the limit a q is counted instead of pushed, so that its Q can be matched later. With a limit
// of 3 and 3 states held, "q q" makes the count 2; the next two Q bring it to 0, and the third
// pops a real state. The state enterForm() pushes counts towards the limit but is not checked
// against it.
void GraphicsOperators::doGraphicsStateStore(const GraphicsToken&) {
  const int limit = objecter_.diagnostics().limits().maxGraphicsStateDepth;
  if (static_cast<long long>(stack_.size()) >= limit) {
    if (!depthWarned_) {
      warn("q nested deeper than " + std::to_string(limit) +
           " (graphics state limit); further levels are not saved");
      depthWarned_ = true;
    }
    ++suppressedSaves_;
    return;
  }
  stack_.push(stack_.top());
}

void GraphicsOperators::doGraphicsStateRestore(const GraphicsToken&) {
  // Unsaved levels are the innermost ones, so they are closed first. Nothing was stored for them:
  // changes made inside such a level stay in force after its Q.
  if (suppressedSaves_ > 0) {
    --suppressedSaves_;
    return;
  }
  // The state a form or the page started with stays: viewers ignore such a Q.
  const std::size_t floor = forms_.empty() ? 1 : forms_.back().stackDepth;
  if (stack_.size() <= floor) {
    if (!restoreWarned_) {
      warn(forms_.empty() ? "Q without a q; ignored"
                          : "Q in form " + forms_.back().form->ref() + " without a q; ignored");
      restoreWarned_ = true;
    }
    return;
  }
  stack_.pop();
}

void GraphicsOperators::setTransformationMatrix(const GraphicsToken& t) {
  double n[6];
  OperandReader(t.operands, scanned()).numbers(6, n, "cm");
  GraphicsState::Changes c;
  // The new matrix goes on the right, so it acts on a point before the older ones. After "2 0 0 2
  // 0 0 cm" and "1 0 0 1 10 0 cm", x = 1 becomes 11 and then 22.
  c.currentTransformationMatrix =
      stack_.top().currentTransformationMatrix * pdfMatrix(n[0], n[1], n[2], n[3], n[4], n[5]);
  replaceState(c);
}

// Maps a point through the current matrix, then from PDF's upward y to a y that grows down from
// the top of the media box. With a media box at 10, 20 of size 600 by 800 and an identity matrix,
// (110, 120) becomes (100, 700). The matrix is applied as the point is drawn, so a later cm does
// not move it.
PPoint GraphicsOperators::patchPoint(const PPoint& p) const {
  const PPoint u = stack_.top().transformPoint(p);
  const PRect& media = page_.mediabox;
  return {u.x - media.x, media.height - u.y + media.y};
}

// The open path for the current stroke and fill colours, started if there is none. Null when
// neither colour is set, when the budget is spent or when it refuses the new path; draw() then
// does nothing.
GraphicsPath* GraphicsOperators::getPathFragment() {
  const GraphicsState& s = stack_.top();
  const ColorSpaceRef& S = s.strokingColor;
  const ColorSpaceRef& F = s.nonStrokingColor;
  if (!S && !F) return nullptr;
  if (budget_.spent) return nullptr;
  // Drawing goes on in the colours of the operator before, mostly.
  if (last_.valid && last_.stroke == S.get() && last_.fill == F.get()) {
    // The index holds only while openPaths_ is intact, so code that empties the list must also
    // reset last_.valid.
    return &openPaths_[last_.index];
  }
  // By the pair of colour names: a page may hold many open paths at once.
  std::string key = S ? S->name : std::string();
  // The NUL keeps the two names apart and \1 marks a missing colour. Stroke "/A" without fill
  // gives "/A", NUL, \1; fill "/A" without stroke gives \1, NUL, "/A".
  key += '\0';
  if (F) key += F->name;
  if (!S) key.insert(0, 1, '\1');  // "no stroke colour" is no name
  if (!F) key += '\1';
  const auto found = openByColours_.find(key);
  // Charged before the map and the list are touched, so a refusal leaves both as they were. The
  // map's value is the list's size before the append, which is the new path's index.
  if (found == openByColours_.end() && !keep(kPathCost)) return nullptr;
  const auto [it, added] = openByColours_.try_emplace(std::move(key), openPaths_.size());
  if (added) openPaths_.emplace_back(S, F, page_.userunit);
  last_ = {true, S.get(), F.get(), it->second};
  return &openPaths_[it->second];
}

bool GraphicsOperators::keep(std::size_t bytes) {
  return !budget_.spent && keepBytes(budget_, bytes, objecter_, page_);
}

// Measures the path before and after drawing and charges the growth. The points are already in by
// then, so the result of keep() is not needed here; a spent budget stops the next call in
// getPathFragment().
template <class Draw>
void GraphicsOperators::draw(Draw&& drawing) {
  GraphicsPath* target = getPathFragment();
  if (!target) return;
  const std::size_t before = target->heldBytes();
  drawing(*target);
  const std::size_t after = target->heldBytes();
  if (after > before) keep(after - before);
}

// The list, the colour map and last_ refer to one another by index and must be emptied together.
void GraphicsOperators::clearOpenPaths() {
  for (const GraphicsPath& p : openPaths_) releaseBytes(budget_, pathBytes(p));
  openPaths_.clear();
  openByColours_.clear();
  last_.valid = false;
}

void GraphicsOperators::setCurrentPoint(const GraphicsToken& t) {
  const PPoint p = OperandReader(t.operands, scanned()).point();
  draw([&](GraphicsPath& target) { target.opMoveTo(patchPoint(p)); });
  GraphicsState::Changes c;
  // The current point is kept as given, before the matrix; patchPoint() is applied when it is
  // used.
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
    // The current point serves as the first control point, so the curve has to be drawn before
    // replaceState() moves that point on. After "0 0 m", "1 1 2 0 v" has the controls (0, 0) and
    // (1, 1) and ends at (2, 0).
    target.opCurveTo(patchPoint(stack_.top().current), patchPoint(p[0]), patchPoint(p[1]));
  });
  GraphicsState::Changes c;
  c.current = p[1];
  replaceState(c);
}

void GraphicsOperators::drawCurveY(const GraphicsToken& t) {
  PPoint p[2];
  OperandReader(t.operands, scanned()).points(2, p, "y");
  draw([&](GraphicsPath& target) {
    // The end point doubles as the second control point: "1 1 2 0 y" has the controls (1, 1) and
    // (2, 0) and ends at (2, 0).
    target.opCurveTo(patchPoint(p[0]), patchPoint(p[1]), patchPoint(p[1]));
  });
  GraphicsState::Changes c;
  c.current = p[1];
  replaceState(c);
}

// Closes the path of the colours now in force; open paths of other colour pairs are not touched.
void GraphicsOperators::closeTarget() {
  draw([](GraphicsPath& target) { target.opClose(); });
}

void GraphicsOperators::drawCurveH(const GraphicsToken&) { closeTarget(); }

void GraphicsOperators::drawRectangle(const GraphicsToken& t) {
  clearOpenPaths();
  PPoint p[2];
  OperandReader(t.operands, scanned()).points(2, p, "re");
  const double x = p[0].x, y = p[0].y, w = p[1].x, h = p[1].y;
  // P is the corner the operands start from and Q the opposite one. For "10 20 30 40 re" on a
  // media box 0 0 600 800 with an identity matrix, P is (10, 780) and Q is (40, 740).
  const PPoint P = patchPoint({x, y});
  const PPoint Q = patchPoint({x + w, y + h});
  const bool background = isMatch(x, y, w, h, page_.trimbox) ||
                          isMatch(x, y, w, h, page_.bleedbox) ||
                          isMatch(x, y, w, h, page_.mediabox);
  draw([&](GraphicsPath& target) {
    if (background) return;
    target.opMoveTo(P);
    target.opLineTo({Q.x, P.y});
    target.opLineTo(Q);
    target.opLineTo({P.x, Q.y});
    target.opClose();
  });
}

// Ends the open paths of every colour pair, not just the current one. A path without a colour the
// operator needs, or with nothing to paint, is dropped and its whole charge returned; for
// Need::both one missing colour is enough. The others move to the page and stay charged for what
// they still hold.
void GraphicsOperators::commit(Need need) {
  std::size_t released = 0;
  for (GraphicsPath& p : openPaths_) {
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
    // Read before the move below empties the path. One that shrinks from 4096 to 1000 bytes gives
    // back 3096.
    released += before - p.heldBytes();
    page_.paths.push_back(std::move(p));
  }
  openPaths_.clear();
  openByColours_.clear();
  last_.valid = false;
  releaseBytes(budget_, released);
}

void GraphicsOperators::doStroke(const GraphicsToken&) { commit(Need::stroke); }

void GraphicsOperators::doCloseAndStroke(const GraphicsToken&) {
  closeTarget();
  commit(Need::stroke);
}

// Filling closes open subpaths implicitly in PDF, so the path is closed first.
void GraphicsOperators::doFillNonZero(const GraphicsToken&) {
  closeTarget();
  commit(Need::fill);
}

// Not closed here, unlike b: the stroke would otherwise show a closing line the content did not
// ask for.
void GraphicsOperators::doStrokeAndFillNonZero(const GraphicsToken&) { commit(Need::both); }

void GraphicsOperators::doCloseStrokeAndFillNonZero(const GraphicsToken&) {
  closeTarget();
  commit(Need::both);
}

// Serves n and the even-odd operators f*, B* and b*: the open paths are dropped and their charge
// returned, and none reaches the page.
void GraphicsOperators::doStrokeFillNoOp(const GraphicsToken&) { clearOpenPaths(); }

void GraphicsOperators::addColorSpace(ColorSpaceRef space) {
  // The map takes its copy first, since the next line moves `space` away. A key already present
  // keeps its earlier colour.
  deviceByKey_.try_emplace(space->key, space);
  page_.colorSpaces.push_back(std::move(space));
}

// A name that is not found leaves the colour as it was, without a warning, but the stroke or fill
// flag is set either way.
void GraphicsOperators::chooseColorSpace(const GraphicsToken& t, bool stroking) {
  const ColorSpaceRef found = findByName(
      t.operands, [&](const XPage::ResourceNames& names) { return names.colorSpace(t.operands); });
  GraphicsState::Changes c;
  (stroking ? c.stroke : c.fill) = true;
  if (found) (stroking ? c.strokingColor : c.nonStrokingColor) = found;
  replaceState(c);
}

void GraphicsOperators::setStrokeColorSpace(const GraphicsToken& t) { chooseColorSpace(t, true); }
void GraphicsOperators::setFillColorSpace(const GraphicsToken& t) { chooseColorSpace(t, false); }
// The operands are not read: the colour stays the one chosen by CS or a device operator, and just
// the flag is set.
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

// Looks for the colour in three steps: among those this page has listed, then in the view's cache,
// and else makes it. Where memory is refused it returns early and the state keeps its former
// colour.
void GraphicsOperators::setDeviceColor(const GraphicsToken& t, const char* prefix,
                                       std::size_t values, bool stroking) {
  // Any run of white space counts as one blank, so "0  0 0 1 k" is the colour of "0 0 0 1 k".
  const std::string text = OperandReader(t.operands, scanned()).joined(values);
  const std::string key = "/" + XColorSpace::deviceTag(prefix, text);
  const auto known = deviceByKey_.find(key);
  ColorSpaceRef space = known == deviceByKey_.end() ? nullptr : known->second;
  if (!space) {
    // One entry per colour for the whole view; each page lists those it sets.
    auto& known = cachesOf(budget_).deviceColours;
    // `known` is the view's cache here, not the iterator of the same name outside this block.
    const auto cached = known.find(key);
    if (cached != known.end()) {
      space = cached->second;
    } else {
      const std::string_view p(prefix);
      auto made = std::make_shared<const XColorSpace>(
          p == "_gray("  ? XColorSpace::forDeviceGray(text, objecter_)
          : p == "_rgb(" ? XColorSpace::forDeviceRGB(text, objecter_)
                         : XColorSpace::forDeviceCMYK(text, objecter_));
      // Charged before the entry is stored, so a refused colour is simply discarded and the cache
      // does not change.
      if (!keep(sizeof(XColorSpace) + made->key.capacity() + made->name.capacity() +
                made->alternate.capacity() + key.capacity() + 160)) {
        return;
      }
      space = known.emplace(key, std::move(made)).first->second;
    }
    // The page's list entry and its name in a set.
    if (!keep(sizeof(ColorSpaceRef) + sizeof(std::string) + space->name.capacity() + 64)) {
      // The colour may already be in the view's cache and stays there; the page's lists and the
      // state are left alone.
      return;
    }
    // begin() goes by this name to tell device colours from the others in page_.colorSpaces.
    page_.deviceColorNames.insert(space->name);
    addColorSpace(space);
  }
  GraphicsState::Changes c;
  (stroking ? c.stroke : c.fill) = true;
  (stroking ? c.strokingColor : c.nonStrokingColor) = space;
  replaceState(c);
}

void GraphicsOperators::doMarkedContentStart(const GraphicsToken&) { ++markedContentDepth_; }
void GraphicsOperators::doMarkedContentEnd(const GraphicsToken&) { --markedContentDepth_; }
// Where run() sends operators it has no handler for; they change neither the state nor the paths.
void GraphicsOperators::ignore(const GraphicsToken&) {}

}  // namespace rur_eridu
