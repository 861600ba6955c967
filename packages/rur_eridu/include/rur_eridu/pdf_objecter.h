#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "rur_eridu/pdf_object.h"
#include "rur_eridu/pdf_tokenizer.h"
#include "rur_eridu/reader_diagnostics.h"

namespace rur_eridu {

enum class PdfContext { none, obj, xref, trailer };
std::string toString(PdfContext context);

struct ReaderOptions {
  ReaderDiagnostics::Sink sink;  // standard output when empty
  ReaderLimits limits;
  // Asked between objects and between pages; true abandons the read with
  // ReadStopped. Called on the reading thread.
  std::function<bool()> stop;
};

// The caller's stop ended the read: nothing is said about the file.
struct ReadStopped {};

// The object table of one PDF input: every indirect object found by scanning
// the bytes, object streams expanded, superseded revisions removed (decided by
// the cross-reference sections and streams, else the later object wins).
class PDFObjecter {
 public:
  PDFObjecter(std::int64_t baseOffset, PDFTokenizer& tokenizer, bool imageDump,
              ReaderOptions options = {});
  // Throws std::system_error when the file cannot be read, ReaderError when
  // the bytes hit a limit.
  static PDFObjecter fromFile(const std::filesystem::path& file, ReaderOptions options = {});

  PDFObjecter(PDFObjecter&&) = default;
  PDFObjecter& operator=(PDFObjecter&&) = default;

  // What the scan found in the bytes (objects outside object streams,
  // sections, trailers, startxref), sorted by position. The objects of
  // object streams are kept apart, made when looked at: find, getByType and
  // forEachObject reach them too.
  const std::vector<std::unique_ptr<PDFParsedObject>>& objects() const { return objects_; }
  // Every object whose reference text ("12 0 R") equals ref, in table order.
  std::vector<PDFObject*> find(const std::string& ref) const;
  PDFObject* find(PdfRef ref) const;
  // Every object of the type, in table order (by position).
  std::vector<PDFObject*> getByType(const std::string& type) const;
  // The objects of the table, those of object streams included.
  std::size_t objectCount() const;
  // Each object: those the scan found in table order, then those of object
  // streams (each made and kept on the way).
  void forEachObject(const std::function<void(PDFObject&)>& visit) const;
  const PDFDictionary* info() const;
  std::vector<const PDFXref*> xrefs() const;

  // The file carries /Encrypt.
  bool encrypted() const { return encrypted_; }
  // Encrypted and not opened: it needs a password (or a handler the reader
  // lacks, see encryptionProblem); the table then holds only what the scan found.
  bool needsPassword() const { return encrypted_ && !context_->security; }
  // Encrypted with the empty user password: read like any other file.
  bool openedWithoutPassword() const { return encrypted_ && context_->security != nullptr; }
  // Why an encrypted file was not opened ("needs a password", "revision 7", ...).
  const std::string& encryptionProblem() const { return encryptionProblem_; }
  // The same as a kind: none unless needsPassword().
  EncryptionReason encryptionReason() const {
    if (!needsPassword()) return EncryptionReason::none;
    return encryptionProblem_ == "needs a password" ? EncryptionReason::needsPassword
                                                    : EncryptionReason::unsupportedScheme;
  }
  // The newest trailer dictionary (classic or of a cross-reference stream); nullptr if none.
  const PdfValue* trailer() const { return trailer_ ? &*trailer_ : nullptr; }
  // A value with references followed; a null value when they lead nowhere.
  const PdfValue& resolve(const PdfValue& value) const { return context_->resolve(value); }
  ReaderDiagnostics& diagnostics() const { return context_->diagnostics; }
  // Throws ReadStopped when the caller asked the read to stop.
  void checkStop() const {
    if (stop_ && stop_()) throw ReadStopped{};
  }

 private:
  // Loops of many small steps (rows, records) ask the stop this often.
  static constexpr std::size_t kStepsBetweenStops = 16384;
  void checkStopEvery(std::size_t& steps) const {
    if (++steps % kStepsBetweenStops == 0) checkStop();
  }
  struct Index;
  struct XrefEntry {
    std::int64_t field2 = 0;
    std::int32_t field3 = 0;  // a generation or an index in an object stream
    std::int8_t type = -1;    // 0 free, 1 at an offset, 2 in an object stream
  };

  void scan(PDFTokenizer& tokenizer);
  void readObject(PDFTokenizer& tokenizer, const PDFToken& number, const PDFToken& generation,
                  const PDFToken& keyword);
  // The stream's /Length as streamLength gives it, from its dictionary read and dropped.
  std::optional<std::int64_t> readStreamLength(std::size_t valueStart,
                                               const std::function<std::string()>& where,
                                               std::optional<PdfRef>& pendingRef);
  std::size_t streamDataStart(std::size_t keywordAt) const;
  // The direct or already known /Length; a length object not met yet is left in pendingRef.
  std::optional<std::int64_t> streamLength(const PdfValue& dictionary,
                                           std::optional<PdfRef>& pendingRef) const;
  // The data's span: by the length when it ends at "endstream", else up to the keyword.
  StreamSpan settleStreamData(std::size_t dataStart, std::optional<std::int64_t> length,
                              const std::function<std::string()>& where);
  void readXrefSection(PDFTokenizer& tokenizer, const PDFToken& keyword);
  void resolvePendingLengths(bool last);
  void detectEncryption();
  void openSecurity();
  struct XrefSection;
  using XrefSections = std::map<std::int64_t, XrefSection>;  // by file position
  void collectXrefEntries();
  void collectClassicSections(XrefSections& sections) const;
  void collectXrefStreams(XrefSections& sections) const;
  std::optional<XrefSection> readXrefStream(PDFObject& stream) const;
  // Rows row.. row + count - 1 of a cross-reference stream are numbers first..
  struct XrefRange {
    std::int64_t first;
    std::size_t row;
    std::size_t count;
  };
  std::vector<XrefRange> xrefRanges(const PdfValue& dict, std::size_t rows) const;
  std::vector<const XrefSection*> revisionOrder(XrefSections& sections);
  void takeNewestEntries(const std::vector<const XrefSection*>& order);
  // Whether an in-use entry's offset leads to an object found at position.
  bool entryLeadsTo(std::int64_t offset, std::int64_t position) const;
  void checkXrefEntries();
  void removeSuperseded();
  void expandObjectStreams();
  // `others`: the table's entries beside the objects of object streams.
  void expandObjectStream(PDFObject& stream, std::size_t others);
  void rebuildIndex();
  void addObject(std::unique_ptr<PDFParsedObject> object);
  std::int64_t fitsLength(std::size_t dataStart, std::int64_t length) const;
  // The offset of the "endstream" that ends data from dataStart; -1 when none.
  std::int64_t searchStreamEnd(std::size_t dataStart) const;

  std::int64_t baseOffset_;
  bool imageDump_;
  std::shared_ptr<DocumentContext> context_;
  std::function<bool()> stop_;
  std::shared_ptr<Index> index_;
  std::shared_ptr<const ByteStore> buffer_;
  std::vector<std::unique_ptr<PDFParsedObject>> objects_;
  // One entry per object number, the newest revision's: a table by number
  // when the numbers are dense (the usual case), else a map.
  std::vector<XrefEntry> xrefByNumber_;
  std::unordered_map<std::int32_t, XrefEntry> xrefEntries_;
  const XrefEntry* xrefEntry(std::int32_t number) const;
  std::int64_t headerShift_ = 0;
  bool encrypted_ = false;
  std::string encryptionProblem_;
  bool hasXrefData_ = false;
  // The last startxref's offset when it leads to no cross-reference data.
  std::optional<std::int64_t> danglingStartXref_;
  std::optional<PdfValue> trailer_;

  // A stream whose /Length object was not found yet (it may sit in an object
  // stream); the object is found again by reference and position.
  struct PendingLength {
    PdfRef objectRef;
    std::int64_t position;
    PdfRef lengthRef;
  };
  std::vector<PendingLength> pending_;
  std::size_t strayTokens_ = 0;
};

}  // namespace rur_eridu
