#include "rur_eridu/pdf_object.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>

#include "char_class.h"
#include "fresh_memory.h"
#include "image_dump.h"
#include "standard_security.h"
#include "value_parser.h"

namespace rur_eridu {

const PdfValue& DocumentContext::resolve(const PdfValue& value) const {
  static const PdfValue null;
  const PdfValue* v = &value;
  // A chain of references to references ends somewhere or is cut off.
  for (int hops = 0; v->isRef(); ++hops) {
    if (hops >= 32 || !lookup) return null;
    v = lookup(v->ref());
    if (!v) return null;
  }
  return *v;
}

const PdfValue& DocumentContext::get(const PdfValue& dict, std::string_view key) const {
  static const PdfValue null;
  const PdfValue* v = dict.get(key);
  return v ? resolve(*v) : null;
}

PDFDictionary::PDFDictionary(const std::vector<PDFToken>& tokens) {
  ListSource source(tokens);
  ValueParser parser(source, ReaderLimits{}.maxDepth);
  if (auto v = parser.parse()) {
    value_ = std::move(*v);
    empty_ = false;
  }
}

const ParsedValue& PDFDictionary::parsed() const {
  if (!parsed_) parsed_ = empty_ ? ParsedValue() : ParsedValue::from(value_);
  return *parsed_;
}

PDFObject::PDFObject(std::int64_t position, std::int32_t id, std::int32_t gen, PdfValue value,
                     StreamSpan stream, DocumentContext* context, bool imageDump)
    : PDFParsedObject(position, kKind),
      imageDump_(imageDump),
      id_(id),
      ver_(gen),
      context_(context) {
  if (stream.present()) setStream(std::move(stream));
  if (!value.isNull()) details().dictionary = PDFDictionary(std::move(value));
  if (details_) details_->dictionary.empty_ = false;
}

const StreamSpan& PDFObject::stream() const {
  static const StreamSpan none;
  return stream_ ? *stream_ : none;
}

void PDFObject::setStream(StreamSpan stream) {
  if (stream_) {
    *stream_ = std::move(stream);
  } else {
    stream_ = std::make_unique<StreamSpan>(std::move(stream));
  }
}

std::optional<std::string> PDFObject::dumpFile() const {
  return details_ ? details_->dumpFile : std::nullopt;
}

PDFObject::Details& PDFObject::details() const {
  if (!details_) {
    details_ = std::make_unique<Details>();
    details_->dictionary.empty_ = false;
  }
  return *details_;
}

const std::string& PDFObject::ref() const {
  Details& d = details();
  if (d.ref.empty()) d.ref = std::to_string(id_) + " " + std::to_string(ver_) + " R";
  return d.ref;
}

void PDFObject::setLazyValue(const ByteStore* source, std::size_t start, bool told) {
  lazySource_ = source;
  lazyStart_ = start;
  lazyRead_ = false;
  lazyTold_ = told;
  if (details_) details_->type.reset();
}

void PDFObject::releaseValue() const {
  if (lazySource_ && lazyRead_) {
    context_->diagnostics.refund(details_->charged);
    details_.reset();
    lazyRead_ = false;
  }
}

std::optional<PdfValue> PDFObject::parseLazyValue(std::size_t& charged) const {
  Byter bytes = Byter::borrow(lazySource_->data(), lazySource_->size());
  PDFTokenizer tokenizer(bytes);
  tokenizer.seek(static_cast<std::int64_t>(lazyStart_));
  TokenizerSource tokens(tokenizer);
  ReaderDiagnostics& diag = context_->diagnostics;
  ValueParser parser(tokens, diag.limits().maxDepth, diag.limits().maxValueBytes);
  parser.checkStop = &context_->checkStop;
  auto v = parser.parse();
  diag.work.builtBytes += parser.built();
  diag.chargeOutput(parser.bytes());
  charged = parser.bytes();
  // A value read again after releaseValue was told the first time.
  if (!lazyTold_) {
    lazyTold_ = true;
    if (parser.tooDeep) diag.message("object " + ref() + ": " + *parser.tooDeep);
    if (parser.tooLarge) diag.message("object " + ref() + ": " + *parser.tooLarge);
    if (!parser.problems.empty()) diag.message("object " + ref() + ": " + parser.problems.front());
  }
  return v;
}

const PDFDictionary& PDFObject::dictionary() const {
  Details& d = details();
  if (lazySource_ && !lazyRead_) {
    lazyRead_ = true;
    auto v = parseLazyValue(d.charged);
    if (v) d.dictionary = PDFDictionary(std::move(*v));
    d.dictionary.empty_ = false;
    if (encryptedInFile()) decryptStrings(d.dictionary.value_, *context_->security, pdfRef());
  }
  return d.dictionary;
}

bool PDFObject::isStreamOfType(std::string_view type) const {
  if (!hasStream()) return false;
  if (!lazySource_ || lazyRead_) return getType() == type;
  // The table asks every stream this while it is built: a dictionary not
  // held is read for its /Type and dropped again, so the table holds only
  // the dictionaries of streams that are used.
  std::size_t charged = 0;
  const std::optional<PdfValue> v = parseLazyValue(charged);
  context_->diagnostics.refund(charged);
  const PdfValue* t = v ? v->get("Type") : nullptr;
  return t && t->isName() && type.size() == t->text().size() + 1 && type.starts_with('/') &&
         type.substr(1) == t->text();
}

namespace {
// The crypt filter a /Crypt filter's parameters name: Identity without a /Name.
std::string cryptFilterName(const PdfValue& parms, const DocumentContext& ctx) {
  if (!parms.isDict()) return "Identity";
  const PdfValue* name = parms.get("Name");
  if (!name) return "Identity";
  const PdfValue& n = ctx.resolve(*name);
  return n.isName() ? n.text() : std::string();
}
}  // namespace

std::optional<std::string> PDFObject::ownCryptFilter() const {
  const std::vector<std::string> names = filterNames();
  if (names.empty() || names.front() != "Crypt") return std::nullopt;
  return cryptFilterName(filterParms(0), *context_);
}

bool PDFObject::keptPlain() const {
  // Cross-reference streams are never encrypted; a crypt filter of the
  // stream's own replaces the file's (one the file does not define is named
  // as unsupported when decoding); metadata may be left plain.
  if (isStreamOfType("/XRef")) return true;
  if (const auto own = ownCryptFilter()) {
    const auto method = context_->security->cryptFilter(*own);
    return !method || *method == StandardSecurity::Method::none;
  }
  return isStreamOfType("/Metadata") && !context_->security->encryptMetadata();
}

bool PDFObject::encryptedInFile() const {
  return context_ && context_->security && fromObjectStream_ < 0 &&
         !(pdfRef() == context_->encryptDictionary);
}

void PDFObject::decryptParsedValue() {
  if ((lazySource_ && !lazyRead_) || !details_ || !encryptedInFile()) return;
  decryptStrings(details_->dictionary.value_, *context_->security, pdfRef());
  details_->dictionary.parsed_.reset();
  details_->type.reset();
}

ByteList PDFObject::decryptedData() const {
  const StandardSecurity& security = *context_->security;
  const std::uint8_t* base = stream_->buffer->data() + stream_->start;
  std::size_t length = stream_->length;
  StandardSecurity::Method method = security.streamMethod();
  if (const auto own = ownCryptFilter()) {
    method = security.cryptFilter(*own).value_or(StandardSecurity::Method::none);
  }
  if (method == StandardSecurity::Method::aes128 || method == StandardSecurity::Method::aes256) {
    // A stream read up to "endstream" may have lost a last block byte that
    // looked like an end-of-line; AES data comes in whole blocks.
    if (length % 16 != 0) length = stream_->rawLength / 16 * 16;
  }
  return security.decryptStream({base, length}, pdfRef(), method);
}

PDFObject::PDFObject(std::int64_t position, const Byter& numberBytes, const Byter& generationBytes,
                     const std::vector<PDFToken>& tokens, bool imageDump)
    : PDFParsedObject(position, kKind),
      imageDump_(imageDump),
      id_(static_cast<std::int32_t>(Alm::any2int(numberBytes.str()))),
      ver_(static_cast<std::int32_t>(Alm::any2int(generationBytes.str()))),
      details_(std::make_unique<Details>()) {
  details_->ownContext = std::make_unique<DocumentContext>(ReaderDiagnostics());
  context_ = details_->ownContext.get();
  auto streamAt = std::find_if(tokens.begin(), tokens.end(), [](const PDFToken& t) {
    return t.type == CharType::regular && t.isContains("stream");
  });
  details_->dictionary = PDFDictionary(std::vector<PDFToken>(tokens.begin(), streamAt));
  if (streamAt != tokens.end()) {
    // Data: after the keyword's end-of-line, up to "endstream".
    ByteList bufferBytes;
    ByteList* buffer = &bufferBytes;
    bool first = true;
    for (auto it = streamAt + 1; it != tokens.end(); ++it) {
      std::string_view v = it->view();
      if (first && it->type == CharType::whitespace) {
        if (v.starts_with("\r\n")) {
          v.remove_prefix(2);
        } else if (v.starts_with("\n") || v.starts_with("\r")) {
          v.remove_prefix(1);
        } else {
          v = {};
        }
      }
      first = false;
      const std::size_t cut = v.find("endstream");
      if (it->type == CharType::regular && cut != std::string_view::npos) {
        buffer->insert(buffer->end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(cut));
        break;
      }
      buffer->insert(buffer->end(), v.begin(), v.end());
    }
    StreamSpan s;
    s.rawLength = buffer->size();
    s.length = s.rawLength;
    if (s.length > 0 && (*buffer)[s.length - 1] == '\n') --s.length;
    if (s.length > 0 && (*buffer)[s.length - 1] == '\r') --s.length;
    s.buffer = std::make_shared<const ByteStore>(std::move(bufferBytes));
    setStream(std::move(s));
  }
}

const std::string& PDFObject::getType() const {
  Details& d = details();
  if (!d.type) {
    const PdfValue* t = value().get("Type");
    d.type = (t && t->isName()) ? "/" + t->text() : std::string();
  }
  return *d.type;
}

namespace {
void collectRefs(const PdfValue& v, std::vector<std::string>& out) {
  switch (v.kind()) {
    case PdfValue::Kind::reference:
      out.push_back(v.ref().text());
      break;
    case PdfValue::Kind::array:
      for (const auto& item : v.items()) collectRefs(item, out);
      break;
    case PdfValue::Kind::dictionary:
      for (const auto& [k, item] : v.entries()) collectRefs(item, out);
      break;
    default:
      break;
  }
}
}  // namespace

std::vector<std::string> PDFObject::getReferences() const {
  std::vector<std::string> out;
  collectRefs(value(), out);
  return out;
}

ByteList PDFObject::getData(bool decode) {
  if (!stream_) return {};
  const std::uint8_t* base = stream_->buffer->data() + stream_->start;
  const PdfValue* filter = value().get("Filter");
  if (encryptedInFile() && !keptPlain()) {
    ByteList data = decryptedData();
    if (!decode || !filter) return data;
    return this->decode(data, SIZE_MAX, context_->diagnostics.limits().maxStreamOutput);
  }
  if (!decode || !filter) return ByteList(base, base + stream_->rawLength);
  return this->decode({base, stream_->length}, SIZE_MAX,
                      context_->diagnostics.limits().maxStreamOutput);
}

namespace {
std::string filterName(const PdfValue& v) { return v.isName() ? v.text() : std::string(); }
bool isFlate(const std::string& name) { return name == "FlateDecode" || name == "Fl"; }
bool isImageCodec(const std::string& name) {
  return name == "DCTDecode" || name == "DCT" || name == "CCITTFaxDecode" || name == "CCF" ||
         name == "CC" || name == "JPXDecode" || name == "JBIG2Decode";
}

PredictorParams predictorOf(const PdfValue& parms, const DocumentContext& ctx) {
  PredictorParams p;
  if (!parms.isDict()) return p;
  auto intOf = [&](const char* key, int fallback) {
    const PdfValue* v = parms.get(key);
    if (!v) return fallback;
    const PdfValue& r = ctx.resolve(*v);
    if (!r.isNumber()) return fallback;
    const double d = r.number();
    // A number past any sound value stays out of range, to be told.
    if (!(d >= -1e9 && d <= 1e9)) return d < 0 ? INT_MIN : INT_MAX;
    return static_cast<int>(d);
  };
  p.predictor = intOf("Predictor", 1);
  p.colors = intOf("Colors", 1);
  p.bitsPerComponent = intOf("BitsPerComponent", 8);
  p.columns = intOf("Columns", 1);
  return p;
}

// A crypt filter that reading has already applied: the identity, or one of
// the file's own (the first filter is applied with the decryption, ISO 32000
// 7.4.10; a later one names bytes the file's filter has decrypted).
bool appliedCrypt(const PdfValue& parms, const DocumentContext& ctx) {
  const std::string name = cryptFilterName(parms, ctx);
  return name == "Identity" || (ctx.security && ctx.security->cryptFilter(name));
}
}  // namespace

std::vector<std::string> PDFObject::filterNames() const {
  std::vector<std::string> names;
  const PdfValue* entry = value().get("Filter");
  if (!entry) return names;
  const PdfValue& filters = context_->resolve(*entry);
  if (filters.isArray()) {
    for (const auto& f : filters.items()) names.push_back(filterName(context_->resolve(f)));
  } else {
    names.push_back(filterName(filters));
  }
  return names;
}

const PdfValue& PDFObject::filterParms(std::size_t i) const {
  static const PdfValue none;
  const PdfValue* entry = value().get("DecodeParms");
  if (!entry) entry = value().get("DP");
  if (!entry) return none;
  const PdfValue& all = context_->resolve(*entry);
  if (!all.isArray()) return all;
  return i < all.items().size() ? context_->resolve(all.items()[i]) : none;
}

ChunkOutcome PDFObject::readData(std::size_t maxOutput, const ByteSink& take,
                                 std::size_t* decoded) {
  ChunkOutcome out;
  if (!stream_) return out;
  ReaderDiagnostics& diag = context_->diagnostics;
  const std::size_t streamCap = diag.limits().maxStreamOutput;
  const std::uint8_t* base = stream_->buffer->data() + stream_->start;
  const bool filtered = value().get("Filter") != nullptr;
  ByteList own;
  std::span<const std::uint8_t> data{base, filtered ? stream_->length : stream_->rawLength};
  if (encryptedInFile() && !keptPlain()) {
    own = decryptedData();
    data = own;
  }
  ViewRead view{maxOutput, 0, decoded, false};
  auto hand = [&](std::span<const std::uint8_t> bytes) {
    out.capped = view.cut || bytes.size() > view.left;
    if (bytes.size() > view.left) bytes = bytes.first(view.left);
    out.produced = bytes.size();
    out.staged = view.staged;
    if (!bytes.empty() && !take(bytes)) out.stopped = true;
    return out;
  };
  if (!filtered) {
    if (decoded) *decoded += std::min(data.size(), view.left);
    return hand(data);
  }
  const std::vector<std::string> names = filterNames();
  const std::size_t last = names.size() - 1;
  if (names.empty() || !isFlate(names[last]) ||
      predictorOf(filterParms(last), *context_).predictor > 1) {
    // The last stage's output is handed on, not staged.
    ByteList all = decode(data, names.size(), streamCap, &view);
    view.left += all.size();
    view.staged -= all.size();
    return hand(all);
  }
  // The usual content stream: inflated piece by piece, so a reader that has
  // had enough stops the inflation.
  ByteList before;
  if (last > 0) {
    before = decode(data, last, streamCap, &view);
    data = before;
  }
  out.staged = view.staged;
  if (view.cut) {
    out.capped = true;
    return out;
  }
  const std::size_t cap = std::min(view.left, streamCap);
  std::size_t inflatedBytes = 0;
  StopEvery stop(context_->checkStop);
  const ChunkOutcome inflated =
      flateDecodeChunks(data, cap, [&](std::span<const std::uint8_t> piece) {
        stop.at(inflatedBytes += piece.size());
        return take(piece);
      });
  if (decoded) *decoded += inflated.produced;
  out.produced = inflated.produced;
  out.stopped = inflated.stopped;
  out.capped = inflated.capped;
  // A cap, the caller's budget or the stream limit, is a cut the caller names.
  if (!out.capped && !inflated.problem.empty()) {
    diag.message("object " + ref() + ": " + inflated.problem);
  }
  return out;
}

void PDFObject::getDataInPieces(const ByteSink& take,
                                const std::function<void(ByteList)>& takeWhole) {
  if (!stream_) return;
  const std::vector<std::string> names = filterNames();
  const std::size_t last = names.empty() ? 0 : names.size() - 1;
  const bool inflatesLast = !names.empty() && isFlate(names[last]) &&
                            predictorOf(filterParms(last), *context_).predictor <= 1 &&
                            std::none_of(names.begin(), names.end(), isImageCodec);
  if (!inflatesLast || imageDump_) {
    ByteList all = getData(true);
    if (takeWhole) {
      takeWhole(std::move(all));
    } else if (!all.empty()) {
      take(all);
    }
    return;
  }
  DocumentContext& ctx = *context_;
  ReaderDiagnostics& diag = ctx.diagnostics;
  const std::size_t cap = diag.limits().maxStreamOutput;
  ByteList held;
  std::span<const std::uint8_t> data{stream_->buffer->data() + stream_->start, stream_->length};
  if (encryptedInFile() && !keptPlain()) {
    held = decryptedData();
    data = held;
  }
  // What the stages before the last hold stays charged while it is inflated.
  struct HeldMemory {
    ReaderDiagnostics& diag;
    std::size_t bytes = 0;
    ~HeldMemory() { diag.giveMemory(bytes); }
  } heldMemory{diag};
  if (last > 0) {
    held = decode(data, last, cap, nullptr, &heldMemory.bytes);
    data = held;
  }
  if (ctx.checkStop) ctx.checkStop();
  std::size_t inflatedBytes = 0;
  StopEvery stop(ctx.checkStop);
  const ChunkOutcome inflated =
      flateDecodeChunks(data, cap, [&](std::span<const std::uint8_t> piece) {
        diag.work.builtBytes += piece.size();
        diag.chargeOutput(piece.size());
        stop.at(inflatedBytes += piece.size());
        return take(piece);
      });
  if (!inflated.problem.empty()) diag.message("object " + ref() + ": " + inflated.problem);
}

namespace {
bool isAscii85(const std::string& name) { return name == "ASCII85Decode" || name == "A85"; }
bool isAsciiHex(const std::string& name) { return name == "ASCIIHexDecode" || name == "AHx"; }

// The length of the ASCII text whose decoding just passes `cap` bytes (all
// of it when it does not): a decoder given no more never builds more than
// the cap, whatever the ratio of its output to its input ("z" is four bytes).
// `checkStop` is asked every few MB of text.
std::size_t asciiInputFor(const std::string& filter, std::span<const std::uint8_t> in,
                          std::size_t cap, const std::function<void()>& checkStop) {
  constexpr std::size_t kStopMask = (std::size_t{4} << 20) - 1;
  const bool hex = isAsciiHex(filter);
  const std::uint8_t end = hex ? '>' : '~';
  std::size_t out = 0;
  int digits = 0;
  for (std::size_t i = 0; i < in.size() && in[i] != end; ++i) {
    if ((i & kStopMask) == kStopMask && checkStop) checkStop();
    const std::uint8_t c = in[i];
    if (hex) {
      if (hexDigit(c) >= 0 && ++digits == 2) {
        digits = 0;
        ++out;
      }
    } else if (c == 'z' && digits == 0) {
      out += 4;
    } else if (c >= '!' && c <= 'u' && ++digits == 5) {
      digits = 0;
      out += 4;
    }
    if (out > cap) return i + 1;
  }
  return in.size();
}

// The bytes `input` shows, as a list: `held` when they are its, else a copy
// (the raw data, where no stage decoded anything).
ByteList ownedBytes(std::span<const std::uint8_t> input, ByteList held) {
  if (input.data() == held.data() && input.size() == held.size()) return held;
  return ByteList(input.begin(), input.end());
}

// Cuts a stage's output at the cap, told as the filters tell theirs.
void capStage(FilterOutcome& out, const std::string& filter, std::size_t cap) {
  if (out.data.size() <= cap) return;
  out.data.resize(cap);
  out.capped = true;
  out.problem = filter + " output exceeds the stream limit of " + std::to_string(cap) + " bytes";
}
}  // namespace

ByteList PDFObject::decode(std::span<const std::uint8_t> data, std::size_t count, std::size_t cap,
                           ViewRead* view, std::size_t* heldMemory) {
  DocumentContext& ctx = *context_;
  ReaderDiagnostics& diag = ctx.diagnostics;
  std::vector<std::string> names = filterNames();
  if (names.size() > count) names.resize(count);
  // What the stages hold is charged to the document's memory while it is
  // held, a view's too (its budget bounds its work, not its memory).
  DecodeHooks hooks;
  hooks.checkStop = ctx.checkStop;
  hooks.take = [&diag](std::size_t bytes) { diag.takeMemory(bytes); };
  hooks.give = [&diag](std::size_t bytes) { diag.giveMemory(bytes); };
  // The charge of the stage output held in `result`.
  struct ResultMemory {
    ReaderDiagnostics& diag;
    std::size_t bytes = 0;
    ~ResultMemory() { diag.giveMemory(bytes); }
  } resultMemory{diag};

  // Each stage reads the one before in place: `input` is the raw data until
  // a stage has given `result`.
  std::span<const std::uint8_t> input = data;
  ByteList result;
  bool image = false;
  auto report = [&](const std::string& problem) {
    if (!problem.empty()) diag.message("object " + ref() + ": " + problem);
  };
  for (std::size_t i = 0; i < names.size() && !image; ++i) {
    // A stage of a large stream takes a good part of a second.
    if (ctx.checkStop) ctx.checkStop();
    const std::string& n = names[i];
    // A view's stages share what it has left; one byte more tells that there was more.
    if (view) cap = std::min(cap, view->left < SIZE_MAX ? view->left + 1 : SIZE_MAX);
    FilterOutcome out;
    if (isAscii85(n) || isAsciiHex(n)) {
      input = input.first(asciiInputFor(n, input, cap, ctx.checkStop));
      // The input past the cap is most of it when the stage would blow up.
      if (input.data() == result.data() && input.size() < result.capacity() / 2) {
        // The copy is of the small part, while the whole is still charged.
        result.resize(input.size());
        result.shrink_to_fit();
        diag.giveMemory(resultMemory.bytes - std::min(resultMemory.bytes, result.capacity()));
        resultMemory.bytes = std::min(resultMemory.bytes, result.capacity());
        input = result;
      }
    }
    if (isFlate(n)) {
      out = flateDecode(input, cap, hooks);
    } else if (n == "LZWDecode" || n == "LZW") {
      const PdfValue& parms = filterParms(i);
      const PdfValue* early = parms.isDict() ? parms.get("EarlyChange") : nullptr;
      out = lzwDecode(
          input, !(early && ctx.resolve(*early).isNumber() && ctx.resolve(*early).number() == 0),
          cap, hooks);
    } else if (n == "ASCIIHexDecode" || n == "AHx") {
      out = asciiHexDecode(input, cap, hooks);
    } else if (n == "ASCII85Decode" || n == "A85") {
      out = ascii85Decode(input, cap, hooks);
    } else if (n == "RunLengthDecode" || n == "RL" || n == "R") {
      out = runLengthDecode(input, cap, hooks);
    } else if (isImageCodec(n)) {
      // Image codecs: the data stays encoded.
      image = true;
      continue;
    } else if (n == "Crypt" && appliedCrypt(filterParms(i), ctx)) {
      continue;  // passes the bytes as they are
    } else {
      throw ReaderError(ReaderError::Kind::filter, "Unsupported filter:/" + n);
    }
    if (isAscii85(n) || isAsciiHex(n)) {
      capStage(out, isAscii85(n) ? "ASCII85Decode" : "ASCIIHexDecode", cap);
    }
    const bool capped = out.capped;
    if (view && capped) out.problem.clear();
    report(out.problem);
    // The stage charged what it wrote as it grew (the predictor works in place).
    const std::size_t outMemory = out.data.size();
    if (isFlate(n) || n == "LZWDecode" || n == "LZW") {
      const PredictorParams p = predictorOf(filterParms(i), ctx);
      if (p.predictor > 1) {
        out = unpredict(std::move(out.data), p, hooks);
        report(out.problem);
      }
    }
    // The one before is freed.
    ByteList().swap(result);
    diag.giveMemory(resultMemory.bytes);
    result = std::move(out.data);
    resultMemory.bytes = outMemory;
    input = result;
    if (!view) {
      diag.work.builtBytes += result.size();
      diag.chargeOutput(result.size());
      continue;
    }
    if (view->decoded) *view->decoded += result.size();
    if (capped || result.size() > view->left) {
      // What the view has left, or the stream limit: the read ends here.
      view->cut = true;
      result.resize(std::min(result.size(), view->left));
    }
    view->left -= result.size();
    view->staged += result.size();
    if (view->cut) {
      // A stage before the last gives nothing to hand on.
      if (i + 1 < names.size()) result.clear();
      input = result;
      break;
    }
  }
  result = ownedBytes(input, std::move(result));
  if (heldMemory) {
    *heldMemory = resultMemory.bytes;
    resultMemory.bytes = 0;
  }
  if (imageDump_ && (image || value().isDictOfSubtype("Image"))) {
    details().dumpFile = dumpImage(result, diag);
  }
  return result;
}

std::string PDFObject::toString() const {
  std::string refs;
  for (const auto& r : getReferences()) refs += (refs.empty() ? "" : ", ") + r;
  std::string s = "PDFObject " + std::to_string(id_) + " " + std::to_string(ver_) + "\n";
  s += "Position " + std::to_string(position) + "\n";
  s += "Type: " + getType() + "\n";
  s += "Referencing: [" + refs + "]\n";
  s += "Content: " + std::string(hasStream() ? "dictionary" : "value") +
       " Stream: " + std::to_string(stream().rawLength) + "\n";
  s += "Dictionary: " + dictionary().parsed().toJson() + "\n";
  s += std::string(80, '-') + "\n";
  if (hasStream() && !value().isDictOfSubtype("Type1C")) {
    ByteList data = const_cast<PDFObject*>(this)->getData(value().get("Filter") != nullptr);
    std::string text(data.begin(), data.end());
    const auto b = text.find_first_not_of(" \t\r\n\f");
    const auto e = text.find_last_not_of(" \t\r\n\f");
    s += "Stream: " + (b == std::string::npos ? std::string() : text.substr(b, e - b + 1)) + "\n";
  }
  return s + "\n";
}

std::string XrefInfo::toString() const {
  return "{id: " + std::to_string(id) + ", position: " + std::to_string(position) +
         ", generation: " + std::to_string(generation) + "}";
}

namespace {
std::int64_t intBeforePoint(std::string_view t) {
  const auto dot = t.find('.');
  if (dot != std::string_view::npos) t = t.substr(0, dot);
  std::int64_t v = -1;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return (ec == std::errc() && p == t.data() + t.size()) ? v : -1;
}
}  // namespace

PDFXref::PDFXref(std::int64_t position, const std::vector<PDFToken>& tokens)
    : PDFParsedObject(position, kKind) {
  std::size_t i = 1;
  while (i + 1 < tokens.size()) {
    const std::int64_t first = intBeforePoint(tokens[i].view());
    const std::int64_t count = intBeforePoint(tokens[i + 1].view());
    if (first < 0 || first > INT32_MAX || count < 0) break;
    i += 2;
    // Entries past the tokens there are: the section is cut short, not an error.
    for (std::int64_t j = 0; j < count && i + 2 < tokens.size(); ++j) {
      const std::string_view type = tokens[i + 2].view();
      if (type != "n" && type != "f") break;
      if (first + j > INT32_MAX) break;
      XrefInfo info{static_cast<std::int32_t>(first + j), intBeforePoint(tokens[i].view()),
                    static_cast<std::int32_t>(intBeforePoint(tokens[i + 1].view()))};
      (type == "n" ? inUse : free).push_back(info);
      i += 3;
    }
  }
  auto byPosition = [](const XrefInfo& a, const XrefInfo& b) { return a.position < b.position; };
  std::stable_sort(inUse.begin(), inUse.end(), byPosition);
  std::stable_sort(free.begin(), free.end(), byPosition);
}

PDFXref::PDFXref(std::int64_t position, std::vector<XrefInfo> inUse, std::vector<XrefInfo> free)
    : PDFParsedObject(position, kKind), inUse(std::move(inUse)), free(std::move(free)) {}

std::string PDFXref::toString() const {
  std::string s = "PDFXref{\nposition: " + std::to_string(position) + "\n";
  std::string n, f;
  for (const auto& e : inUse) n += (n.empty() ? "n:" : ",n:") + e.toString();
  for (const auto& e : free) f += (f.empty() ? "f:" : ",f:") + e.toString();
  return s + n + "\n" + f + "\n}\n" + std::string(80, '-');
}

PDFTrailer::PDFTrailer(std::int64_t position, PdfValue dictionary)
    : PDFParsedObject(position, kKind), dictionary(std::move(dictionary)) {
  this->dictionary.empty_ = false;
}

std::string PDFTrailer::toString() const {
  return "PDFTrailer{position: " + std::to_string(position) + ", trailer " +
         dictionary.parsed().toText() + "}\n" + std::string(80, '-') + "\n";
}

namespace Alm {
std::int64_t any2int(const std::string& text) { return intBeforePoint(text); }
bool isMap(const ParsedValue& value) { return value.isMap() && value.get("/Filter"); }
}  // namespace Alm

}  // namespace rur_eridu
