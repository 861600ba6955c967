/*
 * Runs page content: a cutter turns decoded bytes into operator tokens, and a token must pass the
 * budget before it goes to the operators or, for Do, to the form drawing here. Forms sit on a
 * stack of frames; those that fit the memory limit are held as token lists and replayed, while
 * larger ones are decoded again at each draw. A run is begin(), the tokens, then end(). Once the
 * budget is spent, stopped_ ends the loops and makes the running callbacks return false. The
 * frames in forms_ must stay in step with the operators' own list of running forms.
 */
#include "rur_eridu/graphics_parser.h"

#include <algorithm>
#include <cstdint>

#include "content_caches.h"
#include "content_cutter.h"
#include "content_text.h"
#include "graphics_operators.h"
#include "pkg_core/not_implemented_exception.h"
#include "pkg_core/string_extension.h"
#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

std::vector<GraphicsToken> GraphicsParser::tokenizeData(std::span<const std::uint8_t> bytes) {
  return tokenizeData(bytes, SIZE_MAX, nullptr);
}

// Stops at the first token beyond the maximum, so `truncated` means that more content really
// followed: with maxTokens 3, three tokens leave it false, and a fourth sets it true without being
// kept.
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

// Without a budget from the caller the parser counts against its own. The operators share
// whichever object is chosen, so paths kept there and content read here draw on the same
// allowance. Their initializer reads budget_, so budget_ must be declared before operators_ in the
// class.
GraphicsParser::GraphicsParser(ByteList data, const PDFObjecter& objecter, XPage& page,
                               ContentBudget* budget, ResourcesUsed resourcesUsed)
    : page(page),
      data(std::move(data)),
      objecter(objecter),
      budget_(budget ? budget : &ownBudget_),
      resourcesUsed_(resourcesUsed),
      operators_(std::make_unique<GraphicsOperators>(objecter, page, *budget_)) {}

// Defined here because the unique_ptr needs the complete GraphicsOperators type to destroy it.
GraphicsParser::~GraphicsParser() = default;

const GraphicsState& GraphicsParser::state() const { return operators_->state(); }

// For a ReaderError the kind alone decides, so the later casts are not tried on it.
// std::logic_error covers its subclasses, among them the std::out_of_range that the operators
// throw for a bad line cap or join. Other exceptions, such as std::bad_alloc, give false.
bool GraphicsParser::endsPageOnly(const std::exception& e) {
  if (const auto* reader = dynamic_cast<const ReaderError*>(&e)) {
    return reader->kind() == ReaderError::Kind::format;
  }
  // The colour spaces' kinds not read, their broken texts and references,
  // and an operand out of its range.
  return dynamic_cast<const pkg_core::NotImplementedException*>(&e) ||
         dynamic_cast<const std::logic_error*>(&e);
}

void GraphicsParser::warn(const std::string& text) const {
  objecter.diagnostics().message("page " + page.object->ref() + ": " + text);
}

// Must come before the first token: it drops frames left from an earlier run, gives the operators
// their first state and sets stopped_ afresh.
void GraphicsParser::begin() {
  forms_.clear();
  operators_->begin(firstColour(*budget_, page));
  // A view whose budget ran out on an earlier page reads no more content.
  stopped_ = budget_->spent;
}

void GraphicsParser::end() {
  forms_.clear();
  operators_->end(stopped_);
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

// Feeds all streams through one cutter, so an operator may have its operands in one stream and its
// name in the next. Unlike parse(), it lets the streams it reads add to the operator budget.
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
        // Set after the separating newline is fed, so an operator completed by that newline still
        // draws on the growth of the stream before it.
        growth_ = firstRead(*contents[i]);
        readContent(*contents[i], [&](std::span<const std::uint8_t> piece) {
          going = cutter.feed({reinterpret_cast<const char*>(piece.data()), piece.size()});
          return going;
        });
        going = going && !stopped_;
      }
      if (going) cutter.finish();
    } catch (...) {
      // The content ends here: what is open is let go, and nothing told of it.
      stopped_ = true;
      end();
      throw;
    }
  }
  end();
}

void GraphicsParser::spend(const std::string& what) {
  cutContent(*budget_, objecter, page, what);
  stopped_ = true;
}

// Returns how many operators a stream may add to the budget, and 0 once it has been read under
// this budget. A 100-byte stream at 2 operators per byte gives 200. The product is held at
// SIZE_MAX, since a wrapped one could come out tiny.
std::size_t GraphicsParser::firstRead(const PDFObject& stream) {
  if (!budget_->streamsRead.insert(&stream).second) return 0;
  const std::size_t perByte = objecter.diagnostics().limits().contentOperatorsPerFileByte;
  const std::size_t size = stream.stream().length;
  return perByte != 0 && size > SIZE_MAX / perByte ? SIZE_MAX : size * perByte;
}

// Moves one operator from the stream's growth to the budget. A stream with a growth of 200 that
// holds 50 operators therefore adds 50, not 200.
void GraphicsParser::grow(std::size_t& growth) {
  if (growth == 0) return;
  --growth;
  ++budget_->ownOperators;
}

// Decodes a stream piece by piece into `take`, whose false return asks for no more. Input is
// charged before decoding starts, output as it arrives. A caller has to look at stopped_
// afterwards, because running out of budget is reported there and not by a return value.
void GraphicsParser::readContent(PDFObject& stream, const ByteSink& take) {
  const ReaderLimits& limits = objecter.diagnostics().limits();
  ContentBudget& budget = *budget_;
  // What the filters of a read take in counts too (an unfiltered stream's
  // bytes count as its output), so that a stream which gives little or
  // nothing is not free to read again and again.
  const std::size_t input = stream.value().get("Filter") ? stream.stream().length : 0;
  if (!chargeBytes(budget, input, objecter, page)) {
    stopped_ = true;
    return;
  }
  ++budget.work.streamReads;
  budget.work.inputBytes += input;
  const std::size_t allowed = budget.byteAllowance(limits);
  // The bytes counted may already exceed the allowance; taking the smaller of the two gives 0 here
  // instead of a wrapped, huge remainder.
  const std::size_t left = allowed - std::min(budget.bytes, allowed);
  // Every filter stage's output counts, not only what reaches the cutter.
  const ChunkOutcome read = stream.readData(
      left,
      [&](std::span<const std::uint8_t> piece) {
        budget.bytes += piece.size();
        return take(piece);
      },
      &budget.work.stageBytes);
  budget.bytes += read.staged;
  // If a token stopped the run while the stream was being read, no second message is given.
  // Otherwise the smaller bound names the cause: with 500 bytes left and a stream limit of 1000,
  // it was the content budget.
  if (!read.capped || stopped_) return;
  if (left < limits.maxStreamOutput) {
    spend("more than " + std::to_string(allowed) + " bytes of content (content byte budget)");
  } else {
    spend("content stream " + stream.ref() + " decodes to more than " +
          std::to_string(limits.maxStreamOutput) + " bytes (stream limit)");
  }
}

// The count goes one past the allowance when the budget runs out, hence the clamp to 0.
std::size_t GraphicsParser::operatorsLeft() const {
  const std::size_t allowed = budget_->operatorAllowance(objecter.diagnostics().limits());
  return allowed - std::min(budget_->operators, allowed);
}

// Counts first and compares after, so with an allowance of 10 the tenth operator runs and the
// eleventh spends the budget. A budget already spent elsewhere stops this parser without another
// message.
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

// Operands of exactly the limit still pass. A longer token is skipped alone and the content goes
// on, though its operator has been counted by then.
bool GraphicsParser::checkOperands(const GraphicsToken& token) {
  const std::size_t limit = objecter.diagnostics().limits().maxOperandBytes;
  if (token.operands.size() <= limit) return true;
  tellLeftOut(*budget_, objecter, page,
              "operands of \"" + token.operatorName + "\" longer than " + std::to_string(limit) +
                  " bytes (operand limit); skipped");
  return false;
}

bool GraphicsParser::chargeOperands(const GraphicsToken& token) {
  ContentBudget& budget = *budget_;
  const std::size_t allowed = budget.byteAllowance(objecter.diagnostics().limits());
  budget.bytes += token.operands.size();
  if (budget.bytes <= allowed) return true;
  spend("more than " + std::to_string(allowed) + " bytes of content (content byte budget)");
  return false;
}

// Entry point for a token of the page itself. A Do on a held form merely pushes a frame, so
// runForms() must follow at once: the form has to be drawn before the page's next operator.
bool GraphicsParser::runToken(const GraphicsToken& token) {
  if (stopped_ || !countOperator()) return false;
  if (checkOperands(token)) dispatch(token);
  runForms();
  return !stopped_;
}

// Runs held forms until the stack is back to `base` frames. It loops instead of recursing: a Do
// inside a form pushes a frame that becomes the top and runs first, and once that ends the form
// below goes on at its next token.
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
    // The index moves on before dispatch, since a Do may reallocate forms_ and leave `frame`
    // dangling. The local shared pointer keeps the token itself alive.
    const GraphicsToken& token = (*tokens)[frame.index++];
    // A held token's operands are read again: they count like content read again.
    if (!countOperator() || !chargeOperands(token)) return;
    if (checkOperands(token)) dispatch(token);
  }
}

void GraphicsParser::dispatch(const GraphicsToken& t) {
  if (t.operatorName == "Do") {
    doXObject(t);
  } else {
    operators_->run(t);
  }
  // Keeping a path may have spent the view.
  if (budget_->spent) stopped_ = true;
}

// Expects a name with its leading slash, which doXObject has checked; substr(1) would throw on an
// empty one. "/Fm1" is looked up as "Fm1". A scope that lacks the name passes the search outward,
// and null means that nothing was found.
const PdfValue* GraphicsParser::findXObject(const std::string& name) const {
  // The running forms' own resources, innermost first, then the page's (a
  // form without any draws from those around it, as older files expect).
  const std::string_view key = std::string_view(name).substr(1);
  const std::vector<RunningForm>& forms = operators_->forms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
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

// Draws a form by reference: it is replayed from held tokens if there are some, otherwise cut now,
// and streamed if it does not fit. Images are passed over.
void GraphicsParser::doXObject(const GraphicsToken& t) {
  const ReaderLimits& limits = objecter.diagnostics().limits();
  budget_->work.operandBytes += t.operands.size();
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
  const std::vector<RunningForm>& running = operators_->forms();
  if (std::any_of(running.begin(), running.end(),
                  [&](const RunningForm& f) { return f.form == form; })) {
    tellLeftOut(*budget_, objecter, page,
                "form " + form->ref() + " draws itself (form recursion); not drawn again");
    return;
  }
  // With a limit of 3, three forms may be nested and a fourth is left out.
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
    // No tokens without a stop means the form was too large to hold. Remembering that spares later
    // draws a useless attempt at cutting.
    if (!tokens) {
      streamedForms_.insert(form);
      return streamForm(*form);
    }
  }
  pushForm(*form, std::move(tokens));
}

// Returns null if the form does not fit in the memory for held forms. If the budget ran out
// instead, stopped_ is set and the caller must not run the result.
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
        // Idle forms are dropped only when space is short, and the size is then tested again, as
        // running forms stay and may still fill the limit.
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

// Runs a form straight from its decoder, keeping no token list. Its frame has null tokens and
// serves to mark the nesting depth.
void GraphicsParser::streamForm(PDFObject& form) {
  pushForm(form, nullptr);
  const std::size_t depth = forms_.size();
  std::size_t growth = firstRead(form);
  ContentCutter cutter(
      [&](GraphicsToken&& token) {
        grow(growth);
        if (stopped_ || !countOperator()) return false;
        if (checkOperands(token)) dispatch(token);
        // Finishes forms drawn by this token before the next one is cut; `depth` includes this
        // form's own frame, which therefore stays.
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

// The resources are announced before the form's first operator runs. The operators' entry and the
// frame are added together here and removed together in endForm().
void GraphicsParser::pushForm(const PDFObject& form, Tokens tokens) {
  const PdfValue* own = form.value().get("Resources");
  const PdfValue* resources =
      own && objecter.resolve(*own).isDict() ? &objecter.resolve(*own) : nullptr;
  if (resources && resourcesUsed_) resourcesUsed_(page, resources, objecter, *budget_);
  operators_->enterForm(form, resources, formMatrix(form));
  forms_.push_back({std::move(tokens), 0});
}

// Falls back to the identity as a whole: five entries, or six with one that is not a number, give
// 1 0 0 1 0 0 and never a partly filled matrix.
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

// Forms with a frame on the stack are kept: the frame shares their tokens, so erasing the entry
// would lower heldFormBytes_ without freeing memory. A dropped form is cut again at its next draw.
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
  forms_.pop_back();
  operators_->leaveForm();
}

}  // namespace rur_eridu
